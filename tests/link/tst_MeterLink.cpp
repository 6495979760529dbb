#include "LinkWait.h"
#include "MeterCommands.h"
#include "MeterLink.h"
#include "PluggableSim.h"
#include "QtSerialPortAdapter.h"
#include "SimOnPty.h"
#include "SystemPortFactory.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using Fault = MeterModel::Fault;
using LinkWait::Outcome;
using LinkWait::transact;

namespace {

// A real port with the time of every frame written on it.
class TimedPort : public SerialPort {
public:
    struct Write {
        QByteArray bytes;
        qint64 atMs;
    };
    TimedPort(std::unique_ptr<SerialPort> inner, QList<Write>& log)
        : inner_(std::move(inner)), log_(log) {
        clock_.start();
    }
    OpenResult open(int n, const QString& s, int h) override {
        ++opens;
        return inner_->open(n, s, h);
    }
    void close() override { inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    bool write(const QByteArray& bytes) override {
        log_.append({bytes, clock_.elapsed()});
        return inner_->write(bytes);
    }
    QByteArray readAll() override { return inner_->readAll(); }
    QString deviceName() const override { return inner_->deviceName(); }
    void setEvents(Events events) override { inner_->setEvents(std::move(events)); }
    int opens = 0;

private:
    std::unique_ptr<SerialPort> inner_;
    QList<Write>& log_;
    QElapsedTimer clock_;
};

// A port that tells of new bytes from inside its own read, as QSerialPort does when a read pulls
// more from the driver: the answer comes a few bytes a read.
class EagerPort : public SerialPort {
public:
    OpenResult open(int, const QString&, int) override {
        open_ = true;
        return OpenResult::Opened;
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    bool write(const QByteArray&) override {
        waiting = reply;
        QTimer::singleShot(10, [this] { events_.bytesArrived(); });
        return open_;
    }
    QByteArray readAll() override {
        if (!waiting.isEmpty() && events_.bytesArrived)
            events_.bytesArrived();
        const QByteArray chunk = waiting.left(4);
        waiting.remove(0, chunk.size());
        return chunk;
    }
    QString deviceName() const override { return QStringLiteral("eager"); }
    void setEvents(Events events) override { events_ = std::move(events); }
    QByteArray reply;
    QByteArray waiting;

private:
    bool open_ = false;
    Events events_;
};

// The link as the main window has it: the production port, "COM 1" standing for the simulator.
struct LinkOnSim {
    explicit LinkOnSim(bool pacing = false)
        : sim(pacing), link(std::make_unique<TimedPort>(sim.portFor(1), writes)) {}
    SimOnPty sim;
    QList<TimedPort::Write> writes;
    MeterLink link;
};

int recordSetBytes(const MeterModel& meter) {
    return MeterModel::RecordSetHeaderBytes + MeterModel::LoggedRecordBytes * meter.recordsPerSet();
}

LongExchange download(int set, qsizetype expected) {
    LongExchange d;
    d.frame = CommandFrame::make('F', 4, std::uint8_t(set), 2);
    d.expectedBytes = expected;
    d.stallMs = 400;
    return d;
}

} // namespace

class MeterLinkTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void liveExchangeBringsTheWholeFrameAtLineSpeed();
    void answersAsTheyArrive_data();
    void answersAsTheyArrive();
    void lateAnswerIsCutAndDrainingFirstDropsIt();
    void answerOfAKnownLengthEndsTheExchangeOnceIn_data();
    void answerOfAKnownLengthEndsTheExchangeOnceIn();
    void frameWithoutAnswerHoldsTheLineForItsSettleTime();
    void exchangesQueuedDuringAnotherFollowItWholeAndInOrder();
    void handlersRunFromTheEventLoopAndOnlyForTheLiving();
    void openPortOnAnOpenPortAppliesTheNewSettings();
    void aClosedPortIsOpenedAgainAtMostOnceASecond();
    void portHeldByAnotherIsToldApart();
    void longExchangeGathersToTheExpectedLengthWithProgress();
    void longExchangeStallsCancelsAndLeavesTheLineClean();
    void whatWaitsBehindALongExchangeIsToldAndCanBeTakenBack();
    void afterAStallTheLateBytesOfAPausedSetReachNoExchange();
    void longExchangeTakesBytesToldOfInsideItsOwnRead();
    void portThatFailsUnderWayIsClosedAndComesBackWithTheDevice();
    void meterCommandsOverTheLine();
    void intervalReadFailsOnAShortAnswer();
    void readTakesWhatWaitsBeforeTheEventLoopHasSeenIt();
};

void MeterLinkTest::initTestCase() {
    SimOnPty sim;
    if (!sim.isOpen())
        QSKIP("this system gives no pseudo-terminal");
}

void MeterLinkTest::liveExchangeBringsTheWholeFrameAtLineSpeed() {
    LinkOnSim t(/*pacing=*/true);
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    QElapsedTimer took;
    took.start();
    Outcome o;
    t.link.Transact(Frames::Live(), nullptr, o.handler());
    QVERIFY(!o.ended()); // nothing waits inside the call
    QVERIFY(o.wait());
    const qint64 ms = took.elapsed();

    QVERIFY(o.result().ok());
    const QByteArray& answer = o.result().answer;
    QCOMPARE(answer, t.link.ReceiveBuffer);
    QCOMPARE(answer.size(), 141);
    QCOMPARE(quint8(answer.at(0)), 0x45);
    QCOMPARE(quint8(answer.at(139)), 0x55);
    QCOMPARE(quint8(answer.at(140)), 0xAA);
    QCOMPARE(int(answer.at(1)), int(t.sim.model().wiring()));
    QVERIFY2(ms >= 200, qPrintable(QString::number(ms)));
}

void MeterLinkTest::answersAsTheyArrive_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("bytes");
    QTest::newRow("silent: empty, twice in a row") << Fault::Silent << 0;
    QTest::newRow("stray bytes after the answer are kept") << Fault::Noisy << 146;
    QTest::newRow("short") << Fault::Short << 140;
}

void MeterLinkTest::answersAsTheyArrive() {
    QFETCH(Fault, fault);
    QFETCH(int, bytes);
    LinkOnSim t;
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    t.sim.model().setFault(fault);
    t.link.ReceiveBuffer = QByteArrayLiteral("left over");
    for (int exchange = 0; exchange < 2; ++exchange) {
        const ExchangeResult r = transact(t.link, Frames::Live());
        QVERIFY(r.ok()); // the meter's silence is for the caller to judge
        QCOMPARE(r.answer.size(), bytes);
        QCOMPARE(t.link.ReceiveBuffer, r.answer);
    }
}

void MeterLinkTest::lateAnswerIsCutAndDrainingFirstDropsIt() {
    LinkOnSim t(/*pacing=*/true);
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    t.sim.model().setFault(Fault::Slow);
    QVERIFY(transact(t.link, Frames::Live()).answer.isEmpty()); // starts after the window
    QTest::qWait(500);                                          // ... and now waits in the port

    t.sim.model().setFault(Fault::Silent);
    const ExchangeResult drained = transact(t.link, Frames::Live(), /*drainFirst=*/true);
    QVERIFY2(drained.answer.isEmpty(), qPrintable(drained.answer.toHex(' ')));

    // Without draining first the late frame is taken as the next answer.
    t.sim.model().setFault(Fault::Slow);
    transact(t.link, Frames::Live());
    QTest::qWait(500);
    t.sim.model().setFault(Fault::Silent);
    QCOMPARE(transact(t.link, Frames::ReadClock()).answer.size(), 141);
}

void MeterLinkTest::answerOfAKnownLengthEndsTheExchangeOnceIn_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("early"); // ended before its window
    QTest::newRow("whole frame") << Fault::None << 141 << true;
    QTest::newRow("stray bytes after it are kept or left") << Fault::Noisy << -1 << true;
    QTest::newRow("short: waits out the window") << Fault::Short << 140 << false;
    QTest::newRow("silent: waits out the window") << Fault::Silent << 0 << false;
}

void MeterLinkTest::answerOfAKnownLengthEndsTheExchangeOnceIn() {
    QFETCH(Fault, fault);
    QFETCH(int, bytes);
    QFETCH(bool, early);
    LinkOnSim t;
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    t.sim.model().setFault(fault);
    // A window far longer than the unpaced simulator needs: ending early is plain to see.
    constexpr int WindowMs = 3000;
    Outcome o;
    QElapsedTimer took;
    took.start();
    t.link.Transact(Frames::Live(), nullptr, o.handler(),
                    TransactOptions{WindowMs, /*drainFirst=*/true, 141});
    QVERIFY(o.wait());
    const qint64 ms = took.elapsed();
    QVERIFY(o.result().ok());
    QCOMPARE(t.link.ReceiveBuffer, o.result().answer);
    if (bytes >= 0)
        QCOMPARE(o.result().answer.size(), bytes);
    else
        QVERIFY(o.result().answer.size() >= 141 && o.result().answer.size() <= 146);
    QVERIFY2(early ? ms < WindowMs / 2 : ms >= WindowMs, qPrintable(QString::number(ms)));

    // The tick's own exchange is as it was: the whole window, whatever came.
    t.sim.model().setFault(Fault::None);
    took.restart();
    QCOMPARE(transact(t.link, Frames::Live(), true).answer.size(), 141);
    QVERIFY(took.elapsed() >= MeterLink::AnswerWindowMs);
}

void MeterLinkTest::frameWithoutAnswerHoldsTheLineForItsSettleTime() {
    LinkOnSim t;
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    Outcome sent, read;
    t.link.SendFrame(Frames::SelectHarmonic(9, 1), nullptr, sent.handler(), 300);
    t.link.Transact(Frames::Live(), nullptr, read.handler(),
                    TransactOptions{MeterLink::AnswerWindowMs, true, 141});
    QVERIFY(read.wait());
    QVERIFY(sent.ended() && sent.result().ok());
    QCOMPARE(int(t.sim.model().harmonicOrder()), 9);
    QCOMPARE(t.writes.size(), 2);
    const qint64 gap = t.writes[1].atMs - t.writes[0].atMs;
    QVERIFY2(gap >= 300, qPrintable(QString::number(gap)));
}

void MeterLinkTest::exchangesQueuedDuringAnotherFollowItWholeAndInOrder() {
    LinkOnSim t(/*pacing=*/true);
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    MeterModel& meter = t.sim.model();
    meter.setClock(QDateTime(QDate(2016, 5, 24), QTime(15, 30, 52)));

    // Clicks that arrive while the live exchange waits for its answer.
    Outcome live, setInterval, key, harmonic, interval, clock;
    t.link.Transact(Frames::Live(), nullptr, live.handler());
    bool liveWasUnderWay = false;
    QTimer::singleShot(60, [&] {
        liveWasUnderWay = !live.ended() && t.link.pending() == 1;
        t.link.Transact(Frames::SetInterval(4), nullptr, setInterval.handler());
        t.link.SendFrame(Frames::Key(MeterModel::KeyMax, 0), nullptr, key.handler());
        t.link.Transact(Frames::SelectHarmonic(7, 1), nullptr, harmonic.handler());
        t.link.Transact(Frames::ReadInterval(), nullptr, interval.handler());
        t.link.Transact(Frames::ReadClock(), nullptr, clock.handler());
    });
    QVERIFY(clock.wait());
    QVERIFY(liveWasUnderWay);

    // On the wire: whole frames in click order, each after the answer window before it.
    const QList<QByteArray> expected{Frames::Live().toByteArray(),
                                     Frames::SetInterval(4).toByteArray(),
                                     Frames::Key(MeterModel::KeyMax, 0).toByteArray(),
                                     Frames::SelectHarmonic(7, 1).toByteArray(),
                                     Frames::ReadInterval().toByteArray(),
                                     Frames::ReadClock().toByteArray()};
    QList<QByteArray> wire;
    for (const auto& w : t.writes)
        wire.append(w.bytes);
    QCOMPARE(wire, expected);
    QVERIFY(t.writes[1].atMs - t.writes[0].atMs >= 200); // after the live answer window
    QVERIFY(t.writes[2].atMs - t.writes[1].atMs >= 200); // after the interval set's window
    QVERIFY(t.writes[3].atMs - t.writes[2].atMs < 200);  // the key has no answer to wait for
    QVERIFY(t.writes[5].atMs - t.writes[4].atMs >= 200);

    // Each answer is its own: nothing of one reached another.
    QCOMPARE(live.result().answer.size(), 141);
    QCOMPARE(quint8(live.result().answer.at(140)), 0xAA);
    QVERIFY(setInterval.result().ok());
    QVERIFY(setInterval.result().answer.isEmpty()); // the meter does not answer a set
    QCOMPARE(interval.result().answer.toHex(), QByteArray("4404"));
    QVERIFY(key.result().ok());
    QVERIFY(key.result().answer.isEmpty());
    QCOMPARE(clock.result().answer.size(), 7);
    QVERIFY(clock.result().answer.toHex().startsWith("4316052415"));
    QCOMPARE(int(meter.intervalIndex()), 4);
    QVERIFY(meter.maxHold());
    QCOMPARE(int(meter.harmonicOrder()), 7);
    QCOMPARE(int(meter.harmonicPhase()), 1);
    QVERIFY(t.link.idle());
}

void MeterLinkTest::handlersRunFromTheEventLoopAndOnlyForTheLiving() {
    LinkOnSim t;
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    auto* window = new QObject;
    bool heard = false;
    t.link.SendFrame(Frames::Key(MeterModel::KeyHold, 0), window,
                     [&](const ExchangeResult&) { heard = true; });
    delete window; // the window that asked closes before the key went out
    Outcome after;
    t.link.Transact(Frames::ReadInterval(), nullptr, after.handler());
    QVERIFY(after.wait());
    QVERIFY(!heard);
    QVERIFY(t.sim.model().hold()); // the key still reached the meter
    QCOMPARE(t.writes.first().bytes, Frames::Key(MeterModel::KeyHold, 0).toByteArray());

    // A port that is gone ends the exchange at once, but still not inside the call.
    MeterLink gone(SystemPortFactory([](const QString&) { return QString(); },
                                     [] { return QList<SystemPortFactory::SystemDevice>(); })
                       .create());
    QVERIFY(!gone.OpenPort(QStringLiteral(" 1")));
    gone.ReceiveBuffer = QByteArrayLiteral("kept");
    Outcome failed;
    gone.Transact(Frames::Live(), nullptr, failed.handler());
    QVERIFY(!failed.ended());
    QVERIFY(failed.wait());
    QCOMPARE(failed.result().end, ExchangeEnd::NoPort);
    QCOMPARE(gone.ReceiveBuffer, QByteArrayLiteral("kept"));
}

void MeterLinkTest::openPortOnAnOpenPortAppliesTheNewSettings() {
    LinkOnSim t;
    // Our own descriptor on the device, to look at the line settings the port leaves there.
    const int fd = ::open(qPrintable(t.sim.path()), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    const auto settings = [fd] {
        termios tio{};
        ::tcgetattr(fd, &tio);
        return tio;
    };

    QVERIFY(t.link.OpenPort(QStringLiteral(" 1"), QStringLiteral("19200,n,8,1"), 0));
    termios tio = settings();
    QCOMPARE(cfgetospeed(&tio), speed_t(B19200));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));

    // A pseudo-terminal keeps 8 data bits and no parity whatever it is told; speed and stop bits
    // show that the port was set up anew.
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1"), QStringLiteral("9600,n,8,2"), 0));
    QVERIFY(t.link.isOpen());
    tio = settings();
    QCOMPARE(cfgetospeed(&tio), speed_t(B9600));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8 | CSTOPB));
    ::close(fd);

    // Reopened on the meter's settings, the line works as before.
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    QCOMPARE(transact(t.link, Frames::Live()).answer.size(), 141);

    // Not while an exchange is under way: its answer would be cut off.
    Outcome o;
    t.link.Transact(Frames::Live(), nullptr, o.handler());
    QTRY_COMPARE(t.link.pending(), 1);
    QTest::qWait(20);
    QVERIFY(!t.link.OpenPort(QStringLiteral(" 1")));
    QVERIFY(o.wait());
    QCOMPARE(o.result().answer.size(), 141);
}

void MeterLinkTest::aClosedPortIsOpenedAgainAtMostOnceASecond() {
    LinkOnSim t;
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    t.link.port().close();
    QVERIFY(!t.link.isOpen());

    // A port closed under the link is opened again by the next exchange, which goes out.
    Outcome key;
    SendKey(t.link, MeterModel::KeyMax, 0, nullptr, [&](bool ok) {
        key.handler()({ok ? ExchangeEnd::Done : ExchangeEnd::NoPort, {}});
    });
    QVERIFY(key.wait());
    QVERIFY(key.result().ok());
    QVERIFY(t.link.isOpen());
    QTRY_VERIFY_WITH_TIMEOUT(t.sim.model().maxHold(), 2000);

    // A device that cannot be opened is tried once, then not again within the second.
    MeterLink gone(std::make_unique<TimedPort>(
        SystemPortFactory([](const QString&) { return QStringLiteral("/nonexistent/tty"); },
                          [] { return QList<SystemPortFactory::SystemDevice>(); })
            .create(),
        t.writes));
    auto* port = static_cast<TimedPort*>(&gone.port());
    QVERIFY(!gone.OpenPort(QStringLiteral(" 1")));
    QCOMPARE(port->opens, 1);
    QElapsedTimer since;
    since.start();
    int ended = 0;
    while (since.elapsed() < 900) {
        const ExchangeResult r = transact(gone, Frames::Live());
        QCOMPARE(r.end, ExchangeEnd::NoPort);
        ++ended;
    }
    QVERIFY(ended > 10);
    QCOMPARE(port->opens, 1);
    QTest::qWait(200);
    QCOMPARE(transact(gone, Frames::Live()).end, ExchangeEnd::NoPort);
    QCOMPARE(port->opens, 2);
}

void MeterLinkTest::portHeldByAnotherIsToldApart() {
    SimOnPty sim;
    auto first = sim.portFor(1);
    auto second = sim.portFor(1);
    const QString settings = QString::fromLatin1(MeterLink::LineSettings);
    QCOMPARE(first->open(1, settings, 0), SerialPort::OpenResult::Opened);
    QCOMPARE(second->open(1, settings, 0), SerialPort::OpenResult::HeldByOther);
    QCOMPARE(second->open(2, settings, 0), SerialPort::OpenResult::Failed);
    QCOMPARE(first->open(1, QStringLiteral("19200,q,8,1"), 0), SerialPort::OpenResult::Failed);
    first->close();
    QCOMPARE(second->open(1, settings, 0), SerialPort::OpenResult::Opened);
}

void MeterLinkTest::longExchangeGathersToTheExpectedLengthWithProgress() {
    LinkOnSim t(/*pacing=*/true);
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    MeterModel& meter = t.sim.model();
    const int expected = recordSetBytes(meter);
    QCOMPARE(expected, 1025);

    QList<qsizetype> progress;
    LongExchange d = download(2, expected);
    d.progress = [&](qsizetype received, qsizetype of) {
        QCOMPARE(of, qsizetype(expected));
        progress.append(received);
    };
    Outcome set, behind;
    t.link.Gather(d, nullptr, set.handler());
    // Queued while the download runs: it waits for the last byte.
    QTimer::singleShot(300, [&] { t.link.Transact(Frames::Live(), nullptr, behind.handler()); });
    QVERIFY(behind.wait());

    QVERIFY(set.result().ok());
    QCOMPARE(set.result().answer, meter.recordSetText(2));
    QVERIFY2(progress.size() > 3, qPrintable(QString::number(progress.size())));
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    QCOMPARE(progress.last(), qsizetype(expected));
    QCOMPARE(behind.result().answer.size(), 141);
    QCOMPARE(t.writes.size(), 2);
    QCOMPARE(t.writes[0].bytes.toHex(), QByteArray("4604020200000000"));
}

void MeterLinkTest::whatWaitsBehindALongExchangeIsToldAndCanBeTakenBack() {
    LinkOnSim t;
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    QSignalSpy changed(&t.link, &MeterLink::queueChanged);
    Outcome live, set, key;
    const auto first = t.link.Transact(Frames::Live(), nullptr, live.handler());
    const auto gather =
        t.link.Gather(download(1, recordSetBytes(t.sim.model())), nullptr, set.handler());
    const auto behind =
        t.link.SendFrame(Frames::Key(MeterModel::KeyHold, 0), nullptr, key.handler());
    QCOMPARE(changed.size(), 3);
    // Queued before the download, it goes first; behind it, it waits for its end.
    QVERIFY(!t.link.waitsForLongExchange(first));
    QVERIFY(!t.link.waitsForLongExchange(gather));
    QVERIFY(t.link.waitsForLongExchange(behind));
    QVERIFY(live.wait());
    QVERIFY(t.link.waitsForLongExchange(behind));
    QTRY_VERIFY(!t.link.isQueued(gather));
    // Taken back, it never goes out; the download goes on.
    t.link.Cancel(behind);
    QVERIFY(!t.link.isQueued(behind));
    QVERIFY(!t.link.waitsForLongExchange(behind));
    QVERIFY(key.wait());
    QCOMPARE(key.result().end, ExchangeEnd::Cancelled);
    QVERIFY(set.wait());
    QVERIFY(set.result().ok());
    QTest::qWait(100);
    QCOMPARE(t.writes.size(), 2);
    QCOMPARE(t.writes[1].bytes, download(1, 0).frame.toByteArray());
}

void MeterLinkTest::longExchangeStallsCancelsAndLeavesTheLineClean() {
    LinkOnSim t(/*pacing=*/true);
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    MeterModel& meter = t.sim.model();
    const int expected = recordSetBytes(meter);

    // The meter stops in the middle of the set.
    meter.setFault(Fault::Stall, 300);
    Outcome stalled;
    QElapsedTimer took;
    took.start();
    t.link.Gather(download(1, expected), nullptr, stalled.handler());
    QVERIFY(stalled.wait());
    QCOMPARE(stalled.result().end, ExchangeEnd::Stalled);
    QCOMPARE(stalled.result().answer, meter.recordSetText(1).left(300));
    QVERIFY(took.elapsed() < 2000);
    meter.setFault(Fault::None);
    QCOMPARE(transact(t.link, Frames::Live()).answer.size(), 141);

    // Cancelled after the first bytes: the rest the meter still sends never reaches the next
    // exchange.
    MeterLink::ExchangeId id = 0;
    LongExchange d = download(1, expected);
    d.progress = [&](qsizetype, qsizetype) { t.link.Cancel(id); };
    Outcome cancelled, next, dropped;
    id = t.link.Gather(d, nullptr, cancelled.handler());
    t.link.Transact(Frames::Live(), nullptr, next.handler());
    const auto droppedId = t.link.Transact(Frames::ReadClock(), nullptr, dropped.handler());
    t.link.Cancel(droppedId); // still queued: dropped
    QVERIFY(next.wait());
    QCOMPARE(cancelled.result().end, ExchangeEnd::Cancelled);
    QVERIFY(cancelled.result().answer.size() < expected);
    QCOMPARE(dropped.result().end, ExchangeEnd::Cancelled);
    QCOMPARE(next.result().answer.size(), 141);
    QCOMPARE(quint8(next.result().answer.at(0)), 0x45);
    QVERIFY(!t.writes.last().bytes.startsWith('C'));
}

void MeterLinkTest::afterAStallTheLateBytesOfAPausedSetReachNoExchange() {
    LinkOnSim t;
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    MeterModel& meter = t.sim.model();
    const int expected = recordSetBytes(meter);
    // Silent past the stall time, then the rest of the set: within the quiet time after a stall.
    meter.setPause(300, 1000);
    Outcome stalled, next;
    t.link.Gather(download(1, expected), nullptr, stalled.handler());
    QElapsedTimer sinceStall;
    t.link.Transact(Frames::Live(), nullptr, next.handler());
    QVERIFY(stalled.wait());
    sinceStall.start();
    QCOMPARE(stalled.result().end, ExchangeEnd::Stalled);
    QCOMPARE(stalled.result().answer, meter.recordSetText(1).left(300));
    QVERIFY(!t.link.idle());
    QVERIFY(next.wait(6000));
    // The live request went out only once the rest of the set had come and the line had been
    // quiet for the quiet time since; its answer is the live frame alone.
    QCOMPARE(next.result().answer.size(), 141);
    QCOMPARE(quint8(next.result().answer.at(0)), 0x45);
    QVERIFY2(sinceStall.elapsed() >= MeterLink::QuietAfterStallMs,
             qPrintable(QString::number(sinceStall.elapsed())));
    QVERIFY(LinkWait::idle(t.link));
}

void MeterLinkTest::longExchangeTakesBytesToldOfInsideItsOwnRead() {
    auto eager = std::make_unique<EagerPort>();
    EagerPort* port = eager.get();
    MeterLink link(std::move(eager));
    QVERIFY(link.OpenPort(QStringLiteral(" 1")));
    LongExchange d = download(1, 10);
    d.settleMs = 0;
    QList<qsizetype> progress;
    d.progress = [&](qsizetype received, qsizetype) { progress.append(received); };
    port->reply = QByteArrayLiteral("0123456789AB");
    Outcome o;
    QElapsedTimer took;
    took.start();
    link.Gather(d, nullptr, o.handler());
    QVERIFY(o.wait(2000));
    // Every byte is taken as soon as it is told of, not when the line looks stalled.
    QVERIFY2(took.elapsed() < d.stallMs, qPrintable(QString::number(took.elapsed())));
    QVERIFY(o.result().ok());
    QCOMPARE(o.result().answer, QByteArrayLiteral("0123456789AB"));
    QCOMPARE(progress, (QList<qsizetype>{4, 8, 12}));
}

void MeterLinkTest::portThatFailsUnderWayIsClosedAndComesBackWithTheDevice() {
    PluggableSim sim(/*pacing=*/true);
    MeterLink link(sim.portFor(1));
    QVERIFY(link.OpenPort(QStringLiteral(" 1")));
    QCOMPARE(transact(link, Frames::Live()).answer.size(), 141);

    // Pulled out in the middle of a download, with more exchanges queued behind it.
    Outcome set, live, key;
    LongExchange d = download(1, recordSetBytes(sim.model()));
    d.stallMs = 5000;
    d.progress = [&](qsizetype, qsizetype) {
        if (sim.pluggedIn())
            sim.unplug();
    };
    link.Gather(d, nullptr, set.handler());
    link.Transact(Frames::Live(), nullptr, live.handler());
    SendKey(link, MeterModel::KeyHold, 0, nullptr, [&](bool ok) {
        key.handler()({ok ? ExchangeEnd::Done : ExchangeEnd::PortFailed, {}});
    });
    QVERIFY(key.wait(3000)); // long before the stall time
    QCOMPARE(set.result().end, ExchangeEnd::PortFailed);
    QVERIFY(!set.result().answer.isEmpty());
    QCOMPARE(live.result().end, ExchangeEnd::PortFailed);
    QVERIFY(!key.result().ok());
    QVERIFY(!link.isOpen());
    QVERIFY(link.idle());

    // Gone: exchanges fail at once; back: the next try opens the same path again.
    QCOMPARE(transact(link, Frames::Live()).end, ExchangeEnd::NoPort);
    QVERIFY(sim.plugIn());
    QElapsedTimer back;
    back.start();
    ExchangeResult r;
    while (back.elapsed() < 3000 && !(r = transact(link, Frames::Live())).ok())
        QTest::qWait(50);
    QVERIFY2(back.elapsed() < 1500, qPrintable(QString::number(back.elapsed())));
    QCOMPARE(r.answer.size(), 141);
    QVERIFY(link.isOpen());
}

void MeterLinkTest::meterCommandsOverTheLine() {
    LinkOnSim t(/*pacing=*/true);
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    MeterModel& meter = t.sim.model();
    meter.setClock(QDateTime(QDate(2016, 5, 24), QTime(15, 30, 52)));

    Outcome read;
    ReadMeterClock(t.link, nullptr, [&](bool ok, const QByteArray& answer) {
        read.handler()({ok ? ExchangeEnd::Done : ExchangeEnd::NoPort, answer});
    });
    QVERIFY(read.wait());
    MeterClock clock;
    DecodeClockAnswer(read.result().answer, clock);
    QCOMPARE(int(clock.ClockYear), 16);
    QCOMPARE(int(clock.ClockMonth), 5);
    QCOMPARE(int(clock.ClockDay), 24);
    QCOMPARE(int(clock.ClockHour), 15);
    QCOMPARE(int(clock.ClockMinute), 30);
    QVERIFY(clock.ClockSecond >= 52 && clock.ClockSecond <= 54);

    MeterClock bcd;
    bcd.ClockYear = 0x19;
    bcd.ClockMonth = 0x12;
    bcd.ClockDay = 0x31;
    bcd.ClockHour = 0x23;
    bcd.ClockMinute = 0x59;
    bcd.ClockSecond = 0x00;
    SetMeterClock(t.link, bcd);
    SetMeterInterval(t.link, 3);
    SelectHarmonic(t.link, 5, 2);
    std::optional<std::int16_t> index;
    bool intervalRead = false;
    ReadMeterInterval(t.link, nullptr, [&](std::optional<std::int16_t> i) {
        index = i;
        intervalRead = true;
    });
    QTRY_VERIFY(intervalRead);
    QCOMPARE(meter.clock().date(), QDate(2019, 12, 31));
    QVERIFY(index.has_value());
    QCOMPARE(int(*index), 3);
    QCOMPARE(int(meter.harmonicOrder()), 5);
    QCOMPARE(int(meter.harmonicPhase()), 2);
}

void MeterLinkTest::intervalReadFailsOnAShortAnswer() {
    LinkOnSim t;
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    for (Fault fault : {Fault::Short, Fault::Silent}) {
        t.sim.model().setFault(fault);
        bool read = false;
        std::optional<std::int16_t> index = 2;
        ReadMeterInterval(t.link, nullptr, [&](std::optional<std::int16_t> i) {
            index = i;
            read = true;
        });
        QTRY_VERIFY(read);
        QVERIFY(!index.has_value());
    }
}

void MeterLinkTest::readTakesWhatWaitsBeforeTheEventLoopHasSeenIt() {
    // A bare pseudo-terminal whose other end this test writes itself, so no event is pumped
    // between the bytes arriving and the read.
    int master = -1;
    int slave = -1;
    char name[128] = {};
    QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
    const QString device = QString::fromLocal8Bit(name);
    SystemPortFactory factory([device](const QString&) { return device; },
                              [] { return QList<SystemPortFactory::SystemDevice>(); });
    auto port = factory.create();
    QCOMPARE(port->open(1, QString::fromLatin1(MeterLink::LineSettings), 0),
             SerialPort::OpenResult::Opened);

    const QByteArray answer = QByteArray::fromHex("44030000ff");
    QCOMPARE(::write(master, answer.constData(), size_t(answer.size())), ssize_t(answer.size()));
    ::tcdrain(master);
    QTest::qSleep(50); // sleeps without serving events
    QCOMPARE(port->readAll().toHex(' '), answer.toHex(' '));
    QVERIFY(port->readAll().isEmpty());

    port->close();
    ::close(slave);
    ::close(master);
}

QTEST_GUILESS_MAIN(MeterLinkTest)
#include "tst_MeterLink.moc"
