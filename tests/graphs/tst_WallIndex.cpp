/*
 * Checks that each of the WallIndex::Count chart indices reads the LiveReading field at the same
 * position in liveFieldsInWallOrder, carries the label and decimals listed in Quantities::all, and
 * divides its raw count by 10 or 1000 to match. A second pair of tests feeds fractional, negative
 * and near-zero raw counts and expects each value rounded to its own decimals, with the sign kept
 * and negative zero coming back as plain zero.
 */
#include "LiveFields.h"
#include "WallIndex.h"

#include <QTest>

class WallIndexTest : public QObject {
    Q_OBJECT
private slots:
    void everyIndexChartsItsOwnFieldWithItsScale_data();
    void everyIndexChartsItsOwnFieldWithItsScale();
    void valuesAreRoundedAsTheirTextShowsThem_data();
    void valuesAreRoundedAsTheirTextShowsThem();
};

void WallIndexTest::everyIndexChartsItsOwnFieldWithItsScale_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("decimals");
    const char* labels[] = {"V1", "I1",  "KW1",   "KVAR1", "KVA1", "PF1", "Hz1",  "Theta1",
                            "V2", "I2",  "KW2",   "KVAR2", "KVA2", "PF2", "Hz2",  "Theta2",
                            "V3", "I3",  "KW3",   "KVAR3", "KVA3", "PF3", "Hz3",  "Theta3",
                            "I4", "TKW", "TKVAR", "TKVA",  "PF",   "Hz",  "Theta"};
    for (int i = 0; i < WallIndex::Count; ++i) {
        // Only the power factor entries (PF1, PF2, PF3 and the total PF) carry three decimals;
        // every other index carries one.
        const bool pf = i == 5 || i == 13 || i == 21 || i == 28;
        QTest::newRow(labels[i]) << i << QString::fromLatin1(labels[i]) << (pf ? 3 : 1);
    }
}

void WallIndexTest::everyIndexChartsItsOwnFieldWithItsScale() {
    QFETCH(int, index);
    QFETCH(QString, label);
    QFETCH(int, decimals);
    // Each field gets a distinct raw count, so a field read for the wrong index shows.
    LiveReading r;
    const auto fields = liveFieldsInWallOrder(r);
    // Raw count is 100 plus the index, so index 0 should chart 10.0 and index 5 should chart
    // 0.105.
    for (int i = 0; i < WallIndex::Count; ++i)
        *fields[std::size_t(i)] = float(100 + i);

    QCOMPARE(QString::fromLatin1(Quantities::all[std::size_t(index)].label), label);
    QCOMPARE(Quantities::all[std::size_t(index)].decimals(), decimals);
    // Only 1 and 3 decimals occur in the rows, so there are only two divisors.
    const double divisor = decimals == 3 ? 1000.0 : 10.0;
    QCOMPARE(WallIndex::value(index, r), (100 + index) / divisor);
    // The whole-array path must agree with the single-index path for every index.
    QCOMPARE(WallIndex::values(r)[std::size_t(index)], (100 + index) / divisor);
}

void WallIndexTest::valuesAreRoundedAsTheirTextShowsThem_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("raw");
    QTest::addColumn<double>("value");
    QTest::newRow("voltage") << 0 << 2304.f << 230.4;
    QTest::newRow("power factor") << 5 << 853.f << 0.853;
    QTest::newRow("negative reactive power keeps its sign") << 11 << -8800.f << -880.0;
    QTest::newRow("negative total power factor") << 28 << -998.f << -0.998;
    // 2304.46 / 10 = 230.446, which is cut back to one decimal as 230.4.
    QTest::newRow("a fraction of a count rounds to one decimal") << 0 << 2304.46f << 230.4;
    QTest::newRow("a fraction of a count rounds up") << 0 << 2304.6f << 230.5;
    // 853.2 / 1000 = 0.8532, which rounds to 0.853.
    QTest::newRow("power factor fraction") << 13 << 853.2f << 0.853;
    QTest::newRow("negative zero is zero") << 7 << -0.2f << 0.0;
}

void WallIndexTest::valuesAreRoundedAsTheirTextShowsThem() {
    QFETCH(int, index);
    QFETCH(float, raw);
    QFETCH(double, value);
    LiveReading r;
    // One raw value goes into every field the rows pick (indices 0, 5, 7, 11, 13 and 28), so each
    // row reads it whatever its index.
    r.V1 = r.PF1 = r.KVAR2 = r.TPF = r.PF2 = r.Theta1 = raw;
    const double charted = WallIndex::value(index, r);
    QCOMPARE(charted, value);
    // Fails only on -0.0; for example, -0.2 on Theta1 gives -0.02, which must round to +0.
    QVERIFY(!std::signbit(charted) || charted != 0);
}

QTEST_APPLESS_MAIN(WallIndexTest)
#include "tst_WallIndex.moc"
