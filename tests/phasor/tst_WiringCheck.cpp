/*
 * Feeds WiringCheck::check with readings, both hand-made and taken from a simulated meter with
 * hookup faults. Each result is compared as an ordered list of "code@phase" strings, so extra,
 * missing or reordered findings all fail. Phase 0 marks a finding about the whole installation,
 * such as unbalance, neutral or frequency. Separate tests check the wording, figures and kind of
 * some findings, and that every threshold follows the WiringLimits passed in.
 */
#include "Readings.h"
#include "WiringCheck.h"

#include <QTest>

using Readings::balanced;
using Readings::fromMeter;
using Readings::hookup;
using Readings::made;

namespace {

// "code@phase", in the order the check lists them.
QStringList found(const QList<WiringFinding>& findings) {
    // One string per finding, in the order check returned them. For example, a reversed clamp on
    // phase 2 becomes "current-reversed@2".
    QStringList codes;
    for (const WiringFinding& f : findings)
        codes << QStringLiteral("%1@%2").arg(f.code).arg(f.phase);
    return codes;
}

} // namespace

class WiringCheckTest : public QObject {
    Q_OBJECT
private slots:
    void findsWhatIsWrongAndNothingElse_data();
    void findsWhatIsWrongAndNothingElse();
    void findingsSayTheirFiguresInPlainWords();
    void thresholdsComeFromTheOneTable();
};

// fromMeter(wiring, loads, hookup) takes a reading from the simulated meter. made(wiring,
// per-phase triples, neutral amps, Hz) builds one directly, with Theta as the third value of each
// triple.
void WiringCheckTest::findsWhatIsWrongAndNothingElse_data() {
    QTest::addColumn<LiveReading>("reading");
    QTest::addColumn<QStringList>("expected");
    const auto usual = LoadModel::usualLoads();
    const auto light = LoadModel::lightCapacitiveLoads();
    const QStringList none;
    // Indexed by the wiring code, so names[w] labels the rows for code w.
    const QStringList names{"1P2W", "1P3W", "3P3W2M", "3P3W3M", "3P4W"};

    // Healthy: every wiring, inductive, capacitive, light and leading, and a load near 0 A.
    for (std::uint8_t w = 0; w < 5; ++w) {
        // Four healthy loads for each of the five wirings; every one must give no finding at all.
        QTest::addRow("usual installation, %s", qPrintable(names[w]))
            << fromMeter(w, usual) << none;
        QTest::addRow("balanced inductive, %s", qPrintable(names[w]))
            << fromMeter(w, balanced(0.8, false)) << none;
        QTest::addRow("balanced capacitive, %s", qPrintable(names[w]))
            << fromMeter(w, balanced(0.8, true)) << none;
        QTest::addRow("light capacitive, %s", qPrintable(names[w])) << fromMeter(w, light) << none;
    }
    // Every phase is under about 0.3 A, so the scattered angles must not be judged.
    QTest::newRow("near 0 A, angles all over")
        << made(4, {{230, 0.2, 170}, {231, 0.1, -120}, {229, 0.3, 45}}, 0.3) << none;
    // The 0.3 A phase's Theta of 160 would count as reversed on a loaded phase. Here only the
    // spread of 12, 0.3 and 11 A is reported.
    QTest::newRow("near 0 A on one phase beside loaded ones: its angle is not judged")
        << made(4, {{230, 12, 20}, {231, 0.3, 160}, {229, 11, 25}}, 11.5)
        << QStringList{"current-unbalance@0"};
    // Thetas a few degrees past -90 belong to a capacitive load, not to a clamp turned round.
    QTest::newRow("capacitors alone, just past -90 degrees")
        << made(4, {{230, 1.1, -95}, {231, 1.0, -93}, {229, 1.2, -96}}) << none;
    // The frequency check accepts 59.5 Hz, because the 59–61 Hz window below applies to this
    // supply.
    QTest::newRow("60 Hz supply") << made(4, {{120, 5, 20}, {120, 5, 20}, {120, 5, 20}}, 0, 59.5)
                                  << none;
    // 236 against a mean of 232 is 1.7 % off, which stays under the limit. The 2.9 % row further
    // down fails: 240 against 233.3.
    QTest::newRow("voltages 1.7 % apart")
        << made(4, {{230, 10, 20}, {230, 10, 20}, {236, 10, 20}}) << none;

    // A clamp the wrong way round.
    QTest::newRow("reversed 1, 3P4W")
        << fromMeter(4, usual, hookup("reversed=1")) << QStringList{"current-reversed@1"};
    QTest::newRow("reversed 3 (the capacitor phase), 3P4W")
        << fromMeter(4, usual, hookup("reversed=3")) << QStringList{"current-reversed@3"};
    QTest::newRow("reversed 2, 3P3W2M")
        << fromMeter(2, usual, hookup("reversed=2")) << QStringList{"current-reversed@2"};
    QTest::newRow("reversed 3, 3P3W3M")
        << fromMeter(3, usual, hookup("reversed=3")) << QStringList{"current-reversed@3"};
    QTest::newRow("reversed 1, 1P2W")
        << fromMeter(0, usual, hookup("reversed=1")) << QStringList{"current-reversed@1"};
    QTest::newRow("reversed 2, 1P3W")
        << fromMeter(1, usual, hookup("reversed=2")) << QStringList{"current-reversed@2"};
    // Nearly pure reactive: the direction shows only against the other phases.
    QTest::newRow("reversed 1, light capacitive load")
        << fromMeter(4, light, hookup("reversed=1")) << QStringList{"current-reversed@1"};
    {
        // Index 1 is phase 2.
        auto exporting = usual;
        exporting[1].exporting = true; // kW negative, Theta as if it drew power
        QTest::newRow("one phase feeds back, Theta within 90 degrees")
            << fromMeter(4, exporting) << QStringList{"current-reversed@2"};
    }
    // All three Thetas are past 90 degrees, so each phase is reported on its own rather than as
    // one spread.
    QTest::newRow("every phase feeds back")
        << made(4, {{230, 10, 160}, {230, 10, -162}, {230, 10, 165}})
        << QStringList{"current-reversed@1", "current-reversed@2", "current-reversed@3"};

    // Clamps swapped or on another phase.
    QTest::newRow("swapped 1 and 2, 3P4W") << fromMeter(4, usual, hookup("swapped=1,2"))
                                           << QStringList{"clamps-swapped@1", "clamps-swapped@2"};
    // Balanced loads give the phases the same angle against their own voltage, yet the swap is
    // still found.
    QTest::newRow("swapped 1 and 3, balanced, 3P4W")
        << fromMeter(4, balanced(0.9, false), hookup("swapped=1,3"))
        << QStringList{"clamps-swapped@1", "clamps-swapped@3"};
    QTest::newRow("swapped 2 and 3, 3P3W3M") << fromMeter(3, usual, hookup("swapped=2,3"))
                                             << QStringList{"clamps-swapped@2", "clamps-swapped@3"};
    QTest::newRow("swapped 1 and 2, 3P3W2M") << fromMeter(2, usual, hookup("swapped=1,2"))
                                             << QStringList{"clamps-swapped@1", "clamps-swapped@2"};
    // A clamp moved onto another phase shows as an implausible angle on the moved phase only.
    QTest::newRow("clamp 2 on phase 1, 3P4W")
        << fromMeter(4, usual, hookup("clamp-on=2,1")) << QStringList{"angle-implausible@2"};
    // The moved clamp's angle lands far enough away to be read as reversed as well, and both
    // findings are listed for phase 3.
    QTest::newRow("clamp 3 on phase 1, 3P4W")
        << fromMeter(4, balanced(0.9, false), hookup("clamp-on=3,1"))
        << QStringList{"current-reversed@3", "angle-implausible@3"};
    // No single phase stands out among 20, 80 and -40, so the finding goes to phase 0.
    QTest::newRow("three angles far apart")
        << made(4, {{230, 10, 20}, {230, 10, 80}, {230, 10, -40}})
        << QStringList{"angle-implausible@0"};

    // A voltage lead off.
    QTest::newRow("no voltage 3, 3P4W")
        << fromMeter(4, usual, hookup("no-voltage=3"))
        << QStringList{"voltage-missing@3", "current-without-voltage@3"};
    // A missing voltage with current still flowing gives two findings on the same phase, the
    // missing voltage listed first.
    QTest::newRow("no voltage 1, 1P2W")
        << fromMeter(0, usual, hookup("no-voltage=1"))
        << QStringList{"voltage-missing@1", "current-without-voltage@1"};
    QTest::newRow("no voltage 2, 3P3W2M")
        << fromMeter(2, usual, hookup("no-voltage=2"))
        << QStringList{"voltage-missing@2", "current-without-voltage@2"};
    // 3 V counts as no voltage. Phase 2 carries no current, so there is no current-without-voltage
    // finding, only the unbalance against the 10 A phases.
    QTest::newRow("no voltage and no load on phase 2")
        << made(4, {{230, 10, 20}, {3, 0, 0}, {231, 10, 20}})
        << QStringList{"voltage-missing@2", "current-unbalance@0"};
    // With every value at 0, including 0 Hz, only the three missing voltages are listed; 0 Hz
    // raises no frequency finding.
    QTest::newRow("meter connected to nothing")
        << made(4, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0, 0)
        << QStringList{"voltage-missing@1", "voltage-missing@2", "voltage-missing@3"};

    // Supply and load.
    QTest::newRow("voltages 2.9 % apart") << made(4, {{230, 10, 20}, {230, 10, 20}, {240, 10, 20}})
                                          << QStringList{"voltage-unbalance@0"};
    // 10, 10 and 5 A: the 5 A phase is 3.33 A from the 8.33 A mean, which is 40 %.
    QTest::newRow("currents 40 % apart") << made(4, {{230, 10, 20}, {230, 10, 20}, {230, 5, 20}})
                                         << QStringList{"current-unbalance@0"};
    // 15 A on the neutral is more than any phase's 10 A.
    QTest::newRow("neutral above the phases")
        << made(4, {{230, 10, 20}, {230, 10, 20}, {230, 10, 20}}, 15)
        << QStringList{"neutral-high@0"};
    QTest::newRow("55 Hz") << made(4, {{230, 10, 20}, {230, 10, 20}, {230, 10, 20}}, 0, 55)
                           << QStringList{"frequency-off@0"};
    QTest::newRow("48.5 Hz, one phase")
        << made(0, {{230, 10, 20}}, 0, 48.5) << QStringList{"frequency-off@0"};
}

// On a mismatch, the finding texts are printed so the failure can be read.
void WiringCheckTest::findsWhatIsWrongAndNothingElse() {
    QFETCH(LiveReading, reading);
    QFETCH(QStringList, expected);
    const QList<WiringFinding> findings = WiringCheck::check(reading);
    QStringList texts;
    for (const WiringFinding& f : findings)
        texts << f.text;
    QVERIFY2(found(findings) == expected, qPrintable(texts.join(u'\n')));
}

// The usual load puts 231.0 V on the highest other phase and 10.8 A on phase 2. The text rounds
// both to one decimal.
void WiringCheckTest::findingsSayTheirFiguresInPlainWords() {
    const auto usual = LoadModel::usualLoads();
    const QList<WiringFinding> missing =
        WiringCheck::check(fromMeter(4, usual, hookup("no-voltage=2")));
    QCOMPARE(missing.size(), 2);
    QCOMPARE(missing[0].text, QStringLiteral("Phase 2 has no voltage: U2 reads 0.0 V, the others "
                                             "up to 231.0 V. Is its voltage lead connected?"));
    QCOMPARE(missing[0].kind, WiringFinding::Kind::Fault);
    // The first figure names the measured quantity, its value and its unit.
    QCOMPARE(missing[0].figures.front(), (WiringFigure{"U2", 0, "V"}));
    QCOMPARE(missing[1].text, QStringLiteral("Phase 2 carries 10.8 A without a voltage, so its "
                                             "power reads nothing: connect U2 to the conductor "
                                             "its clamp is on."));

    const QList<WiringFinding> reversed =
        WiringCheck::check(fromMeter(4, usual, hookup("reversed=1")));
    QCOMPARE(reversed.size(), 1);
    // Theta has one decimal and kW has two, as in -2.74 kW.
    QVERIFY2(reversed[0].text.startsWith(
                 QStringLiteral("Phase 1's current runs backwards (Theta -161.8°, -2.74 kW)")),
             qPrintable(reversed[0].text));

    const QList<WiringFinding> hz =
        WiringCheck::check(made(4, {{230, 10, 20}, {230, 10, 20}, {230, 10, 20}}, 0, 61.2));
    QCOMPARE(hz.size(), 1);
    // 61.2 Hz falls outside the 1 Hz band around 60, and frequency is only a Notice, not a Fault.
    QCOMPARE(hz[0].text, QStringLiteral("The frequency is 61.2 Hz, outside 59–61 Hz."));
    QCOMPARE(hz[0].kind, WiringFinding::Kind::Notice);
}

// The same reading raises nothing under the default limits and one finding per tightened limit.
// The readings are 236 V against a 232 mean (1.7 % > 1); 10, 10 and 8 A (1.33 from 9.33, 14 % >
// 10); Theta 55 against 20 (35 > 30); neutral 9 A against 10 A (0.9 > 0.8); and 50.8 Hz (0.8 >
// 0.5).
void WiringCheckTest::thresholdsComeFromTheOneTable() {
    // The same readings against other limits: each threshold is read from the table given.
    const LiveReading uneven = made(4, {{230, 10, 20}, {230, 10, 20}, {236, 8, 55}}, 9, 50.8);
    QCOMPARE(found(WiringCheck::check(uneven)), QStringList{});
    WiringLimits strict;
    strict.voltageUnbalancePercent = 1;
    strict.currentUnbalancePercent = 10;
    strict.angleSpreadDegrees = 30;
    strict.neutralShare = 0.8;
    strict.frequencyToleranceHz = 0.5;
    // Findings come out in a fixed order: angle, voltage unbalance, current unbalance, neutral,
    // frequency.
    QCOMPARE(found(WiringCheck::check(uneven, strict)),
             (QStringList{"angle-implausible@3", "voltage-unbalance@0", "current-unbalance@0",
                          "neutral-high@0", "frequency-off@0"}));
    WiringLimits deaf;
    // All phases carry 10 A, below 20 A, so phase 1's Theta of 160 is no longer judged reversed.
    deaf.currentPresentAmps = 20; // every current is a light load now
    QCOMPARE(
        found(WiringCheck::check(made(4, {{230, 10, 160}, {230, 10, 20}, {230, 10, 20}}), deaf)),
        QStringList{});
}

QTEST_GUILESS_MAIN(WiringCheckTest)
#include "tst_WiringCheck.moc"
