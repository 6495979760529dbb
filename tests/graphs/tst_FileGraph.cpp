/*
 * Tests FileGraph's functions on a RecordTable. wallSeries gives one wall graph's values, with
 * overloads replaced by fixed substitutes that depend on the column. openSeries gives the column
 * for a single graph: its label, its values, and a symmetric range that doubles each time a value
 * reaches past it. tableOf puts the same text in every quantity column of each record, so only the
 * wall index chooses the column.
 */
#include "FileGraph.h"

#include <QTest>

namespace {
// A table whose record r holds texts[r] in every quantity column of every page.
RecordTable tableOf(const QStringList& texts) {
    RecordTable t;
    for (int r = 0; r < texts.size(); ++r) {
        RecordTable::Row row;
        for (auto& page : row) {
            page[0] = QString::number(r + 1);
            for (int c = 1; c < RecordTable::ColumnCount; ++c)
                page[std::size_t(c)] = texts[r];
        }
        row[RecordTable::UT][8].clear();
        t.addRow(row);
    }
    return t;
}
} // namespace

class FileGraphTest : public QObject {
    Q_OBJECT
private slots:
    void wallIndexPicksItsPageAndColumn();
    void openedRangeDoublesAndStaysSymmetric_data();
    void openedRangeDoublesAndStaysSymmetric();
    void overloadsOnTheWallTakeTheColumnsSubstitutes_data();
    void overloadsOnTheWallTakeTheColumnsSubstitutes();
};

void FileGraphTest::wallIndexPicksItsPageAndColumn() {
    // Distinct texts per page and column show which cell each wall index reads.
    RecordTable t;
    RecordTable::Row row;
    // Each cell holds p * 10 + c, so a value reveals its cell: 23 is page 2, column 3.
    for (int p = 0; p < RecordTable::PageCount; ++p)
        for (int c = 0; c < RecordTable::ColumnCount; ++c)
            row[std::size_t(p)][std::size_t(c)] = QString::number(p * 10 + c);
    t.addRow(row);
    for (int w = 0; w < 31; ++w) {
        // Wall index w reads page w / 8 and column w % 8 + 1; for example, 25 reads page 3, column
        // 2.
        const int page = w / 8, column = w % 8 + 1;
        QCOMPARE(FileGraph::wallSeries(t, w).value(0), double(page * 10 + column));
        QCOMPARE(FileGraph::openSeries(t, w).label,
                 RecordTable::headerText(RecordTable::Page(page), column));
    }
    QCOMPARE(FileGraph::openSeries(t, 25).label, QStringLiteral("KW"));
    QCOMPARE(FileGraph::openSeries(t, 30).label, QStringLiteral("Theta"));
}

void FileGraphTest::openedRangeDoublesAndStaysSymmetric_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<double>("max");
    QTest::addColumn<QList<double>>("values");
    // 100 sets the bound to 200, 150 stays inside it, and 250 goes past it, giving 2 × 250 = 500.
    QTest::newRow("each bound reached doubles")
        << QStringList{"100", "150", "250"} << 500.0 << QList<double>{100, 150, 250};
    QTest::newRow("voltages") << QStringList{"230.1", "229.8", "231.0"} << 460.2
                              << QList<double>{230.1, 229.8, 231.0};
    QTest::newRow("a negative value mirrors")
        << QStringList{"-100", "30"} << 200.0 << QList<double>{-100, 30};
    // OL takes the bound reached so far, 200, which then doubles to 400. -OL then gives -400, and
    // the bound doubles to 800.
    QTest::newRow("overload takes the bound reached and doubles it")
        << QStringList{"100", "OL", "-OL"} << 800.0 << QList<double>{100, 200, -400};
    // An empty text counts as 0, and a column of zeros ends with a range of ±1.
    QTest::newRow("all zero gets a small symmetric range")
        << QStringList{"0", "0.0", ""} << 1.0 << QList<double>{0, 0, 0};
    QTest::newRow("no records") << QStringList{} << 1.0 << QList<double>{};
}

void FileGraphTest::openedRangeDoublesAndStaysSymmetric() {
    QFETCH(QStringList, texts);
    QFETCH(double, max);
    QFETCH(QList<double>, values);
    // Wall index 2 is page 0, column 3.
    const FileGraph::Column column = FileGraph::openSeries(tableOf(texts), 2);
    QCOMPARE(column.values, values);
    QCOMPARE(column.rangeMax, max);
    QCOMPARE(column.rangeMin, -max);
}

void FileGraphTest::overloadsOnTheWallTakeTheColumnsSubstitutes_data() {
    QTest::addColumn<int>("wallIndex");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("lower");
    QTest::newRow("V1") << 0 << 1000.0 << 0.0;
    QTest::newRow("KW1") << 2 << 1000.0 << -1000.0;
    QTest::newRow("KVA2") << 12 << 1000.0 << 0.0;
    QTest::newRow("PF3") << 21 << 1.0 << -1.0;
    QTest::newRow("Hz1") << 6 << 100.0 << 0.0;
    QTest::newRow("Theta2") << 15 << 270.0 << -270.0;
    QTest::newRow("I4 takes the voltage position's") << 24 << 1000.0 << 0.0;
    QTest::newRow("total PF takes the KVA position's") << 28 << 1000.0 << 0.0;
    QTest::newRow("total Hz takes the PF position's") << 29 << 1.0 << -1.0;
}

void FileGraphTest::overloadsOnTheWallTakeTheColumnsSubstitutes() {
    QFETCH(int, wallIndex);
    QFETCH(double, upper);
    QFETCH(double, lower);
    // Record 0 holds OL, record 1 holds -OL, and record 2 holds "231.5V", which reads as 231.5.
    const QVector<double> series =
        FileGraph::wallSeries(tableOf({"OL", "-OL", "231.5V"}), wallIndex);
    QCOMPARE(series, (QVector<double>{upper, lower, 231.5}));
}

QTEST_APPLESS_MAIN(FileGraphTest)
#include "tst_FileGraph.moc"
