/*
 * Checks the text side of printing, with no window: PrintFields setting fields into fixed columns
 * and zero-padding record numbers, RecordTablePrintout building the lines of one page of a
 * RecordTable, and PhasePrompt::judge sorting an answer to the phase question into cancel, ask
 * again, nothing, or print a page. rowOf builds rows in which only page U1 carries values.
 */
#include "PrintFields.h"
#include "RecordTablePrintout.h"

#include <QTest>

namespace {
// Puts the record number in column 0 of every page and the u1 texts in U1's columns 1 to
// LastColumn. QStringList::value gives an empty text for any entry that is missing.
RecordTable::Row rowOf(const QString& number, const QStringList& u1) {
    RecordTable::Row row;
    for (auto& page : row)
        page[0] = number;
    for (int k = 1; k <= RecordTable::LastColumn; ++k)
        row[RecordTable::U1][k] = u1.value(k - 1);
    return row;
}
} // namespace

// The text of a printed record table page, and the phase question asked before it.
class RecordTablePrintoutTest : public QObject {
    Q_OBJECT
private slots:
    void fieldsTakeTheirColumns_data();
    void fieldsTakeTheirColumns();
    void recordNumbersHaveFourDigits_data();
    void recordNumbersHaveFourDigits();
    void threeRecordsGiveNineLines();
    void tableWithoutRecordsPrintsItsHeadOnly();
    void totalsPageEndsInABlankField();
    void phaseAnswers_data();
    void phaseAnswers();
};

void RecordTablePrintoutTest::fieldsTakeTheirColumns_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("line");
    // FieldWidth is 10 here: "0001" plus six blanks. Every field is padded to its column, even the
    // last and empty one.
    QTest::newRow("short texts are padded")
        << QStringList{"0001", "230.5", ""} << "0001      230.5               ";
    // Exactly 10 characters fill the field, so "x" follows with no blank between.
    QTest::newRow("10 characters run into the next field")
        << QStringList{"0001", "1234567890", "x"} << "0001      1234567890x         ";
    // 11 characters and a blank end at column 22, so "ab" starts there instead of at 20. It ends
    // before 30, so "cd" is back at column 30.
    QTest::newRow("11 characters widen their field, the next comes back to its column")
        << QStringList{"0001", "12345678901", "ab", "cd"}
        << "0001      12345678901 ab      cd        ";
    // 21 characters and a blank put "a" at 22 and "b" at 24, both late. "c" is back at its own
    // column, 30.
    QTest::newRow("a long text pushes several fields, they catch up when there is room")
        << QStringList{"123456789012345678901", "a", "b", "c"}
        << "123456789012345678901 a b     c         ";
    // A single field too long for its column comes back as it is, with no padding and no cut.
    QTest::newRow("nothing is ever cut") << QStringList{QString(25, 'W')} << QString(25, 'W');
}

void RecordTablePrintoutTest::fieldsTakeTheirColumns() {
    QFETCH(QStringList, fields);
    QFETCH(QString, line);
    QCOMPARE(PrintFields::columns(fields, RecordTablePrintout::FieldWidth), line);
    // Every text is in the line whole.
    for (const QString& f : fields)
        QVERIFY(line.contains(f));
}

void RecordTablePrintoutTest::recordNumbersHaveFourDigits_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("printed");
    QTest::newRow("7") << "7"
                       << "0007";
    QTest::newRow("12345 keeps all its digits") << "12345"
                                                << "12345";
    QTest::newRow("blanks around a number") << " 42 "
                                            << "0042";
    // 2.5 is rounded to 3 before the padding.
    QTest::newRow("rounded half away from zero") << "2.5"
                                                 << "0003";
    // The minus sign comes before the four padded digits.
    QTest::newRow("negative") << "-3"
                              << "-0003";
    QTest::newRow("a text stays as it is") << "n/a"
                                           << "n/a";
    QTest::newRow("empty") << ""
                           << "";
}

void RecordTablePrintoutTest::recordNumbersHaveFourDigits() {
    QFETCH(QString, cell);
    QFETCH(QString, printed);
    QCOMPARE(PrintFields::zeroPadded(cell, 4), printed);
}

void RecordTablePrintoutTest::threeRecordsGiveNineLines() {
    RecordTable t;
    t.wireType = QStringLiteral("3P4W");
    t.dateTime = QStringLiteral("2026/05/24  15:30:00");
    t.interval = QStringLiteral("5 Sec");
    for (int r = 1; r <= 3; ++r)
        t.addRow(rowOf(QString::number(r),
                       {"230.5", "1.25", "1.2 k", "0.3", "1.3 k", "0.920", "50.0", "12.5"}));
    // The lines of page U1 for three identical records numbered 1 to 3.
    const QStringList lines = RecordTablePrintout::lines(t, RecordTable::U1);
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines.mid(0, 6),
             (QStringList{"3P4W", "2026/05/24  15:30:00", "5 Sec", "",
                          RecordTablePrintout::phaseHeading(RecordTable::U1), ""}));
    for (int r = 1; r <= 3; ++r) {
        const QString& line = lines.at(5 + r);
        QCOMPARE(line.size(), 90);
        QCOMPARE(line,
                 QStringLiteral("000%1      230.5     1.25      1.2 k     0.3       1.3 k     "
                                "0.920     50.0      12.5      ")
                     .arg(r));
    }
}

void RecordTablePrintoutTest::tableWithoutRecordsPrintsItsHeadOnly() {
    RecordTable t;
    t.wireType = QStringLiteral("1P2W");
    // With no records, only the HeadLines head lines are produced.
    QCOMPARE(RecordTablePrintout::lines(t, RecordTable::U2).size(), RecordTablePrintout::HeadLines);
    QVERIFY(RecordTablePrintout::lines(t, RecordTable::U2)
                .at(4)
                .startsWith(QLatin1String("No.s---------------V2")));
}

void RecordTablePrintoutTest::totalsPageEndsInABlankField() {
    RecordTable t;
    RecordTable::Row row = rowOf(QStringLiteral("9"), {});
    // Columns 1 to LastColumn - 1 get texts; the last column stays empty.
    for (int k = 1; k < RecordTable::LastColumn; ++k)
        row[RecordTable::UT][k] = QStringLiteral("t%1").arg(k);
    t.addRow(row);
    const QString line = RecordTablePrintout::recordLine(t, 0, RecordTable::UT);
    QCOMPARE(line.size(), 90);
    QVERIFY(line.startsWith(QLatin1String("0009      t1        t2")));
    // The empty last field still takes 10 blanks, so the line is 90 long like the other pages.
    QCOMPARE(line.right(10), QString(10, ' '));
    QVERIFY(RecordTablePrintout::phaseHeading(RecordTable::UT).endsWith(QLatin1String("TTheta")));
}

void RecordTablePrintoutTest::phaseAnswers_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("page");
    using O = PhasePrompt::Outcome;
    QTest::newRow("cancelled or cleared") << "" << int(O::Cancel) << 0;
    QTest::newRow("4 asks again") << "4" << int(O::AskAgain) << 0;
    QTest::newRow("-1 asks again") << "-1" << int(O::AskAgain) << 0;
    QTest::newRow("3.5 asks again") << "3.5" << int(O::AskAgain) << 0;
    QTest::newRow("1e1 asks again") << "1e1" << int(O::AskAgain) << 0;
    QTest::newRow("0 prints U1") << "0" << int(O::Print) << int(RecordTable::U1);
    QTest::newRow("2 prints U3") << "2" << int(O::Print) << int(RecordTable::U3);
    QTest::newRow("3 prints UT") << "3" << int(O::Print) << int(RecordTable::UT);
    // A leading zero is neither taken as 2 nor asked again: nothing is printed.
    QTest::newRow("02 prints nothing") << "02" << int(O::Nothing) << 0;
    QTest::newRow("01 prints nothing") << "01" << int(O::Nothing) << 0;
    QTest::newRow("1.5 prints nothing") << "1.5" << int(O::Nothing) << 0;
    QTest::newRow("a word prints nothing") << "phase" << int(O::Nothing) << 0;
    QTest::newRow("a blank around a digit prints nothing") << " 2" << int(O::Nothing) << 0;
    // Leading digits followed by a word ask again, while a word alone or a digit after a blank
    // prints nothing.
    QTest::newRow("a word after a big number asks again") << "12 volts" << int(O::AskAgain) << 0;
}

void RecordTablePrintoutTest::phaseAnswers() {
    QFETCH(QString, answer);
    QFETCH(int, outcome);
    QFETCH(int, page);
    const PhasePrompt::Answer a = PhasePrompt::judge(answer);
    QCOMPARE(int(a.outcome), outcome);
    // The page is compared only when the outcome is Print.
    if (a.outcome == PhasePrompt::Outcome::Print)
        QCOMPARE(int(a.page), page);
}

QTEST_GUILESS_MAIN(RecordTablePrintoutTest)
#include "tst_RecordTablePrintout.moc"
