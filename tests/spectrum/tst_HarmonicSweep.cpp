/*
 * Drives HarmonicSweep end to end against the simulated meter: the sweep checks that the meter is
 * on its harmonic page, selects each order 1 to 63 on the user's phase, reads live frames until
 * one carries that order, gathers them into a HarmonicSpectrum, then selects the user's order
 * again and releases its hold on polling. Rig ties a SimOnPty, a TappedPort that records every
 * frame written into written, a Session and the sweep; run() starts the sweep and waits for the
 * SweepOutcome carried by finished. The cases cover a full paced run, a meter off its page,
 * cancelling, frames slow to change order, injected faults and an unplugged port.
 */
#include "HarmonicSweep.h"
#include "LiveDecoder.h"
#include "MeterCommands.h"
#include "PluggableSim.h"
#include "ScriptedUiServices.h"
#include "Session.h"
#include "SimOnPty.h"
#include "SweepFaults.h"
#include "TappedPort.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// The sweep against the simulated meter on a real pseudo-terminal, at the line's own answer
// window: a read ends as soon as its frame is in, so only a silent meter waits it out.
struct Rig {
    // Members are built in declaration order, so sim, written and ui exist before session takes
    // them, and session exists before sweep.
    explicit Rig(bool pacing = false)
        : sim(pacing), session(std::make_unique<TappedPort>(sim.portFor(1), written), ui),
          sweep(session) {
        // Noise is off, so each frame repeats the model's values exactly and can be compared with
        // modelValues.
        sim.model().setNoise(0);
        // The result is kept for each test to check rather than failing inside the constructor.
        opened = session.link.OpenPort(QStringLiteral(" 1"));
    }
    // The meter on its harmonic page with the user's choice made on it.
    void onHarmonicPage(int order, int phase) {
        // The key press puts the model on its harmonic page; answer() then hands the selection
        // straight to the model, so it never passes the tapped port and is absent from written.
        sim.model().pressKeys(MeterModel::KeyMag, 0);
        sim.model().answer(Frames::SelectHarmonic(order, phase).toByteArray());
    }
    std::optional<SweepOutcome> run(int ms = 30000) {
        QSignalSpy finished(&sweep, &HarmonicSweep::finished);
        // Returns nullopt if start() refuses or finished does not arrive within ms; otherwise the
        // outcome is the signal's first argument.
        if (!sweep.start() || !finished.wait(ms))
            return std::nullopt;
        return finished.takeFirst().at(0).value<SweepOutcome>();
    }
    // Keeps the written frames whose two leading bytes match those of the harmonic-selection
    // frames, which the tests compare with SelectHarmonic.
    QList<QByteArray> selections() const {
        QList<QByteArray> frames;
        for (const QByteArray& f : written)
            if (f.startsWith("\x45\x02"))
                frames << f;
        return frames;
    }
    SimOnPty sim;
    QList<QByteArray> written;
    ScriptedUiServices ui;
    Session session;
    HarmonicSweep sweep;
    bool opened = false;
};

// What the simulated meter reports for one order, read from its own frame.
HarmonicOrderValues modelValues(MeterModel& model, int order, int phase) {
    // Reference values taken from the model itself rather than from the sweep; this moves the
    // model's selected order, so checks on harmonicOrder must come before it.
    model.answer(Frames::SelectHarmonic(order, phase).toByteArray());
    LiveReading r;
    DecodeLiveFrame(model.liveFrame(), r);
    return HarmonicOrderValues::fromReading(r);
}

} // namespace

// Registers End so it can be a QTest column.
Q_DECLARE_METATYPE(SweepOutcome::End)

class HarmonicSweepTest : public QObject {
    Q_OBJECT
private slots:
    void pacedSweepReadsEveryOrderAsTheMeterHasItAndSelectsTheUsersOrderAgain();
    void meterNotOnItsHarmonicPageIsAskedForNothing();
    void cancelAtOrder20KeepsOrders1To19AndRestoresTheUsersOrder();
    void framesOfTheOrderBeforeAreSkippedAndAnOrderThatNeverComesIsMissing();
    void faultsAreAskedAgainAndEndTheSweepOnlyWhenTheMeterStopped_data();
    void faultsAreAskedAgainAndEndTheSweepOnlyWhenTheMeterStopped();
    void unpluggedMeterEndsTheSweepWithTheOrdersReceived();
};

void HarmonicSweepTest::pacedSweepReadsEveryOrderAsTheMeterHasItAndSelectsTheUsersOrderAgain() {
    // Pacing makes the line deliver at its byte rate, so each frame takes real time.
    Rig rig(/*pacing=*/true);
    QVERIFY(rig.opened);
    rig.onHarmonicPage(7, 1);
    // A fixed clock, so readAt can be compared.
    rig.session.now = [] { return QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)); };
    QSignalSpy progress(&rig.sweep, &HarmonicSweep::progress);
    bool heldDuring = true;
    // Sampled at every received order: the sweep must hold polling throughout and, as checked
    // after the run, release it at the end.
    connect(&rig.sweep, &HarmonicSweep::orderReceived, this,
            [&] { heldDuring = heldDuring && rig.session.pollingHeldBy(PollingHold::Sweep); });

    const auto out = rig.run();
    QVERIFY(out);
    QVERIFY(out->complete());
    QCOMPARE(out->spectrum.received(), 63);
    QCOMPARE(out->message(), QStringLiteral("Sweep complete: all 63 orders received."));
    QCOMPARE(out->framesRead, 64); // the first frame, then one for each order
    QCOMPARE(out->wiring, int(MeterModel::W3P4W));
    QCOMPARE(out->spectrum.readAt(63), QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
    QCOMPARE(out->spectrum.wiring(1), int(MeterModel::W3P4W));
    // One progress signal per order, the last carrying 63 of 63.
    QCOMPARE(progress.size(), 63);
    QCOMPARE(progress.last(), (QList<QVariant>{63, 63}));
    QVERIFY(heldDuring);
    QVERIFY(!rig.session.pollingHeldBy(PollingHold::Sweep));

    // Every order on the user's phase, then the user's own choice again, and it stays.
    const QList<QByteArray> selections = rig.selections();
    // 63 order selections plus the one that restores the user's order 7 on phase 1.
    QCOMPARE(selections.size(), 64);
    for (int order = 1; order <= 63; ++order)
        QCOMPARE(selections[order - 1], Frames::SelectHarmonic(order, 1).toByteArray());
    QCOMPARE(selections.last(), Frames::SelectHarmonic(7, 1).toByteArray());
    QCOMPARE(int(rig.sim.model().harmonicOrder()), 7);
    QCOMPARE(int(rig.sim.model().harmonicPhase()), 1);
    QCOMPARE(out->userOrder, 7);
    QCOMPARE(out->userPhase, 1);

    // Runs after the harmonicOrder checks because modelValues moves the model's selection.
    for (int order = 1; order <= 63; ++order)
        QCOMPARE(*out->spectrum.at(order), modelValues(rig.sim.model(), order, 1));
    // A realistic fundamental (230 V less its harmonic share), odd orders above even ones.
    LiveReading normal;
    rig.sim.model().pressKeys(MeterModel::KeyMag, 0);
    DecodeLiveFrame(rig.sim.model().liveFrame(), normal);
    const auto fundamental = *out->spectrum.at(1);
    // The key press is expected to give an ordinary frame; the fundamental must lie just under V1
    // / 10, within 1 % of it.
    QVERIFY(fundamental.volts[0] < normal.V1 / 10 && fundamental.volts[0] > normal.V1 / 10 * 0.99);
    QCOMPARE(fundamental.voltPercent[0], 100.0);
    QCOMPARE(out->spectrum.percent(HarmonicQuantity::Voltage, 0, 5),
             std::optional<double>(rig.sim.model().harmonics().voltagePercent(5)));
    // On the third phase (index 2), each odd order from 3 to 25 carries a larger current share
    // than the even order after it.
    for (int order = 3; order <= 25; order += 2)
        QVERIFY(*out->spectrum.percent(HarmonicQuantity::Current, 2, order) >
                *out->spectrum.percent(HarmonicQuantity::Current, 2, order + 1));
}

void HarmonicSweepTest::meterNotOnItsHarmonicPageIsAskedForNothing() {
    // Without onHarmonicPage the model stays off its harmonic page, so the sweep must stop at its
    // first check without sending any selection.
    Rig rig;
    QVERIFY(rig.opened);
    const auto out = rig.run();
    QVERIFY(out);
    QCOMPARE(out->end, SweepOutcome::End::NotOnHarmonicPage);
    QCOMPARE(out->message(),
             QStringLiteral("Switch the meter to its harmonic page and press Sweep again"));
    QCOMPARE(out->spectrum.received(), 0);
    QVERIFY(rig.selections().isEmpty());
    QVERIFY(!rig.session.pollingHeldBy(PollingHold::Sweep));
}

void HarmonicSweepTest::cancelAtOrder20KeepsOrders1To19AndRestoresTheUsersOrder() {
    Rig rig;
    QVERIFY(rig.opened);
    rig.onHarmonicPage(3, 2);
    // progress(order) comes before that order is read, so cancelling at 20 leaves 1 to 19
    // received.
    connect(&rig.sweep, &HarmonicSweep::progress, this, [&](int order) {
        if (order == 20)
            rig.sweep.cancel();
    });
    const auto out = rig.run();
    QVERIFY(out);
    QCOMPARE(out->end, SweepOutcome::End::Cancelled);
    QCOMPARE(out->stoppedAt, 20);
    QCOMPARE(out->spectrum.received(), 19);
    QCOMPARE(out->spectrum.missing(), [] {
        QList<int> rest;
        for (int order = 20; order <= 63; ++order)
            rest << order;
        return rest;
    }());
    QCOMPARE(out->message(), QStringLiteral("Sweep cancelled at order 20 / 63, incomplete: 19 of "
                                            "63 orders received; missing: 20-63."));
    QCOMPARE(rig.selections().last(), Frames::SelectHarmonic(3, 2).toByteArray());
    // QTRY because the restoring selection may still be on its way through the pseudo-terminal.
    QTRY_COMPARE(int(rig.sim.model().harmonicOrder()), 3);
    QVERIFY(!rig.session.pollingHeldBy(PollingHold::Sweep));
    QVERIFY(!rig.sweep.running());
}

void HarmonicSweepTest::framesOfTheOrderBeforeAreSkippedAndAnOrderThatNeverComesIsMissing() {
    Rig rig;
    QVERIFY(rig.opened);
    rig.onHarmonicPage(1, 0);
    // A meter slow to switch: the first frame after each selection still carries the order
    // before; order 17 never comes at all.
    auto* tap = static_cast<TappedPort*>(&rig.session.link.port());
    int framesSinceSelect = 0;
    // Reset on each progress, that is each time the sweep moves to a new order.
    connect(&rig.sweep, &HarmonicSweep::progress, this, [&] { framesSinceSelect = 0; });
    tap->alter = [&](QByteArray& bytes) {
        // Only frames of full live-frame length with the live frame's lead byte are touched; byte
        // 94 is treated as the order the frame carries.
        if (bytes.size() < LiveFrameBytes || bytes.at(0) != 0x45)
            return;
        const int order = static_cast<std::uint8_t>(bytes.at(94));
        // Order 17 always reads as 16, and the first frame after each other selection reads one
        // order lower, so every order past 1 needs a second frame.
        if (order == 17 || (++framesSinceSelect == 1 && order > 1))
            bytes[94] = char(order - 1);
    };
    const auto out = rig.run();
    QVERIFY(out);
    QCOMPARE(out->end, SweepOutcome::End::RanThrough);
    QVERIFY(!out->complete());
    QCOMPARE(out->spectrum.missing(), QList<int>{17});
    QCOMPARE(out->message(), QStringLiteral("Sweep incomplete: 62 of 63 orders received; "
                                            "missing: 17."));
    // Order 17 was read as often as the sweep allows, and no more.
    int liveRequests = 0;
    for (const QByteArray& f : rig.written)
        liveRequests += f.startsWith("\x45\x01");
    // The probe, two frames for each order but the first, and four for the missing one.
    QCOMPARE(liveRequests, 1 + 1 + 61 * 2 + HarmonicSweep::MaxFramesPerOrder);
    // A meter still on another order after two frames is told the order again.
    QCOMPARE(rig.selections().count(Frames::SelectHarmonic(17, 0).toByteArray()), 3);
    // harmonicThd names the gap too, since 17 lies inside 2 to 40.
    const auto thd = harmonicThd(out->spectrum, HarmonicQuantity::Voltage, 0, 40);
    QCOMPARE(thd.missingOrders, QList<int>{17});
}

void HarmonicSweepTest::faultsAreAskedAgainAndEndTheSweepOnlyWhenTheMeterStopped_data() {
    QTest::addColumn<SweepFault>("fault");
    QTest::addColumn<int>("frames"); // live frames it lasts, 0: to the end
    QTest::addColumn<SweepOutcome::End>("end");
    QTest::addColumn<QList<int>>("missing");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("paced"); // at 19200 baud: answers queue behind a late one
    QList<int> from10;
    for (int order = 10; order <= 63; ++order)
        from10 << order;
    // E only fixes the column's type for the << chains.
    const auto E = [](SweepOutcome::End e) { return e; };
    QTest::newRow("one late frame is asked for again")
        << SweepFault::Late << 1 << E(SweepOutcome::End::RanThrough) << QList<int>{}
        << QStringLiteral("Sweep complete: all 63 orders received.") << false;
    QTest::newRow("one late frame on a paced line: the answers behind it are let go")
        << SweepFault::Late << 1 << E(SweepOutcome::End::RanThrough) << QList<int>{}
        << QStringLiteral("Sweep complete: all 63 orders received.") << true;
    QTest::newRow("garbled frames: the order is missing, the sweep goes on")
        << SweepFault::Garbled << 6 << E(SweepOutcome::End::RanThrough) << QList<int>{10}
        << QStringLiteral("Sweep incomplete: 62 of 63 orders received; missing: 10.") << false;
    QTest::newRow("off its page for two frames")
        << SweepFault::OffPage << 2 << E(SweepOutcome::End::RanThrough) << QList<int>{}
        << QStringLiteral("Sweep complete: all 63 orders received.") << false;
    QTest::newRow("off its page for good")
        << SweepFault::OffPage << 0 << E(SweepOutcome::End::LeftHarmonicPage) << from10
        << QStringLiteral("Sweep incomplete: the meter left its harmonic page at order 10 / 63; "
                          "9 of 63 orders received; missing: 10-63.")
        << false;
    QTest::newRow("silent for good")
        << SweepFault::Silent << 0 << E(SweepOutcome::End::NoAnswer) << from10
        << QStringLiteral("Sweep incomplete: the meter stopped answering (No  COM) at order "
                          "10 / 63; 9 of 63 orders received; missing: 10-63.")
        << false;
}

void HarmonicSweepTest::faultsAreAskedAgainAndEndTheSweepOnlyWhenTheMeterStopped() {
    QFETCH(SweepFault, fault);
    QFETCH(int, frames);
    QFETCH(SweepOutcome::End, end);
    QFETCH(QList<int>, missing);
    QFETCH(QString, told);
    QFETCH(bool, paced);
    Rig rig(paced);
    QVERIFY(rig.opened);
    rig.onHarmonicPage(9, 0);
    // Faults begin at order 10, so orders 1 to 9 always arrive, as the from10 rows expect.
    armSweepFault(rig.sim.model(), fault, 10, frames);
    const auto out = rig.run();
    // Observer and fault are cleared, and the page restored if the fault moved it, so modelValues
    // below reads the meter's own values.
    rig.sim.model().setFrameObserver({});
    rig.sim.model().setFault(MeterModel::Fault::None);
    if (rig.sim.model().page() != MeterModel::Page::Harmonic)
        rig.sim.model().pressKeys(MeterModel::KeyMag, 0);
    QVERIFY(out);
    QCOMPARE(out->end, end);
    QCOMPARE(out->spectrum.missing(), missing);
    QCOMPARE(out->complete(), missing.isEmpty());
    QCOMPARE(out->message(), told);
    // Order 10 was asked for again: the fault was met, not missed.
    int framesFor10 = 0;
    bool at10 = false;
    for (const QByteArray& f : rig.written) {
        // Tracks the latest selection's order, its third byte, and counts the live requests sent
        // while that order is 10.
        if (f.startsWith("\x45\x02"))
            at10 = quint8(f.at(2)) == 10;
        else if (at10 && f.startsWith("\x45\x01"))
            ++framesFor10;
    }
    QVERIFY2(framesFor10 > 1, qPrintable(QString::number(framesFor10)));
    // The retries stay within MaxFramesPerOrder even when the order never arrives.
    QVERIFY(framesFor10 <= HarmonicSweep::MaxFramesPerOrder);
    // What came is the meter's own, whatever came between.
    for (int order = 1; order <= 63; ++order)
        if (out->spectrum.has(order))
            QCOMPARE(*out->spectrum.at(order), modelValues(rig.sim.model(), order, 0));
    // The meter, if it listens, is put back on the user's order.
    QCOMPARE(rig.selections().last(), Frames::SelectHarmonic(9, 0).toByteArray());
    QVERIFY(!rig.session.pollingHeldBy(PollingHold::Sweep));
}

void HarmonicSweepTest::unpluggedMeterEndsTheSweepWithTheOrdersReceived() {
    // PluggableSim can drop and restore its port while the session holds it open.
    PluggableSim sim;
    ScriptedUiServices ui;
    Session session(sim.portFor(1), ui);
    QVERIFY(session.link.OpenPort(QStringLiteral(" 1")));
    sim.model().pressKeys(MeterModel::KeyMag, 0);
    HarmonicSweep sweep(session);
    // The connection is kept so it can be removed before the sweep runs again.
    const auto unplugging = connect(&sweep, &HarmonicSweep::progress, this, [&](int order) {
        if (order == 12)
            sim.unplug();
    });
    QSignalSpy finished(&sweep, &HarmonicSweep::finished);
    QVERIFY(sweep.start());
    QVERIFY(finished.wait(20000));
    const auto out = finished.takeFirst().at(0).value<SweepOutcome>();
    QCOMPARE(out.end, SweepOutcome::End::PortFailed);
    // Unplugged when order 12 was announced, so orders 1 to 11 are all that arrived.
    QCOMPARE(out.spectrum.received(), 11);
    QCOMPARE(out.message(), QStringLiteral("Sweep incomplete: the meter's port failed (unplugged?) "
                                           "at order 12 / 63; 11 of 63 orders received; missing: "
                                           "12-63."));
    QVERIFY(!session.pollingHeldBy(PollingHold::Sweep));
    // Back in: the next sweep runs from the start again.
    disconnect(unplugging);
    QVERIFY(sim.plugIn());
    // Waits past the link's reopen interval so the port is open again before the next start.
    QTest::qWait(MeterLink::ReopenIntervalMs + 100);
    connect(&sweep, &HarmonicSweep::progress, this, [&](int order) {
        if (order == 3)
            sweep.cancel();
    });
    QVERIFY(sweep.start());
    // The same spy serves again; the first outcome was already taken off it.
    QVERIFY(finished.wait(20000));
    const auto again = finished.takeFirst().at(0).value<SweepOutcome>();
    QCOMPARE(again.end, SweepOutcome::End::Cancelled);
    // Orders 1 and 2 arrived and 3, where it was cancelled, is missing.
    QCOMPARE(again.spectrum.missing(1, 3), QList<int>{3});
}

QTEST_GUILESS_MAIN(HarmonicSweepTest)
#include "tst_HarmonicSweep.moc"
