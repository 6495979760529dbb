/*
 * Runs the `harmonics` command of the command-line program against a simulated meter and checks
 * its exit code, its standard error and the CSV it writes, on standard output or to a file given
 * with `-o`. The full-sweep test compares each written row with what modelSpectrum reads back from
 * the simulator's own frames. The failure tests cover two cases: a meter that is off its harmonic
 * page or silent before the sweep starts, and faults armed at order 10 during the sweep. For those
 * faults the test checks how many of the 63 rows still carry values.
 */
#include "CliRun.h"
#include "HarmonicSpectrum.h"
#include "LiveDecoder.h"
#include "MeterCommands.h"
#include "PluggableSim.h"
#include "SimOnPty.h"
#include "SpectrumCsv.h"
#include "SweepFaults.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The spectrum the simulated meter holds on `phase`, read from its own frames.
HarmonicSpectrum modelSpectrum(MeterModel& model, int phase) {
    // Each order is selected on the model, and the model's live frame is then decoded into that
    // order's values. These selections change what the model has selected, so callers check the
    // model's order and phase before calling this.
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
    void sweepWithGapsWritesWhatCameAndDoesNotExit0_data();
    void sweepWithGapsWritesWhatCameAndDoesNotExit0();
};

void HarmonicsCliTest::sweepWritesEveryOrderAsCsvAndPutsTheUsersOrderBack() {
    SimOnPty sim;
    // With no noise, the values the program read and the values read here afterwards can be
    // compared cell for cell.
    sim.model().setNoise(0);
    // The key puts the meter on its harmonic page; without it the program exits 2, as the next
    // test shows.
    sim.model().pressKeys(MeterModel::KeyMag, 0);
    // This is the order and phase the user had selected; after sweeping 1 to 63 the program must
    // select them again.
    sim.model().answer(Frames::SelectHarmonic(11, 2).toByteArray());

    CliRun run(sim,
               {QStringLiteral("--port"), QStringLiteral("COM 1"), QStringLiteral("harmonics")});
    // A sweep of 63 orders at the line's answer window needs more than the default wait.
    QVERIFY(run.finish(60000));
    QCOMPARE(run.exitCode(), 0);
    QVERIFY2(!run.err.contains("tarnwell-cli:"), run.err.constData());
    QVERIFY(run.err.contains("order 63 / 63"));
    QCOMPARE(int(sim.model().harmonicOrder()), 11);
    QCOMPARE(int(sim.model().harmonicPhase()), 2);
    // The values as the meter has them; each row with the time it was read and the wiring.
    QList<QByteArray> rows = run.out.trimmed().split('\n');
    for (QByteArray& row : rows)
        row = row.trimmed(); // lines end in CR LF
    // There is one header row and one row for each of the 63 orders.
    QCOMPARE(rows.size(), 64);
    QVERIFY(rows[0].endsWith(",I3 (A),I3 (%),Read at,Wiring"));
    const QList<QByteArray> expected = SpectrumCsv::lines(modelSpectrum(sim.model(), 2));
    for (int order = 1; order <= 63; ++order) {
        const QList<QByteArray> cells = rows[order].split(',');
        // The 13 spectrum cells are followed by the time the row was read and the wiring.
        QCOMPARE(cells.size(), 15);
        // The first line of `expected` is its header, so `expected[order]` lines up with
        // `rows[order]`.
        QCOMPARE(cells.mid(0, 13), expected[order].trimmed().split(',').mid(0, 13));
        // The read-at cell must parse in this format and lie within two minutes before now.
        QVERIFY2(QDateTime::fromString(QString::fromLatin1(cells[13]),
                                       QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                         .secsTo(QDateTime::currentDateTime()) < 120,
                 cells[13].constData());
        QCOMPARE(cells[14], QByteArray("3P4W"));
    }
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
    // Only the silent case is put on the harmonic page, so "normal page" exercises a meter left on
    // its default page.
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
    // On failure neither a file nor standard output may be written.
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(run.out.isEmpty());
}

void HarmonicsCliTest::sweepWithGapsWritesWhatCameAndDoesNotExit0_data() {
    QTest::addColumn<SweepFault>("fault");
    QTest::addColumn<int>("frames"); // live frames it lasts, 0: to the end
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("rowsWithValues");
    QTest::addColumn<QString>("told"); // empty: nothing to tell
    // Worked example: a sweep that breaks at order 10 has orders 1 to 9 (nine orders); orders 10
    // to 63 (54 orders) become empty rows.
    const QString to10 = QStringLiteral(" at order 10 / 63; 9 of 63 orders received; missing: "
                                        "10-63. Wrote the 9 orders received to %1, the 54 "
                                        "missing as empty rows.");
    // A single late frame loses nothing: all 63 orders arrive, the program exits 0 and says
    // nothing.
    QTest::newRow("one late frame") << SweepFault::Late << 1 << 0 << 63 << QString();
    // Six garbled frames at order 10 lose only that order, so 62 orders are received and the
    // program exits 6.
    QTest::newRow("garbled frames")
        << SweepFault::Garbled << 6 << 6 << 62
        << QStringLiteral("Sweep incomplete: 62 of 63 orders received; missing: 10. Wrote the 62 "
                          "orders received to %1, the 1 missing as empty rows.");
    QTest::newRow("meter off its page")
        << SweepFault::OffPage << 0 << 2 << 9
        << QStringLiteral("Sweep incomplete: the meter left its harmonic page") + to10;
    QTest::newRow("silent") << SweepFault::Silent << 0 << 2 << 9
                            << QStringLiteral("Sweep incomplete: the meter stopped answering "
                                              "(No  COM)") +
                                   to10;
    // A simulator killed under it is, to a process on the other end of the pty, a meter that
    // fell silent.
    QTest::newRow("killed") << SweepFault::Unplugged << 0 << 2 << 9
                            << QStringLiteral("Sweep incomplete: the meter stopped answering "
                                              "(No  COM)") +
                                   to10;
}

void HarmonicsCliTest::sweepWithGapsWritesWhatCameAndDoesNotExit0() {
    QFETCH(SweepFault, fault);
    QFETCH(int, frames);
    QFETCH(int, exitCode);
    QFETCH(int, rowsWithValues);
    QFETCH(QString, told);
    PluggableSim sim;
    sim.model().pressKeys(MeterModel::KeyMag, 0);
    // The fault is armed at order 10. The unplug callback is posted to the event loop rather than
    // run inside the frame callback that triggers it.
    armSweepFault(sim.model(), fault, 10, frames,
                  [&sim] { QTimer::singleShot(0, [&sim] { sim.unplug(); }); });
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.csv"));
    CliRun run(sim.path(), {QStringLiteral("--port"), QStringLiteral("COM 1"),
                            QStringLiteral("harmonics"), QStringLiteral("-o"), file});
    QVERIFY(run.finish(60000));
    // The observer is cleared after the run so the armed fault's callback, which captures `sim`,
    // no longer fires.
    sim.model().setFrameObserver({});
    QCOMPARE(run.exitCode(), exitCode);
    if (told.isEmpty())
        QVERIFY2(!run.err.contains("tarnwell-cli:"), run.err.constData());
    else
        QVERIFY2(run.err.contains(told.arg(file).toUtf8()), run.err.constData());
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QList<QByteArray> rows = csv.readAll().trimmed().split('\n');
    for (QByteArray& row : rows)
        row = row.trimmed();   // lines end in CR LF
    QCOMPARE(rows.size(), 64); // the header and every order, a missing one empty
    int withValues = 0;
    for (int order = 1; order <= 63; ++order) {
        const QList<QByteArray> cells = rows[order].split(',');
        // Even an empty row starts with its order number.
        QCOMPARE(cells.first(), QByteArray::number(order));
        withValues += !cells.at(1).isEmpty();
        QCOMPARE(cells.at(1).isEmpty(), cells.at(14).isEmpty()); // no wiring without values
    }
    QCOMPARE(withValues, rowsWithValues);
}

QTEST_GUILESS_MAIN(HarmonicsCliTest)
#include "tst_HarmonicsCli.moc"
