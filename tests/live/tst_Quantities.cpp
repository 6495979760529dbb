/*
 * Checks the Quantities table, one entry per live quantity in wall order. Each entry carries its
 * label, CSV, table and printed-header texts. It reads its own LiveReading field through
 * Quantities::counts, in the same order as liveFieldsInWallOrder. It scales the count for display
 * and for CSV, and it fills exactly one value cell of the four-page, nine-column record table. The
 * data rows are built in loops over Quantities::Count, so every quantity gets a row named by its
 * label, and a static_assert ties the text table to Count.
 */
#include "LiveFields.h"
#include "Quantities.h"

#include <QTest>

class QuantitiesTest : public QObject {
    Q_OBJECT
private slots:
    void textsAreTheOnesFilesAndWindowsCarry_data();
    void textsAreTheOnesFilesAndWindowsCarry();
    void everyQuantityReadsItsOwnCountWithItsScale_data();
    void everyQuantityReadsItsOwnCountWithItsScale();
    void csvDigitsKeepEveryDigitOfTheCount_data();
    void csvDigitsKeepEveryDigitOfTheCount();
    void tableCellsFindTheirQuantity();
};

void QuantitiesTest::textsAreTheOnesFilesAndWindowsCarry_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");     // wall caption, list column, JSON key
    QTest::addColumn<QString>("csv");       // CSV header
    QTest::addColumn<QString>("table");     // record table column header
    QTest::addColumn<QString>("listPrint"); // part of the printed list's header
    QTest::addColumn<QString>("tablePrint");
    // clang-format off
    const struct { const char *label, *csv, *table, *listPrint, *tablePrint; } texts[] = {
        {"V1", "V1 (V)", "V1", "----------V1", "------V1"},
        {"I1", "I1 (A)", "I1", "------I1", "---------------I1"},
        {"KW1", "KW1 (kW)", "KW1", "----KW1", "-------KW1"},
        {"KVAR1", "KVAR1 (kvar)", "KVAR1", "----KVAR1", "---------KVAR1"},
        {"KVA1", "KVA1 (kVA)", "KVA1", "-KVA1", "--KVA1"},
        {"PF1", "PF1", "PF1", "--PF1", "----PF1"},
        {"Hz1", "Hz1 (Hz)", "Hz1", "----Hz1", "--------------Hz1"},
        {"Theta1", "Theta1 (deg)", "Theta1", "--Theta1", "----Theta1"},
        {"V2", "V2 (V)", "V2", "---V2", "---------------V2"},
        {"I2", "I2 (A)", "I2", "------I2", "------I2"},
        {"KW2", "KW2 (kW)", "KW2", "----KW2", "-----KW2"},
        {"KVAR2", "KVAR2 (kvar)", "KVAR2", "----KVAR2", "-KVAR2"},
        {"KVA2", "KVA2 (kVA)", "KVA2", "-KVA2", "--KVA2"},
        {"PF2", "PF2", "PF2", "--PF2", "----PF2"},
        {"Hz2", "Hz2 (Hz)", "Hz2", "----Hz2", "--------------Hz2"},
        {"Theta2", "Theta2 (deg)", "Theta2", "--Theta2", "----Theta2"},
        {"V3", "V3 (V)", "V3", "---V3", "---------------V3"},
        {"I3", "I3 (A)", "I3", "------I3", "------I3"},
        {"KW3", "KW3 (kW)", "KW3", "----KW3", "-----KW3"},
        {"KVAR3", "KVAR3 (kvar)", "KVAR3", "----KVAR3", "-KVAR3"},
        {"KVA3", "KVA3 (kVA)", "KVA3", "-KVA3", "--KVA3"},
        {"PF3", "PF3", "PF3", "--PF3", "----PF3"},
        {"Hz3", "Hz3 (Hz)", "Hz3", "----Hz3", "--------------Hz3"},
        {"Theta3", "Theta3 (deg)", "Theta3", "--Theta3", "----Theta3"},
        {"I4", "I4 (A)", "I4", "--------I4", "----------------I4"},
        {"TKW", "TKW (kW)", "KW", "-----TKW", "----TKW"},
        {"TKVAR", "TKVAR (kvar)", "KVAR", "---TKVAR", "-TKVAR"},
        {"TKVA", "TKVA (kVA)", "KVA", "----TKVA", "--TKVA"},
        {"PF", "PF", "PF", "---TPF", "---TPF"},
        {"Hz", "Hz (Hz)", "Hz", "---Hz", "----Hz"},
        {"Theta", "Theta (deg)", "Theta", "---TTheta", "-------------TTheta"},
    };
    // clang-format on
    static_assert(std::size(texts) == Quantities::Count);
    for (int i = 0; i < Quantities::Count; ++i) {
        const auto& t = texts[i];
        // Row i describes Quantities::all[i], so the data order must match the table order.
        QTest::newRow(t.label) << i << t.label << t.csv << t.table << t.listPrint << t.tablePrint;
    }
}

void QuantitiesTest::textsAreTheOnesFilesAndWindowsCarry() {
    QFETCH(int, index);
    QFETCH(QString, label);
    QFETCH(QString, csv);
    QFETCH(QString, table);
    QFETCH(QString, listPrint);
    QFETCH(QString, tablePrint);
    const Quantity& q = Quantities::all[std::size_t(index)];
    // Each entry's stored index must equal its position in all.
    QCOMPARE(q.index, index);
    QCOMPARE(QString::fromLatin1(q.label), label);
    QCOMPARE(q.jsonKey(), label);
    QCOMPARE(q.csvHeader(), csv);
    // csvHeaders() must give, at the same index, the same text as the entry's own csvHeader().
    QCOMPARE(Quantities::csvHeaders().at(index), csv);
    QCOMPARE(QString::fromLatin1(q.tableHeader), table);
    QCOMPARE(QString::fromLatin1(q.listPrinted), listPrint);
    QCOMPARE(QString::fromLatin1(q.tablePrinted), tablePrint);
}

void QuantitiesTest::everyQuantityReadsItsOwnCountWithItsScale_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("csv");
    // Field i holds the count 1000 + i, so a quantity that reads another field shows it.
    const char* shown[] = {"100.0", "100.1", "100.2", "100.3", "100.4", "1.005", "100.6", "100.7",
                           "100.8", "100.9", "101.0", "101.1", "101.2", "1.013", "101.4", "101.5",
                           "101.6", "101.7", "101.8", "101.9", "102.0", "1.021", "102.2", "102.3",
                           "102.4", "102.5", "102.6", "102.7", "1.028", "102.9", "103.0"};
    for (int i = 0; i < Quantities::Count; ++i) {
        const Quantity& q = Quantities::all[std::size_t(i)];
        // Powers go to files in kilo-units: 1002 counts of 0.1 W are 0.1002 kW.
        const QString csv =
            q.isPower() ? QStringLiteral("0.%1").arg(1000 + i) : QString::fromLatin1(shown[i]);
        QTest::newRow(q.label) << i << QString::fromLatin1(shown[i]) << csv;
    }
}

void QuantitiesTest::everyQuantityReadsItsOwnCountWithItsScale() {
    QFETCH(int, index);
    QFETCH(QString, shown);
    QFETCH(QString, csv);
    LiveReading r;
    const auto fields = liveFieldsInWallOrder(r);
    // liveFieldsInWallOrder returns pointers into r, so writing through them fills the reading
    // itself. Each field gets its own count.
    for (int i = 0; i < Quantities::Count; ++i)
        *fields[std::size_t(i)] = float(1000 + i);
    const Quantity& q = Quantities::all[std::size_t(index)];
    const float count = Quantities::counts(r)[std::size_t(index)];
    // Reading the count back proves that the quantity table and the field list keep the same
    // order.
    QCOMPARE(count, float(1000 + index));
    QCOMPARE(QString::number(double(count) / q.countsPerUnit(), 'f', q.decimals()), shown);
    QCOMPARE(q.csvText(count), csv);
}

void QuantitiesTest::csvDigitsKeepEveryDigitOfTheCount_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("count");
    QTest::addColumn<QString>("csv");
    constexpr int kw1 = Quantities::indexOf("KW1");
    constexpr int pf = Quantities::indexOf("PF");
    constexpr int theta = Quantities::indexOf("Theta");
    // Powers go to CSV in kilo units with four decimals: -10000 counts give "-1.0000".
    QTest::newRow("a negative kilowatt") << kw1 << -10000.f << "-1.0000";
    QTest::newRow("a count past a float's fraction")
        << Quantities::indexOf("KVAR2") << 123456.f << "12.3456";
    // 4294967295 cannot be held exactly in a float and becomes 2^32. The expected "429496.7296"
    // therefore reflects the float's stored value.
    QTest::newRow("the meter's largest count") << kw1 << 4294967295.f << "429496.7296";
    QTest::newRow("a negative power factor") << pf << -998.f << "-0.998";
    // A negative zero is written without its sign.
    QTest::newRow("a sign bit on a zero count") << theta << -0.0f << "0.0";
    // Voltages keep the one-decimal display scale in CSV: 2305 gives "230.5".
    QTest::newRow("a voltage") << Quantities::indexOf("V3") << 2305.f << "230.5";
}

void QuantitiesTest::csvDigitsKeepEveryDigitOfTheCount() {
    QFETCH(int, index);
    QFETCH(float, count);
    QFETCH(QString, csv);
    QCOMPARE(Quantities::all[std::size_t(index)].csvText(count), csv);
}

void QuantitiesTest::tableCellsFindTheirQuantity() {
    // Every cell of a record that holds a value names one quantity, and each quantity one cell.
    QList<int> seen;
    // Column 0 of every page and column 8 of page 3 hold no quantity. That leaves 4 × 8 - 1 = 31
    // value cells, one per quantity.
    for (int page = 0; page < 4; ++page)
        for (int column = 0; column < 9; ++column) {
            const Quantity* q = Quantities::atCell(page, column);
            const bool valueCell = column > 0 && !(page == 3 && column == 8);
            QCOMPARE(q != nullptr, valueCell);
            if (!q)
                continue;
            QCOMPARE(q->page, page);
            QCOMPARE(q->column, column);
            seen << q->index;
        }
    // Cells are visited page by page, then column by column, so the seen indices must run 0 to
    // Count-1 in that order with no repeats.
    QCOMPARE(seen.size(), Quantities::Count);
    for (int i = 0; i < Quantities::Count; ++i)
        QCOMPARE(seen.at(i), i);
    // Pages outside 0 to 3 give nullptr rather than a cell.
    QVERIFY(!Quantities::atCell(-1, 1));
    QVERIFY(!Quantities::atCell(4, 1));
}

QTEST_APPLESS_MAIN(QuantitiesTest)
#include "tst_Quantities.moc"
