/*
 * Checks how PhasorModel::of turns one LiveReading into the phasor elements a diagram draws, and
 * how ReadingMedian::of merges several readings into one. Readings are built with Readings::made
 * from a wiring code (0 1P2W, 1 1P3W, 2 3P3W2M, 3 3P3W3M, 4 3P4W, as the rows show) and a triple
 * per phase whose third value is that phase's Theta in degrees. Each drawn current is compared
 * through PhasorAngles::apart, so angles that differ only by a whole turn still match.
 */
#include "PhasorModel.h"
#include "ReadingMedian.h"
#include "Readings.h"

#include <QTest>

using Readings::made;

class PhasorModelTest : public QObject {
    Q_OBJECT
private slots:
    void eachWiringDrawsWhatItMeasures_data();
    void eachWiringDrawsWhatItMeasures();
    void aCurrentIsDrawnTheWayItsPowerFlows();
    void valuesAreScaledFromTheMetersCounts();
    void medianTakesEachValueAndAnglesAcross180Degrees();
};

// Each row gives the expected names in voltage/current pairs and the drawn angles. For 3P4W the
// voltages sit at 0, -120 and 120, and each current is its voltage minus Theta: 0-20 = -20,
// -120-(-30) = -90, 120-150 = -30. The load angle is the voltage minus the current, so it gives
// Theta back: 20, -30, 150.
void PhasorModelTest::eachWiringDrawsWhatItMeasures_data() {
    QTest::addColumn<LiveReading>("reading");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<double>>("voltages");
    QTest::addColumn<QList<double>>("currents");
    QTest::addColumn<QList<double>>("loads"); // each current against its phase's own voltage
    QTest::newRow("3P4W") << made(4, {{230, 10, 20}, {230, 10, -30}, {230, 10, 150}})
                          << QStringList{"U1", "I1", "U2", "I2", "U3", "I3"}
                          << QList<double>{0, -120, 120} << QList<double>{-20, -90, -30}
                          << QList<double>{20, -30, 150};
    QTest::newRow("1P2W") << made(0, {{230, 10, 20}}) << QStringList{"U1", "I1"} << QList<double>{0}
                          << QList<double>{-20} << QList<double>{20};
    // The two halves are drawn at 0 and 180. The second current is 180-10 = 170.
    QTest::newRow("1P3W: the halves opposite")
        << made(1, {{115, 10, 20}, {115, 8, 10}}) << QStringList{"U1", "I1", "U2", "I2"}
        << QList<double>{0, 180} << QList<double>{-20, 170} << QList<double>{20, 10};
    // Line voltages U13 and U23; each Theta holds 30 degrees of the line voltage.
    QTest::newRow("3P3W2M") << made(2, {{400, 10, -10}, {400, 10, 50}})
                            << QStringList{"U13", "I1", "U23", "I2"} << QList<double>{-30, -90}
                            << QList<double>{-20, -140} << QList<double>{20, 20};
    // Line voltages drawn; Theta against the star point.
    QTest::newRow("3P3W3M") << made(3, {{400, 10, 20}, {400, 10, 20}, {400, 10, 20}})
                            << QStringList{"U12", "I1", "U23", "I2", "U31", "I3"}
                            << QList<double>{30, -90, 150} << QList<double>{-20, -140, 100}
                            << QList<double>{20, 20, 20};
    // Currents that leave the range are wrapped by a whole turn: -120-100 = -220 becomes 140, and
    // 120+100 = 220 becomes -140.
    QTest::newRow("3P4W, angles wrapped into -180..180")
        << made(4, {{230, 10, -170}, {230, 10, 100}, {230, 10, -100}})
        << QStringList{"U1", "I1", "U2", "I2", "U3", "I3"} << QList<double>{0, -120, 120}
        << QList<double>{170, 140, -140} << QList<double>{-170, 100, -100};
}

// One element is expected per phase, numbered from 1. Names are read from the list in pairs: 2k
// for the voltage and 2k+1 for the current. The voltage angle is compared exactly. Currents and
// loads are compared within 1e-6 of a turn-aware difference.
void PhasorModelTest::eachWiringDrawsWhatItMeasures() {
    QFETCH(LiveReading, reading);
    QFETCH(QStringList, names);
    QFETCH(QList<double>, voltages);
    QFETCH(QList<double>, currents);
    QFETCH(QList<double>, loads);
    const PhasorModel m = PhasorModel::of(reading);
    QCOMPARE(m.elements.size(), voltages.size());
    for (qsizetype k = 0; k < m.elements.size(); ++k) {
        const PhasorElement& e = m.elements[k];
        QCOMPARE(e.phase, int(k + 1));
        QCOMPARE(e.voltageName, names[2 * k]);
        QCOMPARE(e.currentName, names[2 * k + 1]);
        QCOMPARE(e.voltageDegrees, voltages[k]);
        QVERIFY2(PhasorAngles::apart(e.currentDegrees, currents[k]) < 1e-6,
                 qPrintable(QString::number(e.currentDegrees)));
        QVERIFY(PhasorAngles::apart(e.loadDegrees(), loads[k]) < 1e-6);
        // The drawn angle is Theta, taken from the voltage the meter measures it against.
        QVERIFY(PhasorAngles::apart(e.referenceDegrees - e.currentDegrees, e.theta) < 1e-6);
        // None of these rows should place its current from the power figures: each one follows
        // Theta.
        QVERIFY(!e.angleFromPower);
    }
}

// Raw powers are counts, and the test only flips their sign. With kW negative and kvar still
// positive, the load angle becomes 180-20 = 160. Phase 2's current therefore lands at -120-160,
// which wraps to 80. That is more than 90 degrees away from its voltage.
void PhasorModelTest::aCurrentIsDrawnTheWayItsPowerFlows() {
    // Phase 2 feeds power back while its Theta says 20 degrees: the arrow follows kW and kvar.
    LiveReading r = made(4, {{230, 10, 20}, {230, 10, 20}, {230, 10, 20}});
    r.KW2 = -r.KW2;
    const PhasorModel m = PhasorModel::of(r);
    QVERIFY(m.elements[1].angleFromPower);
    QVERIFY(PhasorAngles::apart(m.elements[1].currentDegrees, -120 - 160) < 0.01);
    QVERIFY(std::abs(m.elements[1].loadDegrees()) > 90);
    // The others stay where Theta puts them; a power near 0 decides nothing.
    QVERIFY(!m.elements[0].angleFromPower);
    // Phase 1 is given Theta 90 and a kW count of -1, which scales to -0.0001 kW. A power this
    // close to 0 must leave the angle to Theta.
    r = made(4, {{230, 10, 90}, {230, 10, 20}, {230, 10, 20}});
    r.KW1 = -1;
    QVERIFY(!PhasorModel::of(r).elements[0].angleFromPower);
}

// Raw counts are scaled as the expected values show. V, I, Theta, I4 and Hz are divided by 10, so
// 2304 becomes 230.4 V and -1618 becomes -161.8°. kW and kVA are divided by 10000, so -27360
// becomes -2.736. PF is divided by 1000. Only phase 2 is set, so the largest volts and amps come
// from it, not from the zeroed phases.
void PhasorModelTest::valuesAreScaledFromTheMetersCounts() {
    LiveReading r;
    r.WireType = 7; // any other value is 3P4W
    r.V2 = 2304;
    r.I2 = 125;
    r.KW2 = -27360;
    r.KVA2 = 28800;
    r.PF2 = -950;
    r.Theta2 = -1618;
    r.I4 = 39;
    r.Hz = 499;
    const PhasorModel m = PhasorModel::of(r);
    QCOMPARE(m.wiring, QStringLiteral("3P4W"));
    const PhasorElement& e = m.elements[1];
    QCOMPARE(e.volts, 230.4);
    QCOMPARE(e.amps, 12.5);
    QCOMPARE(e.kw, -2.736);
    QCOMPARE(e.kva, 2.88);
    QCOMPARE(e.pf, -0.95);
    QCOMPARE(e.theta, -161.8);
    QCOMPARE(m.neutralAmps, 3.9);
    QCOMPARE(m.hz, 49.9);
    QCOMPARE(m.largestVolts(), 230.4);
    QCOMPARE(m.largestAmps(), 12.5);
}

// Five samples in tenths: the volts hold one outlier of 5000. The Thetas cluster around ±180: as
// offsets from 180 they are -1, +1, -2, +2 and -0.5.
void PhasorModelTest::medianTakesEachValueAndAnglesAcross180Degrees() {
    QList<LiveReading> readings;
    const float volts[] = {2300, 2310, 2290, 5000, 2305};
    const float thetas[] = {1790, -1790, 1780, -1780, 1795};
    for (int k = 0; k < 5; ++k) {
        LiveReading r;
        r.WireType = 4;
        r.V1 = volts[k];
        r.Theta1 = thetas[k];
        readings << r;
    }
    // Volts sorted are 2290, 2300, 2305, 2310, 5000, with median 2305. The sorted Theta offsets
    // are -2, -1, -0.5, 1, 2, with median -0.5, which puts the angle at 179.5 degrees, or 1795
    // counts.
    LiveReading m = ReadingMedian::of(readings);
    QCOMPARE(m.V1, 2305.f);     // the one odd value does not count
    QCOMPARE(m.Theta1, 1795.f); // 179.5 degrees, not the 0 of a plain median

    // Readings of another wiring than the latest are left out.
    readings[4].WireType = 2;
    readings[4].V1 = 4000;
    readings[3].WireType = 2;
    m = ReadingMedian::of(readings);
    QCOMPARE(int(m.WireType), 2);
    QCOMPARE(m.V1, 4500.f);
}

QTEST_GUILESS_MAIN(PhasorModelTest)
#include "tst_PhasorModel.moc"
