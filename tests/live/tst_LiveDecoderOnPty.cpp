/*
 * Runs the live poll end to end over a pseudo-terminal, with SimOnPty playing the meter and a
 * MeterLink opened on its port. The poll helper issues one PollLiveReading and spins the event
 * loop until the callback reports. Each test sets up the simulator's model, polls, and checks what
 * reached the LiveReading. The callback's bool is true for a full-length answer, marked or not,
 * and false when the answer is missing or short. Decoding is separate: only a properly marked
 * frame changes the reading.
 */
#include "LinkWait.h"
#include "LiveDecoder.h"
#include "MeterCommands.h"
#include "MeterLink.h"
#include "SimOnPty.h"

#include <QTest>
#include <QTimer>

using Fault = MeterModel::Fault;

namespace {
// Polls once and waits for the outcome.
bool poll(MeterLink& link, LiveReading& reading) {
    // Stays empty until the callback fires. qWaitFor spins events for up to 5000 ms, and a poll
    // that gets no callback in that time counts as false.
    std::optional<bool> outcome;
    QObject context;
    PollLiveReading(link, reading, &context, [&](bool ok) { outcome = ok; });
    if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 5000))
        return false;
    return *outcome;
}
} // namespace

Q_DECLARE_METATYPE(MeterModel::Fault)

class LiveDecoderOnPtyTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pollFailsOnlyOnAMissingOrShortAnswer_data();
    void pollFailsOnlyOnAMissingOrShortAnswer();
    void pollFollowsTheMetersPage();
    void pollQueuedBehindAnotherExchangeTakesOnlyItsOwnAnswer();
    void pollOnALostPortDoesNotDecodeTheOldAnswerAgain();
};

// Skips every test in the class when the system cannot provide a pseudo-terminal.
void LiveDecoderOnPtyTest::initTestCase() {
    SimOnPty sim;
    if (!sim.isOpen())
        QSKIP("this system gives no pseudo-terminal");
}

void LiveDecoderOnPtyTest::pollFailsOnlyOnAMissingOrShortAnswer_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("tickGoesOn");
    QTest::addColumn<bool>("decoded");
    QTest::newRow("meter answers") << Fault::None << true << true;
    QTest::newRow("stray bytes after the frame") << Fault::Noisy << true << true;
    // A full-length frame with wrong marks is not decoded, but it still counts as an answer, so
    // the poll reports true.
    QTest::newRow("unmarked frame is ignored") << Fault::Unmarked << true << false;
    // Short, silent and late answers all make the poll report false and leave the reading alone.
    QTest::newRow("140 bytes") << Fault::Short << false << false;
    QTest::newRow("silent") << Fault::Silent << false << false;
    QTest::newRow("answer after the window") << Fault::Slow << false << false;
}

void LiveDecoderOnPtyTest::pollFailsOnlyOnAMissingOrShortAnswer() {
    QFETCH(Fault, fault);
    QFETCH(bool, tickGoesOn);
    QFETCH(bool, decoded);
    SimOnPty sim(/*pacing=*/true);
    MeterLink link(sim.portFor(1));
    QVERIFY(link.OpenPort(QStringLiteral(" 1")));
    sim.model().setWiring(MeterModel::W3P3W2M);
    sim.model().setFault(fault);

    LiveReading reading;
    // A test frame never decodes to these values, so rows that decode nothing can show the reading
    // untouched.
    reading.WireType = 99;
    reading.V1 = -1;
    QCOMPARE(poll(link, reading), tickGoesOn);
    if (decoded) {
        // The decoded wire type must equal the model's wiring value, set just before the poll.
        QCOMPARE(int(reading.WireType), int(MeterModel::W3P3W2M));
        QVERIFY2(reading.V1 > 0, qPrintable(QString::number(reading.V1)));
        QVERIFY(reading.Hz > 0);
    } else {
        QCOMPARE(int(reading.WireType), 99);
        QCOMPARE(reading.V1, -1.0f);
    }
}

void LiveDecoderOnPtyTest::pollFollowsTheMetersPage() {
    SimOnPty sim;
    MeterLink link(sim.portFor(1));
    QVERIFY(link.OpenPort(QStringLiteral(" 1")));
    LiveReading reading;

    sim.model().pressKeys(MeterModel::KeyEnergy, 0);
    QVERIFY(poll(link, reading));
    QVERIFY(reading.EnergyMode && !reading.ThdMode && !reading.HarmonicMode);
    QVERIFY2(reading.EnergyStartText.startsWith(QLatin1String("StartTime : 20")),
             qPrintable(reading.EnergyStartText));
    QVERIFY2(reading.EnergyStopText.startsWith(QLatin1String("StopTime : 20")),
             qPrintable(reading.EnergyStopText));

    // After the energy page is left and SelectHarmonic(link, 5, 2) is sent, the next poll must
    // report the harmonic page with order 5 and phase 2.
    sim.model().pressKeys(MeterModel::KeyEnergy, 0);
    sim.model().pressKeys(MeterModel::KeyMag, 0);
    SelectHarmonic(link, 5, 2);
    QVERIFY(poll(link, reading)); // follows the selection on the line
    QVERIFY(reading.HarmonicMode && !reading.EnergyMode);
    QCOMPARE(int(reading.HarmonicOrder), 5);
    QCOMPARE(int(reading.HarmonicPhase), 2);
}

void LiveDecoderOnPtyTest::pollQueuedBehindAnotherExchangeTakesOnlyItsOwnAnswer() {
    SimOnPty sim;
    MeterLink link(sim.portFor(1));
    QVERIFY(link.OpenPort(QStringLiteral(" 1")));
    LiveReading reading;
    reading.V1 = -1;
    LinkWait::Outcome clock;
    // A clock read is queued first, and the poll waits behind it. Each handler must get only its
    // own answer: 7 bytes for the clock and a full live frame for the poll.
    link.Transact(Frames::ReadClock(), nullptr, clock.handler());
    QVERIFY(poll(link, reading));
    QVERIFY(reading.V1 > 0);
    QCOMPARE(clock.result().answer.size(), 7);
}

void LiveDecoderOnPtyTest::pollOnALostPortDoesNotDecodeTheOldAnswerAgain() {
    SimOnPty sim;
    MeterLink link(sim.portFor(1));
    QVERIFY(link.OpenPort(QStringLiteral(" 1")));
    LiveReading reading;
    QVERIFY(poll(link, reading));
    // After the exchange, ReceiveBuffer still holds the last live answer.
    QCOMPARE(link.ReceiveBuffer.size(), LiveFrameBytes);

    // The device goes away: the port closes and cannot be opened again.
    QVERIFY(link.OpenPort(QStringLiteral(" 2")) == false);
    QVERIFY(!link.isOpen());
    // A fresh live frame is planted in the buffer. A poll on the closed port must fail rather than
    // decode it, and V1 must stay -1.
    link.ReceiveBuffer = sim.model().liveFrame();
    reading.V1 = -1;
    QVERIFY(!poll(link, reading));
    QCOMPARE(reading.V1, -1.0f);
    // Again after the second in which the link tries the device once more.
    QTest::qWait(MeterLink::ReopenIntervalMs + 50);
    reading.V1 = -1;
    QVERIFY(!poll(link, reading));
    QCOMPARE(reading.V1, -1.0f);
}

QTEST_GUILESS_MAIN(LiveDecoderOnPtyTest)
#include "tst_LiveDecoderOnPty.moc"
