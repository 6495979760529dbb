#include "ListPrintout.h"
#include "RecordingRow.h"
#include "TextCells.h"

#include <QTest>

namespace {
// A sample row: number, date, time, then 31 values, each "v<column>" unless given.
QStringList sample(int number, const QMap<int, QString>& values = {}) {
    QStringList cells{QString::number(number), QStringLiteral("2026/05/24"),
                      QStringLiteral("15:30:5%1").arg(number % 10)};
    for (int c = 3; c < RecordingRow::ColumnCount; ++c)
        cells << values.value(c, QStringLiteral("v%1").arg(c));
    return cells;
}

TextCells rowsOf(const QList<QStringList>& samples) {
    TextCells cells;
    for (const QStringList& s : samples)
        for (const QString& c : s)
            cells.append(c);
    return cells;
}
} // namespace

// The text of the printed real-time list.
class ListPrintoutTest : public QObject {
    Q_OBJECT
private slots:
    void twoSamplesGiveSevenLines();
    void valuesArePaddedToNineCharacters_data();
    void valuesArePaddedToNineCharacters();
    void longValuesOnlyMoveTheirNeighbour();
    void headerNamesEveryPrintedColumn();
};

void ListPrintoutTest::twoSamplesGiveSevenLines() {
    const QStringList lines =
        ListPrintout::lines(rowsOf({sample(1), sample(2)}), QStringLiteral("3P4W"), 5000);
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.mid(0, 4),
             (QStringList{"Wire Type :\t3P4W", "Data&&Time :\t2026/05/24  15:30:51  ",
                          "Interval :\t5Sec", ""}));
    QCOMPARE(lines.at(4), ListPrintout::columnHeader());
    QVERIFY(lines.at(5).startsWith(QLatin1String("00001  v3       v4       v5")));
    QVERIFY(lines.at(6).startsWith(QLatin1String("00002  v3       ")));
    // 31 values of 9 characters after the number and its two blanks; no date or time.
    QCOMPARE(lines.at(5).size(), 7 + 31 * 9);
    QVERIFY(!lines.at(5).contains(QLatin1String("2026/05/24")));
    QVERIFY(lines.at(6).endsWith(QLatin1String("v33      ")));
}

void ListPrintoutTest::valuesArePaddedToNineCharacters_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("printed"); // the value and what follows it up to the next one
    QTest::newRow("KW1 1.2 k: four blanks") << 5 << "1.2 k"
                                            << "1.2 k    v6";
    QTest::newRow("V1 230.5: four blanks") << 3 << "230.5"
                                           << "230.5    v4";
    QTest::newRow("eight characters: one blank") << 5 << "1234.5 k"
                                                 << "1234.5 k v6";
    QTest::newRow("nine characters: one blank") << 5 << "-345678.9"
                                                << "-345678.9 v6      v7";
    QTest::newRow("longer: kept whole, one blank, next values back in their columns")
        << 5 << "-1234567.8 k"
        << "-1234567.8 k v6   v7       v8";
    QTest::newRow("empty: nine blanks") << 3 << ""
                                        << "00007           v4";
}

void ListPrintoutTest::longValuesOnlyMoveTheirNeighbour() {
    // Values of up to eight characters keep every column where it was.
    const QString plain = ListPrintout::sampleLine(rowsOf({sample(3)}), 0);
    const QString wide =
        ListPrintout::sampleLine(rowsOf({sample(3, {{5, "-345678.9"}, {6, "-100000.0"}})}), 0);
    QCOMPARE(wide.size(), plain.size());
    // Column 8 (v8) starts at the same place in both lines.
    QCOMPARE(wide.indexOf(QLatin1String(" v8 ")), plain.indexOf(QLatin1String(" v8 ")));
    QVERIFY(wide.contains(QLatin1String("-345678.9 -100000.0 v7")));
}

void ListPrintoutTest::valuesArePaddedToNineCharacters() {
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(QString, printed);
    const TextCells rows = rowsOf({sample(7, {{column, value}})});
    QVERIFY(ListPrintout::sampleLine(rows, 0).contains(printed));
}

void ListPrintoutTest::headerNamesEveryPrintedColumn() {
    // The dashed header carries a name for every printed value, in the order of the columns.
    const QString header = ListPrintout::columnHeader();
    QStringList names = header.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    QCOMPARE(names.size(), RecordingRow::ColumnCount - 3);
    QCOMPARE(names.first(), QStringLiteral("V1"));
    QCOMPARE(names.last(), QStringLiteral("TTheta"));
}

QTEST_GUILESS_MAIN(ListPrintoutTest)
#include "tst_ListPrintout.moc"
