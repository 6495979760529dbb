/*
 * Checks HarmonicSpectrum and what is built on it: storage limited to orders 1 to 63 with counts
 * of received and missing orders, harmonicThd as the root of the summed squares of orders 2 up to
 * a last order with the orders it lacked named, the scaling of a LiveReading's harmonic counts,
 * the CSV export, and the phases each wiring code shows. The voltageSpectrum helper builds phase 1
 * voltages from a list in which index i is order i + 2.
 */
#include "HarmonicSpectrum.h"
#include "LiveReading.h"
#include "SpectrumCsv.h"

#include <QTest>
#include <cmath>

namespace {

// A spectrum whose phase 1 voltage holds the given percentages, order 2 first; NaN leaves an
// order out.
HarmonicSpectrum voltageSpectrum(const QList<double>& fromOrder2) {
    HarmonicSpectrum s;
    HarmonicOrderValues fundamental;
    // All three phases get a 100 % fundamental; only phase 1 gets harmonic orders.
    fundamental.voltPercent = {100, 100, 100};
    s.set(1, fundamental);
    for (int i = 0; i < fromOrder2.size(); ++i) {
        // An unstored order is what harmonicThd later reports in missingOrders.
        if (std::isnan(fromOrder2[i]))
            continue;
        HarmonicOrderValues v;
        v.voltPercent[0] = fromOrder2[i];
        s.set(i + 2, v);
    }
    return s;
}

} // namespace

class HarmonicSpectrumTest : public QObject {
    Q_OBJECT
private slots:
    void thdIsTheRootOfTheSquaredOrders_data();
    void thdIsTheRootOfTheSquaredOrders();
    void ordersOutsideOneTo63AreNotKept();
    void harmonicBlockIsScaledFromTheMetersCounts();
    void csvHasOneRowPerOrderAndEmptyCellsForAMissingOne();
    void phasesOfEachWiring_data();
    void phasesOfEachWiring();
};

void HarmonicSpectrumTest::thdIsTheRootOfTheSquaredOrders_data() {
    QTest::addColumn<QList<double>>("fromOrder2");
    QTest::addColumn<int>("lastOrder");
    QTest::addColumn<double>("thd");
    QTest::addColumn<QList<int>>("missing");
    const double nan = std::nan("");
    QList<double> all62(62, 0.0);
    all62[3] = 3.0;  // order 5
    all62[61] = 4.0; // order 63
    // Orders 2 and 3 at 3 % and 4 %: sqrt(9 + 16) = 5 %.
    QTest::newRow("3-4-5 triangle") << QList<double>{3.0, 4.0} << 3 << 5.0 << QList<int>{};
    QTest::newRow("orders above the range do not count")
        << QList<double>{3.0, 4.0, 12.0} << 3 << 5.0 << QList<int>{};
    // To 63, order 5 at 3 % and order 63 at 4 % both count, giving 5 %; to 40 only order 5 does,
    // giving 3 %.
    QTest::newRow("order 63 counts to 63 but not to 40") << all62 << 63 << 5.0 << QList<int>{};
    QTest::newRow("to 40 without order 63") << all62 << 40 << 3.0 << QList<int>{};
    QTest::newRow("no distortion") << QList<double>(62, 0.0) << 63 << 0.0 << QList<int>{};
    // Order 2 is 3 %, order 3 is absent, order 4 is 4 %: THD to 4 is still 5 % and order 3 is
    // named.
    QTest::newRow("a missing order adds nothing and is named")
        << QList<double>{3.0, nan, 4.0} << 4 << 5.0 << QList<int>{3};
}

void HarmonicSpectrumTest::thdIsTheRootOfTheSquaredOrders() {
    QFETCH(QList<double>, fromOrder2);
    QFETCH(int, lastOrder);
    QFETCH(double, thd);
    QFETCH(QList<int>, missing);
    // Orders the list does not reach are missing too.
    QList<int> expectedMissing = missing;
    // A list of n values covers orders 2 to n + 1; every order from n + 2 up to lastOrder is
    // expected among the missing.
    for (int order = int(fromOrder2.size()) + 2; order <= lastOrder; ++order)
        expectedMissing << order;

    const ThdResult r =
        harmonicThd(voltageSpectrum(fromOrder2), HarmonicQuantity::Voltage, 0, lastOrder);
    QVERIFY(r.percent.has_value());
    // Compared within 1e-9, since square roots are not exact.
    QVERIFY(qAbs(*r.percent - thd) < 1e-9);
    QCOMPARE(r.missingOrders, expectedMissing);
    QCOMPARE(r.complete(), expectedMissing.isEmpty());
}

void HarmonicSpectrumTest::ordersOutsideOneTo63AreNotKept() {
    HarmonicSpectrum s;
    HarmonicOrderValues v;
    v.volts[2] = 12.5;
    // Orders 0 and 64 are dropped by set, so received stays 0.
    s.set(0, v);
    s.set(64, v);
    QCOMPARE(s.received(), 0);
    s.set(63, v);
    QCOMPARE(s.received(), 1);
    // magnitude takes the quantity, the phase index (2 for the third phase) and the order.
    QCOMPARE(s.magnitude(HarmonicQuantity::Voltage, 2, 63), std::optional<double>(12.5));
    // missing is clipped at 63, and order 63 is present, leaving 60 to 62.
    QCOMPARE(s.missing(60, 70), (QList<int>{60, 61, 62}));
    // Nothing arrived in the range: there is no THD to show, not a THD of 0.
    QVERIFY(!harmonicThd(HarmonicSpectrum(), HarmonicQuantity::Current, 0, 40).percent);
}

void HarmonicSpectrumTest::harmonicBlockIsScaledFromTheMetersCounts() {
    LiveReading r;
    // Voltages and currents arrive in tenths (2301 is 230.1 V, 153 is 15.3 A), percents in
    // hundredths (279 is 2.79 %).
    r.HarmV1 = 2301, r.HarmVPct1 = 10000, r.HarmI1 = 153, r.HarmIPct1 = 10000;
    r.HarmV2 = 64, r.HarmVPct2 = 279, r.HarmI2 = 21, r.HarmIPct2 = 1419;
    r.HarmV3 = 7, r.HarmVPct3 = 3, r.HarmI3 = 0, r.HarmIPct3 = 65535;
    const HarmonicOrderValues v = HarmonicOrderValues::fromReading(r);
    QCOMPARE(v.volts, (std::array<double, 3>{230.1, 6.4, 0.7}));
    QCOMPARE(v.voltPercent, (std::array<double, 3>{100.0, 2.79, 0.03}));
    QCOMPARE(v.amps, (std::array<double, 3>{15.3, 2.1, 0.0}));
    // 65535 is scaled like any other count, to 655.35 %.
    QCOMPARE(v.ampPercent, (std::array<double, 3>{100.0, 14.19, 655.35}));
}

void HarmonicSpectrumTest::csvHasOneRowPerOrderAndEmptyCellsForAMissingOne() {
    HarmonicSpectrum s;
    HarmonicOrderValues v;
    v.volts = {6.4, 6.3, 6.5};
    v.voltPercent = {2.79, 2.75, 2.8};
    v.amps = {2.1, 2, 2.2};
    v.ampPercent = {14.19, 14, 14.5};
    // Wiring code 0 is written as 1P2W, as phasesOfEachWiring confirms.
    s.set(5, v, QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30, 125)), 0);
    s.set(6, v); // read without a time or wiring known
    // The columns that were there first keep their places; time and wiring follow them.
    QCOMPARE(SpectrumCsv::header().join(u','),
             QStringLiteral("Order,V1 (V),V1 (%),I1 (A),I1 (%),V2 (V),V2 (%),I2 (A),I2 (%),"
                            "V3 (V),V3 (%),I3 (A),I3 (%),Read at,Wiring"));
    const QList<QByteArray> lines = SpectrumCsv::lines(s);
    // One header line and one line per order 1 to 63, so a line's index equals its order.
    QCOMPARE(lines.size(), 64);
    // Volts and amps carry one decimal and percents two, so 2 prints as 2.0 and 14 as 14.00; the
    // time keeps its milliseconds.
    QCOMPARE(lines[5], QByteArray("5,6.4,2.79,2.1,14.19,6.3,2.75,2.0,14.00,6.5,2.80,2.2,14.50,"
                                  "2026-03-04 10:20:30.125,1P2W\r\n"));
    QVERIFY(lines[6].endsWith(",14.50,,\r\n"));
    // An order never set gives fourteen empty cells after its number.
    QCOMPARE(lines[4], QByteArray("4,,,,,,,,,,,,,,\r\n"));
    QCOMPARE(lines[63].left(3), QByteArray("63,"));
}

void HarmonicSpectrumTest::phasesOfEachWiring_data() {
    QTest::addColumn<int>("wiring");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phases"); // "1" for phase 1 shown, "0" left out
    QTest::newRow("1P2W") << 0 << QStringLiteral("1P2W") << QStringLiteral("100");
    QTest::newRow("1P3W") << 1 << QStringLiteral("1P3W") << QStringLiteral("110");
    QTest::newRow("3P3W2M") << 2 << QStringLiteral("3P3W2M") << QStringLiteral("110");
    QTest::newRow("3P3W3M") << 3 << QStringLiteral("3P3W3M") << QStringLiteral("111");
    QTest::newRow("3P4W") << 4 << QStringLiteral("3P4W") << QStringLiteral("111");
    // An unknown wiring code shows all three phases.
    QTest::newRow("unknown") << -1 << QStringLiteral("unknown") << QStringLiteral("111");
}

void HarmonicSpectrumTest::phasesOfEachWiring() {
    QFETCH(int, wiring);
    QFETCH(QString, name);
    QFETCH(QString, phases);
    QCOMPARE(wiringName(wiring), name);
    const auto shown = wiringPhases(wiring);
    QString got;
    for (bool p : shown)
        got += p ? u'1' : u'0';
    QCOMPARE(got, phases);
}

QTEST_GUILESS_MAIN(HarmonicSpectrumTest)
#include "tst_HarmonicSpectrum.moc"
