#include "LinkWait.h"
#include "MeterLink.h"
#include "MeterModel.h"
#include "PtyMeter.h"
#include "RawLine.h"
#include "SimOnPty.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

const QByteArray liveRequest = QByteArray::fromHex("4501000000000000");

// Whether the line is marked for one program alone: a second opening is refused as busy, or,
// for a user the mark does not hold back (root), the line says so when asked.
bool exclusive(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == EBUSY;
    int marked = 0;
    ::ioctl(fd, TIOCGEXCL, &marked);
    ::close(fd);
    return marked != 0;
}

} // namespace

class PtyMeterTest : public QObject {
    Q_OBJECT
private slots:
    void answersALiveRequestOverARealPty();
    void survivesTheProgramClosingAndReopeningThePort();
    void pacedAnswersTakeTheLineTime();
    void slowFaultAnswersAfterTheAnswerWindow();
    void stalledDownloadStopsAfterTheGivenBytes();
    void linkIsPlacedAndRemoved();
    void linkNeverReplacesARegularFile();
    void productionPortReachesTheSimulatorAsComN();
    void aProgramKilledWithTheLineOpenLeavesItFreeForTheNext();
};

void PtyMeterTest::answersALiveRequestOverARealPty() {
    SimOnPty sim;
    QVERIFY(sim.isOpen());
    QVERIFY(QFileInfo::exists(sim.path()));
    RawLine line(sim.path());
    QVERIFY(line.isOpen());
    QVERIFY(line.send(liveRequest));
    const QByteArray answer = line.receive(141, 2000);
    QCOMPARE(answer.size(), 141);
    QCOMPARE(quint8(answer[0]), 0x45);
    QCOMPARE(quint8(answer[139]), 0x55);
    QCOMPARE(quint8(answer[140]), 0xAA);
    QCOMPARE(line.receive(1, 100), QByteArray()); // nothing more than the frame
}

void PtyMeterTest::survivesTheProgramClosingAndReopeningThePort() {
    SimOnPty sim;
    for (int round = 0; round < 3; ++round) {
        RawLine line(sim.path());
        QVERIFY(line.send(QByteArray::fromHex("4401000000000000")));
        QCOMPARE(line.receive(2, 2000), QByteArray::fromHex("4400"));
    }
}

void PtyMeterTest::pacedAnswersTakeTheLineTime() {
    SimOnPty sim(true);
    sim.model().setRecordSetCount(1);
    sim.model().setRecordsPerSet(3);
    RawLine line(sim.path());
    QElapsedTimer t;
    t.start();
    QVERIFY(line.send(QByteArray::fromHex("4604010200000000")));
    const QByteArray text = line.receive(1025, 5000);
    // 1025 bytes at 1920 bytes a second cannot arrive in less than about half a second.
    QCOMPARE(text.size(), 1025);
    QVERIFY2(t.elapsed() >= 500, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(text, sim.model().recordSetText(1));
}

void PtyMeterTest::slowFaultAnswersAfterTheAnswerWindow() {
    SimOnPty sim;
    sim.model().setFault(MeterModel::Fault::Slow);
    RawLine line(sim.path());
    QVERIFY(line.send(liveRequest));
    QCOMPARE(line.receive(141, 200).size(), 0); // nothing within the PC's 0.2 s window
    QCOMPARE(line.receive(141, 2000).size(), 141);
}

void PtyMeterTest::stalledDownloadStopsAfterTheGivenBytes() {
    SimOnPty sim;
    sim.model().setRecordsPerSet(3);
    sim.model().setFault(MeterModel::Fault::Stall, 500);
    RawLine line(sim.path());
    QVERIFY(line.send(QByteArray::fromHex("4604010200000000")));
    QCOMPARE(line.receive(1025, 600).size(), 500);
    // The meter still answers other frames.
    QVERIFY(line.send(liveRequest));
    QCOMPARE(line.receive(141, 2000).size(), 141);
}

void PtyMeterTest::linkIsPlacedAndRemoved() {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), link)); // a stale link of an earlier run
    {
        SimOnPty sim;
        QVERIFY(sim.meter().placeLink(link));
        QCOMPARE(QFileInfo(link).symLinkTarget(), sim.path());
        RawLine line(link);
        QVERIFY(line.send(liveRequest));
        QCOMPARE(line.receive(141, 2000).size(), 141);
    }
    QVERIFY(!QFileInfo(link).isSymLink());
}

void PtyMeterTest::linkNeverReplacesARegularFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    {
        SimOnPty sim;
        QVERIFY(!sim.meter().placeLink(path));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

void PtyMeterTest::productionPortReachesTheSimulatorAsComN() {
    SimOnPty sim;
    QCOMPARE(sim.portFactoryFor(3)->deviceFor(3), sim.path());
    QCOMPARE(sim.portFactoryFor(3)->deviceFor(1), QString());
    // Open, close and open again, as a program that is started twice would.
    for (int run = 0; run < 2; ++run) {
        MeterLink link(sim.portFor(3));
        QVERIFY(link.OpenPort(QStringLiteral(" 3")));
        const ExchangeResult r = LinkWait::transact(link, CommandFrame::make('E', 1));
        QVERIFY(r.ok());
        QCOMPARE(r.answer.size(), 141);
        QCOMPARE(quint8(r.answer[140]), 0xAA);
    }
}

void PtyMeterTest::aProgramKilledWithTheLineOpenLeavesItFreeForTheNext() {
    SimOnPty sim;
    QProcess holder;
    holder.start(QStringLiteral(LINE_HOLDER_PATH), {sim.path()});
    QVERIFY(holder.waitForStarted(5000));
    QTRY_VERIFY(holder.canReadLine());
    QCOMPARE(holder.readLine(), QByteArray("open\n"));
    QVERIFY(exclusive(sim.path())); // as QSerialPort marks it; asking did not take the mark away
    QTest::qWait(100);
    QVERIFY(exclusive(sim.path()));

    holder.kill(); // SIGKILL: no chance to clear the mark itself
    QVERIFY(holder.waitForFinished(5000));
    QTRY_VERIFY(!exclusive(sim.path()));

    // The next program opens the line and is answered.
    QSerialPort next(sim.path());
    QVERIFY2(next.open(QIODevice::ReadWrite), qPrintable(next.errorString()));
    next.write(liveRequest);
    QByteArray answer;
    QTRY_VERIFY((answer += next.readAll()).size() >= 141);
    QCOMPARE(quint8(answer[0]), 0x45);
    next.close();
    QVERIFY(!exclusive(sim.path()));
}

QTEST_GUILESS_MAIN(PtyMeterTest)
#include "tst_PtyMeter.moc"
