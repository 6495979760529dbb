/*
 * Checks the report's statistics table by table. It covers summaries of unsorted series, the
 * empty-input cases that give nothing, three-phase unbalance from three readings, shares that
 * include their bounds, and energy as samples times their interval. Each _data function hands rows
 * through QFETCH to its test function, which compares every field of the result. A change in
 * percentile interpolation therefore shows first in the p5 and p95 columns.
 */
#include "Statistics.h"

#include <QTest>

// The plain statistics of the report: summaries with interpolated percentiles, unbalance, shares
// and energy.
class StatisticsTest : public QObject {
    Q_OBJECT
private slots:
    void summariesInterpolateBetweenClosestRanks_data();
    void summariesInterpolateBetweenClosestRanks();
    void anEmptySeriesHasNoSummary();
    void unbalanceIsTheLargestDeviationFromTheMean_data();
    void unbalanceIsTheLargestDeviationFromTheMean();
    void sharesCountTheirBoundsAsWithin();
    void energyIsTheSumOfPowerTimesTheInterval();
};

using Values = std::vector<double>;
// Lets std::vector<double> serve as a QTest data column; addColumn<Values> and QFETCH need the
// type registered.
Q_DECLARE_METATYPE(Values)

void StatisticsTest::summariesInterpolateBetweenClosestRanks_data() {
    QTest::addColumn<Values>("values");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("p5");
    QTest::addColumn<double>("p95");
    // Rank (n - 1) * p: 0.15 and 2.85 of four values.
    QTest::newRow("even count") << Values{4, 1, 3, 2} << 1.0 << 2.5 << 4.0 << 1.15 << 3.85;
    // Ranks 0.1 and 1.9 of 10, 20, 30: 10 + 0.1 * 10 = 11 and 20 + 0.9 * 10 = 29.
    QTest::newRow("odd count") << Values{10, 30, 20} << 10.0 << 20.0 << 30.0 << 11.0 << 29.0;
    QTest::newRow("single value") << Values{230.5} << 230.5 << 230.5 << 230.5 << 230.5 << 230.5;
    QTest::newRow("ties") << Values{5, 5, 5, 5, 5} << 5.0 << 5.0 << 5.0 << 5.0 << 5.0;
    // Ranks 0.95 and 18.05 of 0..19 x 10 (unsorted).
    Values twenty;
    for (int i = 19; i >= 0; --i)
        twenty.push_back(i * 10.0);
    // The mean of 0, 10, ..., 190 is 95. Filling in descending order means summarise must sort
    // before it ranks.
    QTest::newRow("twenty values") << twenty << 0.0 << 95.0 << 190.0 << 9.5 << 180.5;
    // Ranks 0.1 and 1.9 of -3, -2, -1 give -3 + 0.1 = -2.9 and -2 + 0.9 = -1.1, so interpolation
    // keeps working below zero.
    QTest::newRow("negative values") << Values{-1, -3, -2} << -3.0 << -2.0 << -1.0 << -2.9 << -1.1;
}

void StatisticsTest::summariesInterpolateBetweenClosestRanks() {
    QFETCH(Values, values);
    QFETCH(double, min);
    QFETCH(double, mean);
    QFETCH(double, max);
    QFETCH(double, p5);
    QFETCH(double, p95);
    const auto s = Statistics::summarise(values);
    QVERIFY(s);
    QCOMPARE(s->count, values.size());
    QCOMPARE(s->min, min);
    QCOMPARE(s->mean, mean);
    QCOMPARE(s->max, max);
    // QCOMPARE on doubles is a fuzzy compare, so the binary rounding of values such as 1 + 0.15 *
    // 1 does not fail the row.
    QCOMPARE(s->p5, p5);
    QCOMPARE(s->p95, p95);
}

void StatisticsTest::anEmptySeriesHasNoSummary() {
    Values none;
    // The functions that divide by the count return a result that tests false on no values, rather
    // than zero.
    QVERIFY(!Statistics::summarise(none));
    QVERIFY(!Statistics::percentile(none, 50));
    QVERIFY(!Statistics::sharePct(none, 0, 1));
}

void StatisticsTest::unbalanceIsTheLargestDeviationFromTheMean_data() {
    QTest::addColumn<double>("v1");
    QTest::addColumn<double>("v2");
    QTest::addColumn<double>("v3");
    QTest::addColumn<double>("percent");
    // Mean 230; the largest deviation is 230 - 220 = 10: 4.3478... %.
    QTest::newRow("one phase low") << 230.0 << 240.0 << 220.0 << 10.0 / 230.0 * 100.0;
    QTest::newRow("balanced") << 231.0 << 231.0 << 231.0 << 0.0;
    // Mean 400; 400 - 388 = 12: 3 %.
    QTest::newRow("line voltages") << 406.0 << 406.0 << 388.0 << 3.0;
    // Mean 160; the lost phase is 160 below it: 100 %.
    QTest::newRow("one phase lost") << 230.0 << 250.0 << 0.0 << 100.0;
}

void StatisticsTest::unbalanceIsTheLargestDeviationFromTheMean() {
    QFETCH(double, v1);
    QFETCH(double, v2);
    QFETCH(double, v3);
    QFETCH(double, percent);
    const auto u = Statistics::unbalancePct(v1, v2, v3);
    QVERIFY(u);
    // A 1e-12 tolerance instead of QCOMPARE, with all 17 digits printed on failure so a rounding
    // difference is visible.
    QVERIFY2(std::abs(*u - percent) < 1e-12, qPrintable(QString::number(*u, 'g', 17)));
    // All three at zero leave no mean to divide by, so no unbalance is given.
    QVERIFY(!Statistics::unbalancePct(0, 0, 0));
}

void StatisticsTest::sharesCountTheirBoundsAsWithin() {
    // 230 V * 0.9 and * 1.1 carry a rounding error; a reading of exactly 207.0 is within.
    const Values volts{207.0, 253.0, 206.9, 253.1, 230.0};
    // 207.0, 253.0 and 230.0 lie within and 206.9 and 253.1 outside, so 3 of 5 = 60 %.
    QCOMPARE(*Statistics::sharePct(volts, 230 * 0.9, 230 * 1.1), 60.0);
    const Values pf{0.95, 0.89, 0.9, 0.5};
    // Only 0.89 and 0.5 are below 0.9; 0.9 itself is not counted, so 2 of 4 = 50 %.
    QCOMPARE(*Statistics::shareBelowPct(pf, 0.9), 50.0);
}

void StatisticsTest::energyIsTheSumOfPowerTimesTheInterval() {
    // 10 kW for an hour at one-minute samples, then 4 kW for 30 minutes: 10 + 2 kWh.
    Values kw(60, 10.0);
    kw.insert(kw.end(), 30, 4.0);
    // Each sample counts for 60 s: 60 * 10 * 60 / 3600 + 30 * 4 * 60 / 3600 = 10 + 2 kWh.
    QCOMPARE(Statistics::energyKwh(kw, 60), 12.0);
    // An empty series gives 0 kWh, unlike the summary functions, which give nothing.
    QCOMPARE(Statistics::energyKwh({}, 60), 0.0);
}

QTEST_APPLESS_MAIN(StatisticsTest)
#include "tst_Statistics.moc"
