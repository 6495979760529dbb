#include "HarmonicLimits.h"

#include <QTest>

namespace {

// Phase 1's voltage at the given orders, every other order present at 0 %.
HarmonicSpectrum spectrumWith(const QList<QPair<int, double>>& orders) {
    HarmonicSpectrum s;
    for (int n = 1; n <= 63; ++n) {
        HarmonicOrderValues v;
        v.voltPercent[0] = n == 1 ? 100 : 0;
        s.set(n, v);
    }
    for (const auto& [order, pct] : orders) {
        HarmonicOrderValues v = *s.at(order);
        v.voltPercent[0] = pct;
        s.set(order, v);
    }
    return s;
}

} // namespace

class HarmonicLimitsTest : public QObject {
    Q_OBJECT
private slots:
    void individualLimits_data();
    void individualLimits();
    void thdLimitsAndTheirOrderRange();
    void exceedsOnlyAboveTheLimit_data();
    void exceedsOnlyAboveTheLimit();
    void exceedancesListTheThdThenTheOrdersOverTheirLimit();
};

using Standard = HarmonicStandard;
Q_DECLARE_METATYPE(HarmonicStandard)

void HarmonicLimitsTest::individualLimits_data() {
    QTest::addColumn<HarmonicStandard>("standard");
    QTest::addColumn<int>("order");
    QTest::addColumn<double>("limit"); // -1: no limit of its own
    const auto en = Standard::En50160;
    const auto ieee = Standard::Ieee519;
    const struct {
        int order;
        double limit;
    } enTable[] = {{1, -1},   {2, 2.0},  {3, 5.0},  {4, 1.0},  {5, 6.0},  {6, 0.5},  {7, 5.0},
                   {8, 0.5},  {9, 1.5},  {10, 0.5}, {11, 3.5}, {12, 0.5}, {13, 3.0}, {14, 0.5},
                   {15, 0.5}, {16, 0.5}, {17, 2.0}, {18, 0.5}, {19, 1.5}, {20, 0.5}, {21, 0.5},
                   {22, 0.5}, {23, 1.5}, {24, 0.5}, {25, 1.5}, {26, -1},  {27, -1},  {40, -1},
                   {63, -1},  {0, -1},   {64, -1}};
    for (const auto& row : enTable)
        QTest::addRow("EN 50160 order %d", row.order) << en << row.order << row.limit;
    for (const auto& [order, limit] :
         {std::pair{1, -1.0}, {2, 5.0}, {5, 5.0}, {50, 5.0}, {51, -1.0}, {63, -1.0}})
        QTest::addRow("IEEE 519 order %d", order) << ieee << order << limit;
}

void HarmonicLimitsTest::individualLimits() {
    QFETCH(HarmonicStandard, standard);
    QFETCH(int, order);
    QFETCH(double, limit);
    const auto got = HarmonicLimits::individual(standard, order);
    if (limit < 0)
        QVERIFY(!got.has_value());
    else
        QCOMPARE(got, std::optional<double>(limit));
}

void HarmonicLimitsTest::thdLimitsAndTheirOrderRange() {
    QCOMPARE(HarmonicLimits::thdLimit(Standard::En50160), 8.0);
    QCOMPARE(HarmonicLimits::thdLastOrder(Standard::En50160), 40);
    QCOMPARE(HarmonicLimits::thdLimit(Standard::Ieee519), 8.0);
    QCOMPARE(HarmonicLimits::thdLastOrder(Standard::Ieee519), 50);
    QCOMPARE(HarmonicLimits::standards().size(), 2);
}

void HarmonicLimitsTest::exceedsOnlyAboveTheLimit_data() {
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("limit");
    QTest::addColumn<bool>("exceeds");
    QTest::newRow("exactly at the limit") << 6.0 << 6.0 << false;
    QTest::newRow("one step of the meter above") << 6.01 << 6.0 << true;
    QTest::newRow("one step below") << 5.99 << 6.0 << false;
    // 0.1 + 0.2 is 0.30000000000000004 in binary: still the 0.3 the meter sent.
    QTest::newRow("at the limit through a rounding error") << 0.1 + 0.2 << 0.3 << false;
    QTest::newRow("counts scaled to the limit") << 350 / 100.0 << 3.5 << false;
    QTest::newRow("zero against a limit") << 0.0 << 0.5 << false;
}

void HarmonicLimitsTest::exceedsOnlyAboveTheLimit() {
    QFETCH(double, percent);
    QFETCH(double, limit);
    QFETCH(bool, exceeds);
    QCOMPARE(HarmonicLimits::exceeds(percent, limit), exceeds);
}

void HarmonicLimitsTest::exceedancesListTheThdThenTheOrdersOverTheirLimit() {
    // Order 5 over, order 11 exactly at 3.5 %, order 30 without a limit in EN 50160; the THD
    // (7.65 %) under its limit.
    const HarmonicSpectrum s = spectrumWith({{5, 6.5}, {11, 3.5}, {30, 2.0}, {45, 0.3}});
    QCOMPARE(HarmonicLimits::exceedances(s, Standard::En50160),
             (QList<Exceedance>{{0, 5, 6.5, 6.0}}));
    QCOMPARE(HarmonicLimits::exceedances(s, Standard::Ieee519),
             (QList<Exceedance>{{0, 5, 6.5, 5.0}}));
    // IEEE 519: 5 % for every order to 50, and its THD counts to 50.
    const HarmonicSpectrum s2 = spectrumWith({{5, 6.0}, {30, 5.5}, {40, 6.0}});
    const auto thd2 = harmonicThd(s2, HarmonicQuantity::Voltage, 0, 50);
    QCOMPARE(
        HarmonicLimits::exceedances(s2, Standard::Ieee519),
        (QList<Exceedance>{
            {0, 0, *thd2.percent, 8.0}, {0, 5, 6.0, 5.0}, {0, 30, 5.5, 5.0}, {0, 40, 6.0, 5.0}}));
    // EN 50160 counts its THD to order 40 only, and has no limit of its own above 25.
    const auto thd40 = harmonicThd(s2, HarmonicQuantity::Voltage, 0, 40);
    QCOMPARE(HarmonicLimits::exceedances(s2, Standard::En50160),
             (QList<Exceedance>{{0, 0, *thd40.percent, 8.0}}));
    // A THD of exactly 8 % is not over.
    const HarmonicSpectrum at8 = spectrumWith({{3, 4.8}, {5, 6.4}});          // 3-4-5: 8.0
    QVERIFY(HarmonicLimits::exceedances(at8, Standard::Ieee519).size() == 1); // order 5 only
    QCOMPARE(HarmonicLimits::exceedances(at8, Standard::Ieee519).front().order, 5);
}

QTEST_GUILESS_MAIN(HarmonicLimitsTest)
#include "tst_HarmonicLimits.moc"
