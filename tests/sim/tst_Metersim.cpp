/*
 * Integration tests run the metersim executable as a child process, read the terminal path it
 * prints first, and exchange raw request bytes with that terminal through RawLine. Command-line
 * options set wiring, record counts, faults, hookup and load, and lines written to its stdin
 * change the same settings while it runs, with refusals reported on stderr. RunningSim ties the
 * process to a test's scope. The tests check reply sizes and bytes, exit codes, and removal of the
 * link on SIGTERM.
 */
#include "RawLine.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The request whose answer is the 141-byte live frame.
const QByteArray liveRequest = QByteArray::fromHex("4501000000000000");

// metersim started with `arguments`; the first line it prints is the terminal's path.
struct RunningSim {
    QProcess process;
    QString path;

    // Waits up to 5 s for the start and 5 s for the first output; on failure path stays empty,
    // which the tests check before going on.
    explicit RunningSim(const QStringList& arguments) {
        process.start(QStringLiteral(METERSIM_PATH), arguments);
        if (process.waitForStarted(5000) && process.waitForReadyRead(5000))
            path = QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    // Stops a still-running simulator so no process outlives its test.
    ~RunningSim() {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            process.waitForFinished(5000);
        }
    }
};

} // namespace

class MetersimTest : public QObject {
    Q_OBJECT
private slots:
    void servesItsOptionsAndCleansUpOnTerm();
    void switchesFaultsWhileRunning();
    void pausesASetAndThenSendsTheRest_data();
    void pausesASetAndThenSendsTheRest();
    void refusesBadOptions_data();
    void refusesBadOptions();
    void stdinCommandsAreHeldToTheOptionsLimits();
    void hookupMistakesAndTheLoadSwitchOnTheCommandLineAndOnStdin();
};

void MetersimTest::servesItsOptionsAndCleansUpOnTerm() {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyMeter"));
    RunningSim sim({QStringLiteral("--link"), link, QStringLiteral("--no-pacing"),
                    QStringLiteral("--wiring"), QStringLiteral("2"),
                    QStringLiteral("--record-sets"), QStringLiteral("4"),
                    QStringLiteral("--single-records"), QStringLiteral("7"),
                    QStringLiteral("--records-per-set"), QStringLiteral("5")});
    // The first printed line must be the terminal's path under /dev/.
    QVERIFY2(sim.path.startsWith(QLatin1String("/dev/")), qPrintable(sim.path));
    // The --link option makes a symlink pointing at that terminal.
    QCOMPARE(QFileInfo(link).symLinkTarget(), sim.path);
    {
        RawLine line(link);
        QVERIFY(line.send(liveRequest));
        const QByteArray live = line.receive(141, 2000);
        QCOMPARE(live.size(), 141);
        // Byte 1 reports the wiring given by --wiring 2.
        QCOMPARE(int(live[1]), 2);
        QVERIFY(line.send(QByteArray::fromHex("4601000000000000")));
        QCOMPARE(line.receive(3, 2000), QByteArray::fromHex("460704"));
        QVERIFY(line.send(QByteArray::fromHex("4604040100000000")));
        const QByteArray info = line.receive(12, 2000);
        QCOMPARE(info.mid(1, 4), QByteArray::fromHex("0000061d")); // 215 + 5 x 270 = 1565
    }
    // The program closed its side; the simulator goes on serving a new opening.
    {
        // Opened by the terminal's own path rather than the link, after the first line was closed.
        RawLine line(sim.path);
        QVERIFY(line.send(liveRequest));
        QCOMPARE(line.receive(141, 2000).size(), 141);
    }
    // SIGTERM must end the simulator normally with code 0 and remove its link.
    sim.process.terminate(); // SIGTERM
    QVERIFY(sim.process.waitForFinished(5000));
    QCOMPARE(sim.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process.exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
}

void MetersimTest::switchesFaultsWhileRunning() {
    RunningSim sim(
        {QStringLiteral("--no-pacing"), QStringLiteral("--fault"), QStringLiteral("short")});
    QVERIFY(!sim.path.isEmpty());
    RawLine line(sim.path);
    QVERIFY(line.send(liveRequest));
    // receive stops after its timeout with what has arrived, here the 140 bytes the short fault
    // sends.
    QCOMPARE(line.receive(141, 1000).size(), 140);

    sim.process.write("fault noisy\n");
    QVERIFY(sim.process.waitForBytesWritten(2000));
    // stdin commands get no acknowledgement, so a short wait lets the simulator read them before
    // the next request.
    QTest::qWait(100);
    QVERIFY(line.send(liveRequest));
    QCOMPARE(line.receive(146, 1000).size(), 146);

    sim.process.write("fault none\nkey 800000\n"); // WIRING: 3P4W -> 1P2W
    QVERIFY(sim.process.waitForBytesWritten(2000));
    QTest::qWait(100);
    QVERIFY(line.send(liveRequest));
    const QByteArray live = line.receive(141, 1000);
    QCOMPARE(live.size(), 141);
    QCOMPARE(int(live[1]), 0);
}

void MetersimTest::pausesASetAndThenSendsTheRest_data() {
    QTest::addColumn<bool>("onStdin");
    QTest::newRow("as an option") << false;
    QTest::newRow("on stdin") << true;
}

// Runs once with the pause given as an option and once sent on stdin, expecting the same
// behaviour.
void MetersimTest::pausesASetAndThenSendsTheRest() {
    QFETCH(bool, onStdin);
    QStringList arguments{QStringLiteral("--no-pacing"), QStringLiteral("--records-per-set"),
                          QStringLiteral("3")};
    if (!onStdin)
        arguments << QStringLiteral("--fault") << QStringLiteral("pause=500,1.5");
    RunningSim sim(arguments);
    QVERIFY(!sim.path.isEmpty());
    if (onStdin) {
        sim.process.write("fault pause=500,1.5\n");
        QVERIFY(sim.process.waitForBytesWritten(2000));
        QTest::qWait(100);
    }
    RawLine line(sim.path);
    QVERIFY(line.send(QByteArray::fromHex("4604010200000000")));
    // The first 500 bytes arrive and then the line goes quiet, so the 500 ms timeout ends the
    // read.
    QCOMPARE(line.receive(1025, 500).size(), 500);
    QElapsedTimer pause;
    // Timed from the end of the first part, so the elapsed time measures the pause alone.
    pause.start();
    QCOMPARE(line.receive(525, 3000).size(), 525); // the rest of the 1025 bytes
    QVERIFY2(pause.elapsed() >= 500, qPrintable(QString::number(pause.elapsed())));
}

void MetersimTest::refusesBadOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown fault")
        << QStringList{QStringLiteral("--fault"), QStringLiteral("loud")};
    QTest::newRow("stall without count")
        << QStringList{QStringLiteral("--fault"), QStringLiteral("stall=")};
    QTest::newRow("pause without seconds")
        << QStringList{QStringLiteral("--fault"), QStringLiteral("pause=500")};
    QTest::newRow("pause of negative seconds")
        << QStringList{QStringLiteral("--fault"), QStringLiteral("pause=500,-1")};
    QTest::newRow("wiring 5") << QStringList{QStringLiteral("--wiring"), QStringLiteral("5")};
    QTest::newRow("256 record sets")
        << QStringList{QStringLiteral("--record-sets"), QStringLiteral("256")};
    QTest::newRow("100001 records a set")
        << QStringList{QStringLiteral("--records-per-set"), QStringLiteral("100001")};
    QTest::newRow("clamp of phase 4")
        << QStringList{QStringLiteral("--hookup"), QStringLiteral("reversed=4")};
    QTest::newRow("a clamp swapped with itself")
        << QStringList{QStringLiteral("--hookup"), QStringLiteral("swapped=2,2")};
    QTest::newRow("unknown load") << QStringList{QStringLiteral("--load"), QStringLiteral("heavy")};
}

// Refused options must end the process with code 2 before it prints any path.
void MetersimTest::refusesBadOptions() {
    QFETCH(QStringList, arguments);
    QProcess p;
    p.start(QStringLiteral(METERSIM_PATH), arguments);
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 2);
    QCOMPARE(p.readAllStandardOutput(), QByteArray()); // no path printed: nothing to connect to
}

// A count beyond what the options take is refused on stdin too, and the set keeps its size (the
// length the meter reports for set 1 stays 215 + 270 x 5).
void MetersimTest::stdinCommandsAreHeldToTheOptionsLimits() {
    RunningSim sim(
        {QStringLiteral("--no-pacing"), QStringLiteral("--records-per-set"), QStringLiteral("5")});
    QVERIFY(!sim.path.isEmpty());
    sim.process.write("records-per-set 2147483647\nrecords-per-set 8000000\nrecord-sets 300\n");
    QVERIFY(sim.process.waitForBytesWritten(2000));
    QByteArray said;
    // Polls stderr, adding each new chunk, until all three commands are refused.
    QTRY_VERIFY((said += sim.process.readAllStandardError()).count("unknown command or value") ==
                3);

    RawLine line(sim.path);
    QVERIFY(line.send(QByteArray::fromHex("4604010100000000"))); // set 1: its length
    const QByteArray info = line.receive(12, 2000);
    QCOMPARE(info.size(), 12);
    // The length is the big-endian value in bytes 1 to 4.
    const quint32 length = quint32(quint8(info[1])) << 24 | quint32(quint8(info[2])) << 16 |
                           quint32(quint8(info[3])) << 8 | quint8(info[4]);
    QCOMPARE(length, 215u + 270u * 5u);
    QCOMPARE(sim.process.state(), QProcess::Running);
}

void MetersimTest::hookupMistakesAndTheLoadSwitchOnTheCommandLineAndOnStdin() {
    RunningSim sim({QStringLiteral("--no-pacing"), QStringLiteral("--hookup"),
                    QStringLiteral("reversed=2"), QStringLiteral("--hookup"),
                    QStringLiteral("no-voltage=3")});
    QVERIFY(!sim.path.isEmpty());
    RawLine line(sim.path);
    const auto live = [&] {
        line.send(liveRequest);
        return line.receive(141, 1000);
    };
    QByteArray f = live();
    QCOMPARE(f.size(), 141);
    // Byte 53 holds phase 2's sign bits.
    QCOMPARE(int(quint8(f[53])), 0x0F); // phase 2: P, Q, PF and Theta all turned round
    // Phase 3's voltage is at bytes 12 and 13.
    QCOMPARE(int(quint8(f[12])) << 8 | quint8(f[13]), 0);    // no voltage on phase 3
    QVERIFY((int(quint8(f[14])) << 8 | quint8(f[15])) > 50); // its current still measured

    // The last line is refused with a "hookup takes" message; waiting for it also shows the two
    // earlier lines have been read.
    sim.process.write("hookup none\nload light-capacitive\nhookup sideways=1\n");
    QVERIFY(sim.process.waitForBytesWritten(2000));
    QByteArray said;
    QTRY_VERIFY((said += sim.process.readAllStandardError()).contains("hookup takes"));
    f = live();
    QCOMPARE(int(quint8(f[53])), 0x0E); // forwards again, and leading
    QVERIFY((int(quint8(f[12])) << 8 | quint8(f[13])) > 2200);
    // Phase 1's current, bytes 6 and 7, in 0.1 A counts.
    const int amps = int(quint8(f[6])) << 8 | quint8(f[7]);
    QVERIFY2(amps > 5 && amps < 15, qPrintable(QString::number(amps))); // about 1 A

    sim.process.write("hookup swapped=1,2\nload usual\n");
    QVERIFY(sim.process.waitForBytesWritten(2000));
    QTest::qWait(100);
    f = live();
    QVERIFY((int(quint8(f[6])) << 8 | quint8(f[7])) < 115);  // phase 2's 10.8 A on input 1
    QVERIFY((int(quint8(f[10])) << 8 | quint8(f[11])) > 120); // phase 1's 12.5 A on input 2
}

QTEST_GUILESS_MAIN(MetersimTest)
#include "tst_Metersim.moc"
