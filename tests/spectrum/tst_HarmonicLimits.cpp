/*
 * Checks the harmonic limit tables of EN 50160 and IEEE 519, the strict over-the-limit rule, the
 * lists of exceedances for voltage and current, TDD and K-factor, the figure rows and verdict
 * lines SpectrumFigures builds from them, and how SpectrumSettings stores the chosen standard. Two
 * helpers build a full spectrum of orders 1 to 63 with phase 1's fundamental at 100 % and chosen
 * orders raised, so no THD here is cut short by a missing order. Table-driven cases pass each
 * standard, order and expected limit through QFETCH. Every judging call takes the phase mask
 * FirstPhase.
 */
#include "HarmonicLimits.h"
#include "SpectrumFigures.h"
#include "SpectrumSettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

// Phase 1's voltage at the given orders, every other order present at 0 %.
HarmonicSpectrum spectrumWith(const QList<QPair<int, double>>& orders) {
    // Every order from 1 to 63 is stored, so harmonicThd finds none missing; only the fundamental
    // carries 100 %.
    HarmonicSpectrum s;
    for (int n = 1; n <= 63; ++n) {
        HarmonicOrderValues v;
        v.voltPercent[0] = n == 1 ? 100 : 0;
        s.set(n, v);
    }
    // The orders given must lie in 1 to 63, because at() is dereferenced and only those orders
    // were stored above; reading back and changing keeps the other fields as set.
    for (const auto& [order, pct] : orders) {
        HarmonicOrderValues v = *s.at(order);
        v.voltPercent[0] = pct;
        s.set(order, v);
    }
    return s;
}

// Phase 1's current: the fundamental and the orders given, in amperes (percent of it alongside).
HarmonicSpectrum currentsWith(double fundamental, const QList<QPair<int, double>>& orders) {
    HarmonicSpectrum s;
    for (int n = 1; n <= 63; ++n) {
        HarmonicOrderValues v;
        // Voltage percent is filled as in spectrumWith, so the voltage side stays complete when
        // only currents are under test.
        v.voltPercent[0] = n == 1 ? 100 : 0;
        v.amps[0] = n == 1 ? fundamental : 0;
        v.ampPercent[0] = n == 1 ? 100 : 0;
        s.set(n, v);
    }
    for (const auto& [order, amps] : orders) {
        HarmonicOrderValues v = *s.at(order);
        v.amps[0] = amps;
        // The percent is of the fundamental: 20 A on a 100 A fundamental stores 20 %.
        v.ampPercent[0] = amps / fundamental * 100;
        s.set(order, v);
    }
    return s;
}

// Phase mask handed to the judging and figure calls: only the first phase is judged and shown.
constexpr std::array<bool, 3> FirstPhase{true, false, false};

} // namespace

// Each private slot is a QTest case; a slot ending in _data feeds rows to the slot of the same
// name.
class HarmonicLimitsTest : public QObject {
    Q_OBJECT
private slots:
    void individualLimits_data();
    void individualLimits();
    void thdLimitsAndTheirOrderRange();
    void exceedsOnlyAboveTheLimit_data();
    void exceedsOnlyAboveTheLimit();
    void exceedancesListTheThdThenTheOrdersOverTheirLimit();
    void ieeeCurrentLimits_data();
    void ieeeCurrentLimits();
    void tddAndKFactorOfACurrent();
    void ieeeJudgesItsOwnThdToOrder50AndSaysSoOnce();
    void limitsChosenAreReadBackAndNonsenseFallsBack();
};

using Standard = HarmonicStandard;
// Registers HarmonicStandard with the meta-type system, which addColumn and QFETCH need for a
// column of that type.
Q_DECLARE_METATYPE(HarmonicStandard)

void HarmonicLimitsTest::individualLimits_data() {
    QTest::addColumn<HarmonicStandard>("standard");
    QTest::addColumn<int>("order");
    QTest::addColumn<double>("limit"); // -1: no limit of its own
    const auto en = Standard::En50160;
    const auto ieee = Standard::Ieee519;
    // Orders 1 and 26 upward, and the out-of-range 0 and 64, expect no limit of their own; orders
    // 2 to 25 hold the EN 50160 table values.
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
    // IEEE 519 here is one flat 5 % from order 2 to 50, with none at the fundamental or above 50.
    for (const auto& [order, limit] :
         {std::pair{1, -1.0}, {2, 5.0}, {5, 5.0}, {50, 5.0}, {51, -1.0}, {63, -1.0}})
        QTest::addRow("IEEE 519 order %d", order) << ieee << order << limit;
}

void HarmonicLimitsTest::individualLimits() {
    QFETCH(HarmonicStandard, standard);
    QFETCH(int, order);
    QFETCH(double, limit);
    const auto got = HarmonicLimits::individual(standard, order);
    // A negative expected limit means the call must return an empty optional rather than a number.
    if (limit < 0)
        QVERIFY(!got.has_value());
    else
        QCOMPARE(got, std::optional<double>(limit));
}

// Both standards cap THD at 8 %, but sum it to different last orders, 40 and 50; standards()
// offers exactly these two.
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
    // The rule is strictly greater: a value equal to its limit passes.
    QTest::newRow("exactly at the limit") << 6.0 << 6.0 << false;
    // A margin of 0.01 must still count as over, so any rounding tolerance in exceeds has to be
    // smaller than that.
    QTest::newRow("one step of the meter above") << 6.01 << 6.0 << true;
    QTest::newRow("one step below") << 5.99 << 6.0 << false;
    // 0.1 + 0.2 is 0.30000000000000004 in binary: still the 0.3 the meter sent.
    QTest::newRow("at the limit through a rounding error") << 0.1 + 0.2 << 0.3 << false;
    // A percentage derived by dividing counts by 100 has to compare as equal to the table value.
    QTest::newRow("counts scaled to the limit") << 350 / 100.0 << 3.5 << false;
    QTest::newRow("zero against a limit") << 0.0 << 0.5 << false;
}

void HarmonicLimitsTest::exceedsOnlyAboveTheLimit() {
    QFETCH(double, percent);
    QFETCH(double, limit);
    QFETCH(bool, exceeds);
    QCOMPARE(HarmonicLimits::exceeds(percent, limit), exceeds);
}

// The list opens with the THD if it is over, then each order over its own limit; the first field
// is the phase index and order 0 marks the THD entry.
void HarmonicLimitsTest::exceedancesListTheThdThenTheOrdersOverTheirLimit() {
    // Order 5 over, order 11 exactly at 3.5 %, order 30 without a limit in EN 50160; the THD
    // (7.65 %) under its limit.
    const HarmonicSpectrum s = spectrumWith({{5, 6.5}, {11, 3.5}, {30, 2.0}, {45, 0.3}});
    // EN 50160: order 5 at 6.5 % is over 6 %, order 11 at 3.5 % equals its limit, and order 45
    // lies past the 40 its THD counts to.
    QCOMPARE(HarmonicLimits::exceedances(s, Standard::En50160),
             (QList<Exceedance>{{0, 5, 6.5, 6.0}}));
    // IEEE 519 flags only order 5, 6.5 % against its flat 5 %; orders 11, 30 and 45 stay below it.
    QCOMPARE(HarmonicLimits::exceedances(s, Standard::Ieee519),
             (QList<Exceedance>{{0, 5, 6.5, 5.0}}));
    // IEEE 519: 5 % for every order to 50, and its THD counts to 50.
    const HarmonicSpectrum s2 = spectrumWith({{5, 6.0}, {30, 5.5}, {40, 6.0}});
    // sqrt(6² + 5.5² + 6²) = sqrt(102.25) = 10.11 %, over 8 % whether summed to 40 or 50, since
    // every raised order is 40 or below.
    const auto thd2 = harmonicThd(s2, HarmonicQuantity::Voltage, 0, 50);
    QCOMPARE(
        HarmonicLimits::exceedances(s2, Standard::Ieee519),
        (QList<Exceedance>{
            {0, 0, *thd2.percent, 8.0}, {0, 5, 6.0, 5.0}, {0, 30, 5.5, 5.0}, {0, 40, 6.0, 5.0}}));
    // EN 50160 counts its THD to order 40 only, and has no limit of its own above 25.
    const auto thd40 = harmonicThd(s2, HarmonicQuantity::Voltage, 0, 40);
    // Order 5 at 6.0 % equals EN 50160's 6 % and is not over; orders 30 and 40 have no limit of
    // their own, so only the THD remains.
    QCOMPARE(HarmonicLimits::exceedances(s2, Standard::En50160),
             (QList<Exceedance>{{0, 0, *thd40.percent, 8.0}}));
    // A THD of exactly 8 % is not over.
    const HarmonicSpectrum at8 = spectrumWith({{3, 4.8}, {5, 6.4}});          // 3-4-5: 8.0
    // sqrt(4.8² + 6.4²) = sqrt(64) = 8 exactly, so the THD is not listed; order 3 at 4.8 % is
    // within 5 %, order 5 at 6.4 % is over.
    QVERIFY(HarmonicLimits::exceedances(at8, Standard::Ieee519).size() == 1); // order 5 only
    QCOMPARE(HarmonicLimits::exceedances(at8, Standard::Ieee519).front().order, 5);
}

// Limits and TDD are percentages of the load current IL; the Isc/IL ratio picks the row, and each
// row's lower bound belongs to it, as the rows at 20, 50, 100 and 1000 show.
void HarmonicLimitsTest::ieeeCurrentLimits_data() {
    QTest::addColumn<double>("ratio"); // Isc/IL
    QTest::addColumn<int>("order");
    QTest::addColumn<double>("limit"); // -1: none
    QTest::addColumn<double>("tdd");
    QTest::newRow("below 20, order 3") << 10.0 << 3 << 4.0 << 5.0;
    // Even orders get a quarter of the odd limit of their band: 4 % for orders 3 to 10 gives 1 %
    // for order 2, and in the second row 7 % gives 1.75 % for order 4.
    QTest::newRow("below 20, order 2 a quarter of orders 3-10") << 10.0 << 2 << 1.0 << 5.0;
    QTest::newRow("just below 20, order 11") << 19.9 << 11 << 2.0 << 5.0;
    QTest::newRow("20 starts the second row") << 20.0 << 5 << 7.0 << 8.0;
    QTest::newRow("second row, even order 4") << 20.0 << 4 << 1.75 << 8.0;
    QTest::newRow("second row, order 35") << 49.9 << 35 << 0.5 << 8.0;
    QTest::newRow("50 to 100, order 17") << 50.0 << 17 << 4.0 << 12.0;
    QTest::newRow("100 to 1000, order 23") << 100.0 << 23 << 2.0 << 15.0;
    QTest::newRow("100 to 1000, order 34 (even, 23-34)") << 999.0 << 34 << 0.5 << 15.0;
    QTest::newRow("1000 and above, order 49") << 1000.0 << 49 << 1.4 << 20.0;
    QTest::newRow("1000 and above, order 50") << 5000.0 << 50 << 0.35 << 20.0;
    QTest::newRow("no limit above order 50") << 1000.0 << 51 << -1.0 << 20.0;
    QTest::newRow("none for the fundamental") << 10.0 << 1 << -1.0 << 5.0;
}

void HarmonicLimitsTest::ieeeCurrentLimits() {
    QFETCH(double, ratio);
    QFETCH(int, order);
    QFETCH(double, limit);
    QFETCH(double, tdd);
    const auto got = HarmonicLimits::currentLimit(ratio, order);
    if (limit < 0)
        QVERIFY(!got.has_value());
    else
        QCOMPARE(got, std::optional<double>(limit));
    // The TDD limit depends on the ratio alone, so every row checks it whatever the order.
    QCOMPARE(HarmonicLimits::tddLimit(ratio), tdd);
}

void HarmonicLimitsTest::tddAndKFactorOfACurrent() {
    // 100 A fundamental, 20 A at order 5, 10 A at order 7; IL 200 A at Isc/IL 30.
    const HarmonicSpectrum s = currentsWith(100, {{5, 20}, {7, 10}});
    // TDD divides the root of the squared harmonic currents by IL: sqrt(20² + 10²) = 22.36 A, over
    // 200 A.
    const ThdResult tdd = harmonicTdd(s, 0, 200);
    QVERIFY(tdd.complete());
    // Both sides are rounded to hundredths of a percent, so the compare does not hang on the last
    // bits of the square root.
    QCOMPARE(qRound(*tdd.percent * 100), qRound(std::sqrt(500.0) / 200 * 100 * 100)); // 11.18 %
    // Of the fundamental, the same currents are a THD of 22.36 %: TDD is of IL, not of I1.
    QCOMPARE(qRound(*harmonicThd(s, HarmonicQuantity::Current, 0, 50).percent * 100), 2236);
    // The K-factor weighs each order's share squared by the order squared: (1 + 0.2²·25 + 0.1²·49)
    // / (1 + 0.04 + 0.01) = 2.49 / 1.05 = 2.371.
    const ThdResult k = harmonicKFactor(s, 0);
    QCOMPARE(qRound(*k.percent * 1000), qRound((1 + 0.04 * 25 + 0.01 * 49) / 1.05 * 1000));
    QVERIFY(!harmonicTdd(s, 0, 0).percent); // no IL, no TDD

    // CurrentBasis holds Isc/IL, then IL in amperes; 30 falls in the 20 to 50 row, whose limits
    // are 7 % for order 5 and 8 % for TDD.
    const CurrentBasis basis{30, 200};
    const auto I = HarmonicQuantity::Current;
    // Order 5 is 10 % of IL over 7 %, order 7 at 5 % is within; TDD over its 8 %.
    QCOMPARE(HarmonicLimits::exceedances(s, Standard::Ieee519, FirstPhase, basis),
             (QList<Exceedance>{{0, 0, *tdd.percent, 8.0, I}, {0, 5, 10.0, 7.0, I}}));
    // Not judged without IL, nor under EN 50160, which has no current limits.
    QVERIFY(HarmonicLimits::exceedances(s, Standard::Ieee519, FirstPhase, {30, 0}).isEmpty());
    QVERIFY(HarmonicLimits::exceedances(s, Standard::En50160, FirstPhase, basis).isEmpty());
    // Verdict lines start with the current entries in the same order as the exceedances: TDD
    // first, then order 5.
    const QStringList lines =
        SpectrumFigures::verdictLines(s, Standard::Ieee519, FirstPhase, basis);
    QCOMPARE(lines.mid(0, 2),
             (QStringList{QStringLiteral("I1 TDD: 11.18 % of IL over the IEEE 519 limit of 8.00 %"),
                          QStringLiteral("I1 order 5: 10.00 % of IL over the IEEE 519 limit of "
                                         "7.00 %")}));
    // Figures of the phases the wiring has only.
    const QList<FigureRow> rows = SpectrumFigures::rows(s, Standard::Ieee519, FirstPhase, basis);
    // Two rows, U1 then I1, because FirstPhase leaves phases 2 and 3 out.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].name, QStringLiteral("I1"));
    QCOMPARE(rows[1].tdd.text, QStringLiteral("11.18 %"));
    QVERIFY(rows[1].tdd.over);
    // The K-factor text carries one decimal: 2.371 shows as 2.4.
    QCOMPARE(rows[1].kFactor.text, QStringLiteral("2.4"));
}

// THD to 50 is sqrt(4² + 4²) = 5.66 %; the thirteen 2 % orders add 52 to the squares, giving
// sqrt(84) = 9.17 % to 63.
void HarmonicLimitsTest::ieeeJudgesItsOwnThdToOrder50AndSaysSoOnce() {
    // Orders 3 and 5 at 4 %: THD to 50 is 5.66 %; orders 51-63 at 2 % take THD to 63 to 9.17 %.
    QList<QPair<int, double>> orders{{3, 4.0}, {5, 4.0}};
    for (int order = 51; order <= 63; ++order)
        orders.append({order, 2.0});
    const HarmonicSpectrum s = spectrumWith(orders);
    QVERIFY(*harmonicThd(s, HarmonicQuantity::Voltage, 0, 63).percent > 8.0);
    // Orders 51 to 63 have no IEEE 519 limit and lie outside its THD range, so nothing is listed
    // although THD to 63 is over 8 %.
    QCOMPARE(HarmonicLimits::exceedances(s, Standard::Ieee519, FirstPhase), QList<Exceedance>{});

    // An empty CurrentBasis leaves currents unjudged, which the second verdict line states.
    const QList<FigureRow> rows = SpectrumFigures::rows(s, Standard::Ieee519, FirstPhase, {});
    QCOMPARE(SpectrumFigures::judgedHeading(Standard::Ieee519), QStringLiteral("THD 2-50"));
    QCOMPARE(rows[0].judged.text, QStringLiteral("5.66 %"));
    QVERIFY(!rows[0].judged.over);
    QVERIFY(rows[0].judged.within);
    QCOMPARE(rows[0].thd63.text, QStringLiteral("9.17 %"));
    QVERIFY(!rows[0].thd63.over); // shown, never judged
    QCOMPARE(SpectrumFigures::verdictLines(s, Standard::Ieee519, FirstPhase, {}),
             (QStringList{QStringLiteral("Every voltage order within the IEEE 519 limits "
                                         "(snapshot, indicative)."),
                          QStringLiteral("Currents not judged: enter Isc/IL and IL.")}));
    // A THD over its limit is said in the table and in the list alike.
    const HarmonicSpectrum over = spectrumWith({{3, 4.9}, {5, 4.9}, {7, 4.9}});
    const QList<FigureRow> overRows =
        SpectrumFigures::rows(over, Standard::Ieee519, FirstPhase, {});
    QVERIFY(overRows[0].judged.over);
    QCOMPARE(SpectrumFigures::verdictLines(over, Standard::Ieee519, FirstPhase, {}).first(),
             QStringLiteral("U1 THD to order 50: 8.49 % over the IEEE 519 limit of 8.00 %"));
}

// A saved set loads back equal, including one with no standard chosen (nullopt).
void HarmonicLimitsTest::limitsChosenAreReadBackAndNonsenseFallsBack() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("t.ini")), QSettings::IniFormat);
    QCOMPARE(SpectrumSettings::load(settings), SpectrumSettings{}); // EN 50160, no basis
    for (const SpectrumSettings& s :
         {SpectrumSettings{Standard::Ieee519, {35, 120.5}}, SpectrumSettings{std::nullopt, {}}}) {
        s.save(settings);
        QCOMPARE(SpectrumSettings::load(settings), s);
    }
    // Keys under spectrum/: an unknown standard name, a ratio that is not a number and a negative
    // IL, all at once, must bring the loaded settings back to the defaults.
    settings.setValue(QStringLiteral("spectrum/limits"), QStringLiteral("IEC 9999"));
    settings.setValue(QStringLiteral("spectrum/iscOverIl"), QStringLiteral("lots"));
    settings.setValue(QStringLiteral("spectrum/loadAmps"), -5);
    QCOMPARE(SpectrumSettings::load(settings), SpectrumSettings{});
}

QTEST_GUILESS_MAIN(HarmonicLimitsTest)
#include "tst_HarmonicLimits.moc"
