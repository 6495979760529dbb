#include "CliRun.h"
#include "HarmonicSpectrum.h"
#include "LiveDecoder.h"
#include "MeterCommands.h"
#include "SimOnPty.h"
#include "SpectrumCsv.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The spectrum the simulated meter holds on `phase`, read from its own frames.
HarmonicSpectrum modelSpectrum(MeterModel& model, int phase) {
    HarmonicSpectrum s;
    for (int order = 1; order <= 63; ++order) {
        model.answer(Frames::SelectHarmonic(order, phase).toByteArray());
        LiveReading r;
        DecodeLiveFrame(model.liveFrame(), r);
        s.set(order, HarmonicOrderValues::fromReading(r));
    }
    return s;
}

} // namespace

// `tarnwell-cli harmonics` as its own process against the simulator on a pty, at the line's own
// answer window.
class HarmonicsCliTest : public QObject {
    Q_OBJECT
private slots:
    void sweepWritesEveryOrderAsCsvAndPutsTheUsersOrderBack();
    void meterNotOnItsHarmonicPageOrSilentExits2AndWritesNothing_data();
    void meterNotOnItsHarmonicPageOrSilentExits2AndWritesNothing();
};

void HarmonicsCliTest::sweepWritesEveryOrderAsCsvAndPutsTheUsersOrderBack() {
    SimOnPty sim;
    sim.model().setNoise(0);
    sim.model().pressKeys(MeterModel::KeyMag, 0);
    sim.model().answer(Frames::SelectHarmonic(11, 2).toByteArray());

    CliRun run(sim,
               {QStringLiteral("--port"), QStringLiteral("COM 1"), QStringLiteral("harmonics")});
    QVERIFY(run.finish(60000));
    QCOMPARE(run.exitCode(), 0);
    QVERIFY2(!run.err.contains("tarnwell-cli:"), run.err.constData());
    QVERIFY(run.err.contains("order 63 / 63"));
    QCOMPARE(int(sim.model().harmonicOrder()), 11);
    QCOMPARE(int(sim.model().harmonicPhase()), 2);
    QCOMPARE(run.out, SpectrumCsv::lines(modelSpectrum(sim.model(), 2)).join());
}

void HarmonicsCliTest::meterNotOnItsHarmonicPageOrSilentExits2AndWritesNothing_data() {
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("told");
    QTest::newRow("normal page")
        << false
        << QStringLiteral("the meter is not on its harmonic page; nothing written (tarnwell-cli "
                          "key mag switches it there, then run harmonics again)");
    QTest::newRow("silent") << true << QStringLiteral("the meter does not answer; nothing written");
}

void HarmonicsCliTest::meterNotOnItsHarmonicPageOrSilentExits2AndWritesNothing() {
    QFETCH(bool, silent);
    QFETCH(QString, told);
    SimOnPty sim;
    if (silent) {
        sim.model().pressKeys(MeterModel::KeyMag, 0);
        sim.model().setFault(MeterModel::Fault::Silent);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("spectrum.csv"));
    CliRun run(sim, {QStringLiteral("--port"), QStringLiteral("COM 1"), QStringLiteral("harmonics"),
                     QStringLiteral("-o"), file});
    QVERIFY(run.finish());
    QCOMPARE(run.exitCode(), 2);
    QVERIFY2(run.err.contains(told.toUtf8()), run.err.constData());
    // The window's words (its Sweep button, its port label) mean nothing on a command line.
    QVERIFY2(!run.err.contains("Sweep") && !run.err.contains("No  COM"), run.err.constData());
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(run.out.isEmpty());
}

QTEST_GUILESS_MAIN(HarmonicsCliTest)
#include "tst_HarmonicsCli.moc"
