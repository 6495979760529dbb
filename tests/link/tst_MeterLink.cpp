#include "MeterCommands.h"
#include "MeterLink.h"
#include "QtSerialPortAdapter.h"
#include "SimOnPty.h"
#include "SystemPortFactory.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using Fault = MeterModel::Fault;

namespace {

// The link as the main window has it: the production port, "COM 1" standing for the simulator.
struct LinkOnSim {
    explicit LinkOnSim(bool pacing = false) : sim(pacing), link(sim.portFor(1)) {}
    SimOnPty sim;
    MeterLink link;
};

// Bytes stuck in the port's queue show up in the next answer; wait until the line is quiet.
void letLateBytesArrive(int ms) {
    MeterLink::DelaySeconds(ms / 1000.0);
}

} // namespace

class MeterLinkTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void liveExchangeBringsTheWholeFrameAtLineSpeed();
    void silentMeterLeavesTheBufferEmpty();
    void strayBytesAfterTheAnswerAreKept();
    void lateAnswerIsCutAndReadInputDrainsIt();
    void openPortOnAnOpenPortAppliesTheNewSettings();
    void sendFrameReopensAClosedPort();
    void portThatCannotOpenFailsQuietly();
    void portHeldByAnotherIsToldApart();
    void meterOperationsInsideAWaitAreRefused();
    void nestedRefusalDoesNotOutliveTheExchange();
    void delayLastsAtLeastTheRequestedTime_data();
    void delayLastsAtLeastTheRequestedTime();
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
    QVERIFY(t.link.Transact(Frames::Live()));
    const qint64 ms = took.elapsed();

    const QByteArray& answer = t.link.ReceiveBuffer;
    QCOMPARE(answer.size(), 141);
    QCOMPARE(quint8(answer.at(0)), 0x45);
    QCOMPARE(quint8(answer.at(139)), 0x55);
    QCOMPARE(quint8(answer.at(140)), 0xAA);
    QCOMPARE(int(answer.at(1)), int(t.sim.model().wiring()));
    QVERIFY2(ms >= 200, qPrintable(QString::number(ms)));
}

void MeterLinkTest::silentMeterLeavesTheBufferEmpty() {
    LinkOnSim t;
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    t.sim.model().setFault(Fault::Silent);
    t.link.ReceiveBuffer = QByteArrayLiteral("left over");
    for (int exchange = 0; exchange < 2; ++exchange) {
        QVERIFY(t.link.Transact(Frames::Live()));
        QVERIFY2(t.link.ReceiveBuffer.isEmpty(), qPrintable(t.link.ReceiveBuffer.toHex(' ')));
    }
}

void MeterLinkTest::strayBytesAfterTheAnswerAreKept() {
    LinkOnSim t;
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    t.sim.model().setFault(Fault::Noisy);
    QVERIFY(t.link.Transact(Frames::Live()));
    QCOMPARE(t.link.ReceiveBuffer.size(), 146);
    QCOMPARE(quint8(t.link.ReceiveBuffer.at(140)), 0xAA);
}

void MeterLinkTest::lateAnswerIsCutAndReadInputDrainsIt() {
    LinkOnSim t(/*pacing=*/true);
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    t.sim.model().setFault(Fault::Slow);
    QVERIFY(t.link.Transact(Frames::Live()));
    QVERIFY(t.link.ReceiveBuffer.isEmpty()); // the answer starts after the window
    letLateBytesArrive(500);                 // ... and now waits in the port's queue

    t.sim.model().setFault(Fault::Silent);
    t.link.ReceiveBuffer = QByteArrayLiteral("old");
    t.link.ReadInput();
    QVERIFY(t.link.ReceiveBuffer.isEmpty());
    // Nothing of the late frame is left for the next exchange.
    QVERIFY(t.link.Transact(Frames::Live()));
    QVERIFY2(t.link.ReceiveBuffer.isEmpty(), qPrintable(t.link.ReceiveBuffer.toHex(' ')));

    // Without ReadInput the late frame would have been taken as the next answer.
    t.sim.model().setFault(Fault::Slow);
    QVERIFY(t.link.Transact(Frames::Live()));
    letLateBytesArrive(500);
    t.link.ReadAnswer();
    QCOMPARE(t.link.ReceiveBuffer.size(), 141);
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
    QVERIFY(t.link.Transact(Frames::Live()));
    QCOMPARE(t.link.ReceiveBuffer.size(), 141);
}

void MeterLinkTest::sendFrameReopensAClosedPort() {
    LinkOnSim t;
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    t.link.port().close();
    QVERIFY(!t.link.isOpen());

    QVERIFY(!t.sim.model().maxHold());
    SendKey(t.link, MeterModel::KeyMax, 0);
    QVERIFY(t.link.isOpen());
    QTRY_VERIFY_WITH_TIMEOUT(t.sim.model().maxHold(), 2000);
}

void MeterLinkTest::portThatCannotOpenFailsQuietly() {
    // COM 1 names a device that does not exist; COM 2 names nothing at all.
    auto factory = SystemPortFactory(
        [](const QString& name) {
            return name == QLatin1String("TARNWELL_COM1") ? QStringLiteral("/nonexistent/tty")
                                                          : QString();
        },
        [] { return QList<SystemPortFactory::SystemDevice>(); });
    for (const char* com : {" 1", " 2", "", "COM"}) {
        MeterLink link(factory.create());
        QVERIFY2(!link.OpenPort(QString::fromLatin1(com)), com);
        link.ReceiveBuffer = QByteArrayLiteral("kept");
        link.SendFrame(Frames::Key(MeterModel::KeyHold, 0));
        QVERIFY(!link.isOpen());
        link.ReadAnswer();
        link.ReadInput();
        QVERIFY(link.Transact(Frames::Live()));
        // Reads on a port that is not open keep the last buffer.
        QCOMPARE(link.ReceiveBuffer, QByteArrayLiteral("kept"));
    }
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

void MeterLinkTest::meterOperationsInsideAWaitAreRefused() {
    LinkOnSim t;
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    MeterModel& meter = t.sim.model();
    QCOMPARE(int(meter.intervalIndex()), 0);

    // A click or a timer handled while the live exchange waits tries every meter operation.
    bool fired = false;
    bool nestedTransact = true;
    bool nestedOpen = true;
    QByteArray bufferSeenInside;
    QTimer::singleShot(50, [&] {
        fired = true;
        nestedTransact = t.link.Transact(Frames::SetInterval(4));
        t.link.SendFrame(Frames::Key(MeterModel::KeyMax, 0));
        SelectHarmonic(t.link, 7, 1);
        t.link.ReadInput();
        t.link.ReadAnswer();
        nestedOpen = t.link.OpenPort(QStringLiteral(" 1"));
        bufferSeenInside = t.link.ReceiveBuffer;
    });
    QVERIFY(t.link.Transact(Frames::Live()));

    QVERIFY(fired);
    QVERIFY(!nestedTransact);
    QVERIFY(!nestedOpen);
    QVERIFY(bufferSeenInside.isEmpty());
    // The outer exchange got its whole answer, and the port stayed open under it.
    QCOMPARE(t.link.ReceiveBuffer.size(), 141);
    QCOMPARE(quint8(t.link.ReceiveBuffer.at(0)), 0x45);
    QVERIFY(t.link.isOpen());
    // None of the nested frames reached the meter.
    letLateBytesArrive(100);
    QCOMPARE(int(meter.intervalIndex()), 0);
    QVERIFY(!meter.maxHold());
    QCOMPARE(int(meter.harmonicOrder()), 1);
    // And nothing of theirs waits on the line for the next exchange.
    t.link.ReadAnswer();
    QVERIFY2(t.link.ReceiveBuffer.isEmpty(), qPrintable(t.link.ReceiveBuffer.toHex(' ')));
}

void MeterLinkTest::nestedRefusalDoesNotOutliveTheExchange() {
    LinkOnSim t;
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    QTimer::singleShot(20, [&] { t.link.Transact(Frames::SetInterval(4)); });
    QVERIFY(t.link.Transact(Frames::Live()));
    QVERIFY(!t.link.busy());

    // Once the outer exchange is done, the same command goes through.
    SetMeterInterval(t.link, 4);
    QTRY_COMPARE_WITH_TIMEOUT(int(t.sim.model().intervalIndex()), 4, 2000);

    // A download holds the line the same way; inside it only its own reads and writes go.
    {
        MeterLink::Exclusive download(t.link);
        QVERIFY(download.acquired());
        QVERIFY(!t.link.Transact(Frames::SetInterval(1)));
        QVERIFY(!MeterLink::Exclusive(t.link).acquired());
        t.link.sendWithin(Frames::ReadInterval());
        letLateBytesArrive(200);
        QCOMPARE(t.link.takeWaiting().toHex(), QByteArray("4404"));
    }
    QVERIFY(!t.link.busy());
    QCOMPARE(int(t.sim.model().intervalIndex()), 4);
}

void MeterLinkTest::delayLastsAtLeastTheRequestedTime_data() {
    QTest::addColumn<double>("seconds");
    QTest::newRow("none") << 0.0;
    QTest::newRow("negative") << -1.0;
    QTest::newRow("a little") << 0.013;
    QTest::newRow("answer window") << 0.2;
    QTest::newRow("half a second") << 0.5;
}

void MeterLinkTest::delayLastsAtLeastTheRequestedTime() {
    QFETCH(double, seconds);
    // A timer that is already due runs inside even the shortest wait: events are always pumped.
    bool pumped = false;
    QTimer::singleShot(0, [&] { pumped = true; });
    QElapsedTimer took;
    took.start();
    MeterLink::DelaySeconds(seconds);
    const qint64 ns = took.nsecsElapsed();
    QVERIFY(pumped);
    QVERIFY2(ns >= qint64(seconds * 1e9), qPrintable(QString::number(ns)));
}

void MeterLinkTest::meterCommandsOverTheLine() {
    LinkOnSim t(/*pacing=*/true);
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    MeterModel& meter = t.sim.model();
    meter.setClock(QDateTime(QDate(2016, 5, 24), QTime(15, 30, 52)));

    MeterClock clock;
    ReadMeterClock(t.link, clock);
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
    QCOMPARE(meter.clock().date(), QDate(2019, 12, 31));

    SetMeterInterval(t.link, 3);
    std::int16_t index = -1;
    QVERIFY(ReadMeterInterval(t.link, index));
    QCOMPARE(int(index), 3);

    SelectHarmonic(t.link, 5, 2);
    QCOMPARE(int(meter.harmonicOrder()), 5);
    QCOMPARE(int(meter.harmonicPhase()), 2);
}

void MeterLinkTest::intervalReadFailsOnAShortAnswer() {
    LinkOnSim t;
    QVERIFY(t.link.OpenPort(QStringLiteral(" 1")));
    for (Fault fault : {Fault::Short, Fault::Silent}) {
        t.sim.model().setFault(fault);
        std::int16_t index = 2;
        QVERIFY(!ReadMeterInterval(t.link, index));
        QCOMPARE(int(index), 2);
    }
    // A wrong-length clock answer leaves the clock as it was.
    t.sim.model().setFault(Fault::Short);
    MeterClock clock;
    clock.ClockYear = 77;
    ReadMeterClock(t.link, clock);
    QCOMPARE(int(clock.ClockYear), 77);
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
    MeterLink link(factory.create());
    QVERIFY(link.OpenPort(QStringLiteral(" 1")));

    const QByteArray answer = QByteArray::fromHex("44030000ff");
    QCOMPARE(::write(master, answer.constData(), size_t(answer.size())), ssize_t(answer.size()));
    ::tcdrain(master);
    QTest::qSleep(50); // sleeps without serving events
    link.ReadAnswer();
    QCOMPARE(link.ReceiveBuffer.toHex(' '), answer.toHex(' '));

    QCOMPARE(::write(master, answer.constData(), 3), ssize_t(3));
    QTest::qSleep(50);
    link.ReadInput();
    QVERIFY(link.ReceiveBuffer.isEmpty());
    link.ReadAnswer();
    QVERIFY2(link.ReceiveBuffer.isEmpty(), qPrintable(link.ReceiveBuffer.toHex(' ')));

    link.port().close();
    ::close(slave);
    ::close(master);
}

QTEST_GUILESS_MAIN(MeterLinkTest)
#include "tst_MeterLink.moc"
