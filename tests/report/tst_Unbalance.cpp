#include "Unbalance.h"

#include <QTest>
#include <cmath>
#include <complex>

// The voltage unbalance of a 3P3W3M recording from its three line-to-line magnitudes, against
// symmetrical components of phasors built from the same magnitudes.
class UnbalanceTest : public QObject {
    Q_OBJECT
private slots:
    void lineVoltagesGiveTheSequenceRatio_data();
    void lineVoltagesGiveTheSequenceRatio();
    void lineVoltagesThatCannotCloseGiveNoneOrAll();
};

namespace {
// The triangle of sides u12, u23 and u31 as potentials of the three lines, its line voltages
// split into positive and negative sequence; the ratio of the smaller to the larger (the other
// orientation of the triangle is the other phase order).
double sequenceRatioPct(double u12, double u23, double u31) {
    using C = std::complex<double>;
    const double x = (u12 * u12 + u31 * u31 - u23 * u23) / (2 * u12);
    const C v1(0, 0), v2(u12, 0), v3(x, std::sqrt(u31 * u31 - x * x));
    const C a = std::polar(1.0, 2 * M_PI / 3);
    const C l12 = v1 - v2, l23 = v2 - v3, l31 = v3 - v1;
    const double positive = std::abs(l12 + a * l23 + a * a * l31) / 3;
    const double negative = std::abs(l12 + a * a * l23 + a * l31) / 3;
    return std::min(positive, negative) / std::max(positive, negative) * 100;
}
} // namespace

void UnbalanceTest::lineVoltagesGiveTheSequenceRatio_data() {
    QTest::addColumn<double>("u12");
    QTest::addColumn<double>("u23");
    QTest::addColumn<double>("u31");
    QTest::newRow("balanced") << 400.0 << 400.0 << 400.0;
    QTest::newRow("one low") << 400.0 << 400.0 << 380.0;
    QTest::newRow("all different") << 415.0 << 398.0 << 402.0;
    QTest::newRow("strongly unbalanced") << 400.0 << 300.0 << 250.0;
}

void UnbalanceTest::lineVoltagesGiveTheSequenceRatio() {
    QFETCH(double, u12);
    QFETCH(double, u23);
    QFETCH(double, u31);
    const auto pct = Unbalance::lineVoltageSequencePct(u12, u23, u31);
    QVERIFY(pct);
    QVERIFY2(
        std::abs(*pct - sequenceRatioPct(u12, u23, u31)) < 1e-6,
        qPrintable(QStringLiteral("%1 against %2").arg(*pct).arg(sequenceRatioPct(u12, u23, u31))));
}

void UnbalanceTest::lineVoltagesThatCannotCloseGiveNoneOrAll() {
    QVERIFY(!Unbalance::lineVoltageSequencePct(400, 400, 0));
    // A flat triangle (one side as long as the other two) is a single-phase supply.
    QVERIFY(std::abs(*Unbalance::lineVoltageSequencePct(400, 200, 200) - 100) < 1e-6);
    QVERIFY(std::abs(*Unbalance::lineVoltageSequencePct(400, 100, 100) - 100) < 1e-6);
}

QTEST_GUILESS_MAIN(UnbalanceTest)
#include "tst_Unbalance.moc"
