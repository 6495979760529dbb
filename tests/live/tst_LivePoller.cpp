/*
 * Tests LivePoller over a pseudo-terminal, with SimOnPty playing the meter. The poller runs one
 * live poll at a time: PollLiveReading starts it and returns false while another is under way. The
 * result arrives as an accepted signal, or as a failed signal carrying a LiveFailure. Outcomes
 * records those signals in order, and pollOnce turns one poll into a single Outcome, with
 * NoOutcome when the poll cannot start or nothing arrives within 5000 ms. The tests map each
 * simulated fault to its outcome and check the refused-frame count, the one-poll limit, page
 * changes, queuing behind another exchange and a lost port.
 */
#include "LinkWait.h"
#include "LivePoller.h"
#include "MeterCommands.h"
#include "MeterLink.h"
#include "SimOnPty.h"

#include <QTest>
#include <QTimer>

using Fault = MeterModel::Fault;

namespace {
// What one poll ended in: accepted, or the reason it failed.
enum class Outcome { Accepted, NoAnswer, Refused, PortFailed, NoOutcome };

// Every outcome the poller tells, in order.
struct Outcomes {
    // Both connections use context as the receiver, so they end when this Outcomes object is
    // destroyed and never write to a dead list.
    explicit Outcomes(LivePoller& poller) {
        QObject::connect(&poller, &LivePoller::accepted, &context,
                         [this] { seen.append(Outcome::Accepted); });
        QObject::connect(&poller, &LivePoller::failed, &context, [this](LiveFailure why) {
            // Any LiveFailure other than NoAnswer and Refused is recorded as PortFailed.
            seen.append(why == LiveFailure::NoAnswer  ? Outcome::NoAnswer
                        : why == LiveFailure::Refused ? Outcome::Refused
                                                      : Outcome::PortFailed);
        });
    }
    QObject context;
    QList<Outcome> seen;
};

// Polls once and waits for the outcome.
Outcome pollOnce(LivePoller& poller) {
    // The listener is connected before the poll starts, so an outcome emitted during
    // PollLiveReading is still recorded.
    Outcomes outcomes(poller);
    if (!poller.PollLiveReading() || !QTest::qWaitFor([&] { return !outcomes.seen.isEmpty(); }, 5000))
        return Outcome::NoOutcome;
    // Only the first outcome counts here; any later ones are ignored.
    return outcomes.seen.first();
}
} // namespace

Q_DECLARE_METATYPE(MeterModel::Fault)
Q_DECLARE_METATYPE(Outcome)

class LivePollerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void eachAnswerHasItsOutcome_data();
    void eachAnswerHasItsOutcome();
    void aSecondPollWhileOneIsUnderWayQueuesNothing();
    void pollFollowsTheMetersPage();
    void pollQueuedBehindAnotherExchangeTakesOnlyItsOwnAnswer();
    void pollOnALostPortDoesNotDecodeTheOldAnswerAgain();
};

void LivePollerTest::initTestCase() {
    SimOnPty sim;
    if (!sim.isOpen())
        QSKIP("this system gives no pseudo-terminal");
}

void LivePollerTest::eachAnswerHasItsOutcome_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("meter answers") << Fault::None << Outcome::Accepted;
    QTest::newRow("stray bytes after the frame") << Fault::Noisy << Outcome::Accepted;
    // A full-length frame with bad marks, whether none or only one mark is wrong, is reported as
    // Refused and counted by refusedFrames.
    QTest::newRow("no mark right") << Fault::Unmarked << Outcome::Refused;
    QTest::newRow("one mark wrong") << Fault::Mismarked << Outcome::Refused;
    // A short, silent or late answer is reported as NoAnswer.
    QTest::newRow("140 bytes") << Fault::Short << Outcome::NoAnswer;
    QTest::newRow("silent") << Fault::Silent << Outcome::NoAnswer;
    QTest::newRow("answer after the window") << Fault::Slow << Outcome::NoAnswer;
}

void LivePollerTest::eachAnswerHasItsOutcome() {
    QFETCH(Fault, fault);
    QFETCH(Outcome, outcome);
    SimOnPty sim(/*pacing=*/true);
    MeterLink link(sim.portFor(1));
    QVERIFY(link.OpenPort(QStringLiteral(" 1")));
    sim.model().setWiring(MeterModel::W3P3W2M);
    sim.model().setFault(fault);

    LiveReading reading;
    reading.WireType = 99;
    reading.V1 = -1;
    LivePoller poller(link, reading);
    QCOMPARE(pollOnce(poller), outcome);
    // refusedFrames is 1 only after a refused frame, and underWay must be false once an outcome
    // has been sent.
    QCOMPARE(poller.refusedFrames(), outcome == Outcome::Refused ? 1 : 0);
    QVERIFY(!poller.underWay());
    if (outcome == Outcome::Accepted) {
        QCOMPARE(int(reading.WireType), int(MeterModel::W3P3W2M));
        QVERIFY2(reading.V1 > 0, qPrintable(QString::number(reading.V1)));
        QVERIFY(reading.Hz > 0);
    } else {
        QCOMPARE(int(reading.WireType), 99);
        QCOMPARE(reading.V1, -1.0f);
    }
}

void LivePollerTest::aSecondPollWhileOneIsUnderWayQueuesNothing() {
    SimOnPty sim;
    MeterLink link(sim.portFor(1));
    QVERIFY(link.OpenPort(QStringLiteral(" 1")));
    LiveReading reading;
    LivePoller poller(link, reading);
    Outcomes outcomes(poller);
    QVERIFY(poller.PollLiveReading());
    QVERIFY(poller.underWay());
    // A second poll while the first is waiting is turned down and adds nothing to the link's
    // queue, which stays at one pending exchange.
    QVERIFY(!poller.PollLiveReading());
    QCOMPARE(link.pending(), 1);
    QTRY_COMPARE(outcomes.seen.size(), 1);
    // Waiting past the answer window shows that the turned-down poll never produces a late second
    // outcome.
    QTest::qWait(MeterLink::AnswerWindowMs + 100);
    QCOMPARE(outcomes.seen, QList<Outcome>{Outcome::Accepted});
    QVERIFY(poller.PollLiveReading()); // and the next one goes out
    QTRY_COMPARE(outcomes.seen.size(), 2);
}

void LivePollerTest::pollFollowsTheMetersPage() {
    SimOnPty sim;
    MeterLink link(sim.portFor(1));
    QVERIFY(link.OpenPort(QStringLiteral(" 1")));
    LiveReading reading;
    LivePoller poller(link, reading);

    sim.model().pressKeys(MeterModel::KeyEnergy, 0);
    QCOMPARE(pollOnce(poller), Outcome::Accepted);
    QVERIFY(reading.EnergyMode && !reading.ThdMode && !reading.HarmonicMode);
    QVERIFY2(reading.EnergyStartText.startsWith(QLatin1String("StartTime : 20")),
             qPrintable(reading.EnergyStartText));
    QVERIFY2(reading.EnergyStopText.startsWith(QLatin1String("StopTime : 20")),
             qPrintable(reading.EnergyStopText));

    sim.model().pressKeys(MeterModel::KeyEnergy, 0);
    sim.model().pressKeys(MeterModel::KeyMag, 0);
    SelectHarmonic(link, 5, 2);
    QCOMPARE(pollOnce(poller), Outcome::Accepted); // follows the selection on the line
    QVERIFY(reading.HarmonicMode && !reading.EnergyMode);
    QCOMPARE(int(reading.HarmonicOrder), 5);
    QCOMPARE(int(reading.HarmonicPhase), 2);
}

void LivePollerTest::pollQueuedBehindAnotherExchangeTakesOnlyItsOwnAnswer() {
    SimOnPty sim;
    MeterLink link(sim.portFor(1));
    QVERIFY(link.OpenPort(QStringLiteral(" 1")));
    LiveReading reading;
    reading.V1 = -1;
    LivePoller poller(link, reading);
    LinkWait::Outcome clock;
    // A clock read is queued first. Both exchanges must get their own answers: the poll decodes
    // its live frame and the clock gets its 7 bytes.
    link.Transact(Frames::ReadClock(), nullptr, clock.handler());
    QCOMPARE(pollOnce(poller), Outcome::Accepted);
    QVERIFY(reading.V1 > 0);
    QCOMPARE(clock.result().answer.size(), 7);
}

void LivePollerTest::pollOnALostPortDoesNotDecodeTheOldAnswerAgain() {
    SimOnPty sim;
    MeterLink link(sim.portFor(1));
    QVERIFY(link.OpenPort(QStringLiteral(" 1")));
    LiveReading reading;
    LivePoller poller(link, reading);
    QCOMPARE(pollOnce(poller), Outcome::Accepted);
    // 141 bytes is one live frame, the last answer kept in ReceiveBuffer.
    QCOMPARE(link.ReceiveBuffer.size(), 141);

    // The device goes away: the port closes and cannot be opened again.
    QVERIFY(link.OpenPort(QStringLiteral(" 2")) == false);
    QVERIFY(!link.isOpen());
    // The planted frame must not be decoded: the poller reports PortFailed, and V1 stays -1.
    link.ReceiveBuffer = sim.model().liveFrame();
    reading.V1 = -1;
    QCOMPARE(pollOnce(poller), Outcome::PortFailed);
    QCOMPARE(reading.V1, -1.0f);
    // Again after the second in which the link tries the device once more.
    QTest::qWait(MeterLink::ReopenIntervalMs + 50);
    reading.V1 = -1;
    // Even after the link has retried the device, the port stays failed and nothing is decoded.
    QCOMPARE(pollOnce(poller), Outcome::PortFailed);
    QCOMPARE(reading.V1, -1.0f);
}

QTEST_GUILESS_MAIN(LivePollerTest)
#include "tst_LivePoller.moc"
