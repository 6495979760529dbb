/*
 * Checks how a meter cell's text becomes a number, using Qt's data-driven tests. toValue returns a
 * bare double, with given values for overloads. read returns a kind together with a value. Each
 * _data slot builds rows of text and expected results, and its partner slot fetches one row per
 * run and compares. The read cases run twice, once on the QString and once on its UTF-8 bytes, so
 * both overloads of read must agree.
 */
#include "CellValue.h"

#include <QTest>

class CellValueTest : public QObject {
    Q_OBJECT
private slots:
    void cellTextBecomesItsNumber_data();
    void cellTextBecomesItsNumber();
    void cellTellsNumbersFromOverloadsAndUnreadableTexts_data();
    void cellTellsNumbersFromOverloadsAndUnreadableTexts();
};

// These rows fix the parse rules. Digits are taken up to the first character that cannot continue
// a number, so "1.2.3" gives 1.2 and "2E" gives 2. A comma serves as the decimal point. A trailing
// "k" multiplies by 1000, so "12.3 k" gives 12300. Only upper-case "OL", with blanks allowed
// around it, counts as an overload. Any text without a leading number gives 0.
void CellValueTest::cellTextBecomesItsNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    // Overload substitutes 1000 / -1000, as for an active power column.
    QTest::newRow("overload") << "OL" << 1000.0;
    QTest::newRow("negative overload") << "-OL" << -1000.0;
    QTest::newRow("overload among blanks") << " OL " << 1000.0;
    QTest::newRow("lower-case l is no overload") << "ol" << 0.0;
    QTest::newRow("number with unit") << "231.5V" << 231.5;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("non-numeric") << "abc" << 0.0;
    QTest::newRow("negative") << "-12.5" << -12.5;
    QTest::newRow("leading blanks") << "  7" << 7.0;
    QTest::newRow("stops at a second point") << "1.2.3" << 1.2;
    QTest::newRow("point first") << ".5" << 0.5;
    QTest::newRow("exponent") << "1.5E2" << 150.0;
    QTest::newRow("E without digits is a unit") << "2E" << 2.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("decimal comma of a desktop") << "230,4" << 230.4;
    QTest::newRow("kilo-unit power of a recorded row") << "12.3 k" << 12300.0;
    QTest::newRow("negative power in units") << "-2000.0" << -2000.0;
}

void CellValueTest::cellTextBecomesItsNumber() {
    QFETCH(QString, text);
    QFETCH(double, value);
    // The last two arguments are the values returned for "OL" and "-OL", which is why those rows
    // expect exactly 1000 and -1000.
    QCOMPARE(CellValue::toValue(text, 1000, -1000), value);
}

// Unlike toValue, read tells a real zero ("0.0", Number) apart from text that holds no number
// (Unreadable, value 0). It also reports overloads as their own kinds with value 0 rather than a
// substituted number. Exponents beyond the double range either way, "inf", "nan" and a second sign
// after the first are all Unreadable.
void CellValueTest::cellTellsNumbersFromOverloadsAndUnreadableTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("value");
    // The kind column is declared as int, so the enum is cast on both sides of the comparison.
    const int number = int(CellValue::Kind::Number);
    const int unreadable = int(CellValue::Kind::Unreadable);
    QTest::newRow("zero is a number") << "0.0" << number << 0.0;
    QTest::newRow("empty") << "" << unreadable << 0.0;
    QTest::newRow("blanks") << "   " << unreadable << 0.0;
    QTest::newRow("word") << "n/a" << unreadable << 0.0;
    QTest::newRow("sign alone") << "-" << unreadable << 0.0;
    QTest::newRow("overload") << " OL" << int(CellValue::Kind::Overload) << 0.0;
    QTest::newRow("negative overload") << "-OL" << int(CellValue::Kind::NegativeOverload) << 0.0;
    QTest::newRow("kilo-unit power") << "1.1 k" << number << 1100.0;
    QTest::newRow("number with unit") << "231.5V" << number << 231.5;
    QTest::newRow("decimal comma") << "0,95" << number << 0.95;
    QTest::newRow("plus sign") << "+3" << number << 3.0;
    QTest::newRow("plus then minus") << "+-3" << unreadable << 0.0;
    QTest::newRow("exponent with its sign") << "-2.5e+2" << number << -250.0;
    QTest::newRow("beyond the largest double") << "1e400" << unreadable << 0.0;
    QTest::newRow("below the smallest double") << "1e-400" << unreadable << 0.0;
    QTest::newRow("infinity is a word") << "inf" << unreadable << 0.0;
    QTest::newRow("nan is a word") << "-nan" << unreadable << 0.0;
    QTest::newRow("exponent after a decimal comma") << "1,5e2" << number << 150.0;
    QTest::newRow("exponent sign without digits") << "7e+" << number << 7.0;
    QTest::newRow("negative kilo-unit power") << " -2.5 k" << number << -2500.0;
}

void CellValueTest::cellTellsNumbersFromOverloadsAndUnreadableTexts() {
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(double, value);
    // The same rule for a text and for the UTF-8 bytes a table keeps.
    const QByteArray utf8 = text.toUtf8();
    // Both Readings are built before the loop body runs, and each must match the row's kind and
    // value; QCOMPARE on doubles uses Qt's fuzzy comparison.
    for (const CellValue::Reading r : {CellValue::read(text), CellValue::read(utf8)}) {
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(r.value, value);
    }
}

// No application object is created, since these tests need only the parser.
QTEST_APPLESS_MAIN(CellValueTest)
#include "tst_CellValue.moc"
