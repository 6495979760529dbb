#include "CliRun.h"
#include "MosquittoBroker.h"
#include "PythonCsv.h"
#include "SimOnPty.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// The rows of a live CSV file, header first.
QList<QStringList> csvRows(const QString& path) {
    const auto rows = readWithPythonCsv(path);
    return rows ? *rows : QList<QStringList>{};
}

QStringList timesOf(const QList<QByteArray>& readings) {
    QStringList times;
    for (const QByteArray& r : readings)
        times << QJsonDocument::fromJson(r).object().value("time").toString();
    return times;
}

bool run(const QString& program, const QStringList& args, const QString& folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(20000) && p.exitCode() == 0;
}

// A certificate authority and a broker certificate for "localhost" that it signed, in `folder`:
// ca.pem, server.pem, server.key. `ca` names the authority's files.
bool makeCertificates(const QString& folder, const QString& ca, bool server) {
    const QStringList key{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    if (!run("openssl",
             QStringList{"req", "-x509"} + key +
                 QStringList{"-keyout", ca + ".key", "-out", ca + ".pem", "-days", "2", "-subj",
                             "/CN=Tarnwell test " + ca},
             folder))
        return false;
    if (!server)
        return true;
    QFile ext(QDir(folder).filePath("ext.cnf"));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    ext.close();
    return run("openssl",
               QStringList{"req"} + key +
                   QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj",
                               "/CN=localhost"},
               folder) &&
           run("openssl",
               {"x509", "-req", "-in", "server.csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
                "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf"},
               folder) &&
           run("mosquitto_passwd", {"-c", "-b", "passwd", "meter", "s3cret"}, folder);
}

int linesIn(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

} // namespace

class FleetPublishingTest : public QObject {
    Q_OBJECT
private slots:
    void threeReadingsCarryTheCsvValues();
    void framesWithAWrongMarkReachNeitherTheFileNorTheBroker();
    void statusIsRetainedAndTheWillTellsOfAKilledRun();
    void brokerAwayFiveSecondsLosesNoReadingAndKeepsTheOrder();
    void unreachableBrokerLeavesTheFileAndStopsCleanly();
    void tlsBrokerIsCheckedAgainstItsCaAndTakesThePasswordFromAFile_data();
    void tlsBrokerIsCheckedAgainstItsCaAndTakesThePasswordFromAFile();
    void passwordFileThatCannotBeReadStopsAtOnce_data();
    void passwordFileThatCannotBeReadStopsAtOnce();
};

void FleetPublishingTest::threeReadingsCarryTheCsvValues() {
    MosquittoBroker broker;
    QVERIFY(broker.start());
    Subscriber sub(broker, "site");
    QVERIFY(sub.ready());
    SimOnPty sim;
    QTemporaryDir dir;
    const QString path = dir.filePath("live.csv");
    CliRun run(sim, {"--port", "COM 1", "live", "--count", "3", "-o", path, "--mqtt",
                     broker.url("site"), "--meter-id", "hall1"});
    QVERIFY(run.finish());
    QVERIFY2(run.exitCode() == 0, run.err.constData());

    const QList<QStringList> rows = csvRows(path);
    QCOMPARE(rows.size(), 4);
    QVERIFY(QTest::qWaitFor([&] { return sub.messages("site/hall1/reading").size() >= 3; }, 5000));
    const QList<QByteArray> readings = sub.messages("site/hall1/reading");
    QCOMPARE(readings.size(), 3);
    const QStringList& header = rows.at(0);
    for (int r = 0; r < 3; ++r) {
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(readings[r], &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QStringList& row = rows.at(r + 1);
        QCOMPARE(header.mid(0, 2), (QStringList{"Time", "Wiring"}));
        QCOMPARE(o.value("time").toString(), row.at(0));
        QCOMPARE(o.value("wiring").toString(), row.at(1));
        QCOMPARE(row.at(1), QStringLiteral("3P4W"));
        QCOMPARE(o.size(), 2 + 31);
        for (int c = 2; c < header.size(); ++c) {
            const QString key = header.at(c).section(" (", 0, 0);
            QVERIFY2(o.value(key).isDouble(), qPrintable(key));
            QCOMPARE(o.value(key).toDouble(), row.at(c).toDouble());
            // The very digits of the file, not a number written anew.
            QVERIFY2(readings[r].contains('"' + key.toUtf8() + "\":" + row.at(c).toUtf8()),
                     qPrintable(key));
        }
    }
    // The run ended cleanly: its status says so, and stays for whoever asks later.
    QCOMPARE(sub.messages("site/hall1/status"), (QList<QByteArray>{"online", "offline"}));
    QCOMPARE(retained(broker, "site/hall1/status"), QByteArray("offline"));
    QVERIFY2(run.err.contains("publishing to " + broker.url("").chopped(1).toUtf8()),
             run.err.constData());
}

void FleetPublishingTest::framesWithAWrongMarkReachNeitherTheFileNorTheBroker() {
    MosquittoBroker broker;
    QVERIFY(broker.start());
    Subscriber sub(broker, "site");
    QVERIFY(sub.ready());
    SimOnPty sim;
    // The meter answers, but every frame has its end mark wrong until the test mends it.
    sim.model().setFault(MeterModel::Fault::Mismarked);
    QTemporaryDir dir;
    const QString path = dir.filePath("live.csv");
    CliRun run(sim, {"--port", "COM 1", "live", "--count", "2", "-o", path, "--mqtt",
                     broker.url("site"), "--meter-id", "hall1"});
    QTest::qWait(1500);
    const QDateTime mended = QDateTime::currentDateTime();
    sim.model().setFault(MeterModel::Fault::None);
    QVERIFY(run.finish());
    QVERIFY2(run.exitCode() == 0, run.err.constData());

    const QList<QStringList> rows = csvRows(path);
    QCOMPARE(rows.size(), 3);
    QVERIFY(QTest::qWaitFor([&] { return sub.messages("site/hall1/reading").size() >= 2; }, 5000));
    const QStringList times = timesOf(sub.messages("site/hall1/reading"));
    QCOMPARE(times, (QStringList{rows.at(1).at(0), rows.at(2).at(0)}));
    // Nothing from the refused frames: the first row came after the frames were mended.
    const QDateTime first = QDateTime::fromString(times.at(0), Qt::ISODate);
    QVERIFY2(first >= mended.addMSecs(-mended.time().msec()), qPrintable(times.at(0)));
    const auto refused =
        QRegularExpression(QStringLiteral("2 rows written; (\\d+) frames refused for a wrong "
                                          "frame mark\\n"))
            .match(QString::fromUtf8(run.err));
    QVERIFY2(refused.hasMatch(), run.err.constData());
    QVERIFY2(refused.captured(1).toInt() >= 3, run.err.constData());
}

void FleetPublishingTest::statusIsRetainedAndTheWillTellsOfAKilledRun() {
    MosquittoBroker broker;
    QVERIFY(broker.start());
    Subscriber sub(broker, "plant");
    QVERIFY(sub.ready());
    SimOnPty sim;
    // No file: the rows go to the broker alone, nothing to standard output.
    CliRun run(sim, {"--port", "COM 1", "live", "--mqtt", broker.url("plant")});
    QVERIFY(QTest::qWaitFor([&] { return !sub.messages("plant/COM1/reading").isEmpty(); }, 10000));
    QCOMPARE(retained(broker, "plant/COM1/status"), QByteArray("online"));

    run.process.kill();
    QVERIFY(QTest::qWaitFor([&] { return sub.messages("plant/COM1/status").size() >= 2; }, 5000));
    QCOMPARE(sub.messages("plant/COM1/status"), (QList<QByteArray>{"online", "offline"}));
    QCOMPARE(retained(broker, "plant/COM1/status"), QByteArray("offline"));
    run.finish(2000);
    QCOMPARE(run.out, QByteArray());
}

void FleetPublishingTest::brokerAwayFiveSecondsLosesNoReadingAndKeepsTheOrder() {
    MosquittoBroker broker;
    QVERIFY(broker.start());
    // A session of its own on a broker that keeps it: what comes while the subscriber is cut
    // off with the broker still reaches it.
    Subscriber sub(broker, "site",
                   QStringLiteral("tst-fleet-%1").arg(QCoreApplication::applicationPid()));
    QVERIFY(sub.ready());
    SimOnPty sim;
    QTemporaryDir dir;
    const QString path = dir.filePath("live.csv");
    CliRun run(sim, {"--port", "COM 1", "live", "-o", path, "--mqtt", broker.url("site"),
                     "--meter-id", "m"});
    QVERIFY(QTest::qWaitFor([&] { return sub.messages("site/m/reading").size() >= 2; }, 10000));

    broker.stop();
    const int linesAtStop = linesIn(path);
    QTest::qWait(5000);
    // The file never waited for the broker.
    QVERIFY2(linesIn(path) >= linesAtStop + 4, qPrintable(QString::number(linesIn(path))));
    QVERIFY(broker.start());
    QVERIFY(QTest::qWaitFor(
        [&] {
            run.err += run.process.readAllStandardError();
            return run.err.contains("answers again");
        },
        15000));
    QTest::qWait(1500);
    run.process.terminate();
    QVERIFY(run.finish());
    QCOMPARE(run.exitCode(), 0);

    QList<QStringList> rows = csvRows(path);
    QVERIFY(rows.size() > 8);
    rows.removeFirst();
    QStringList fileTimes;
    for (const QStringList& row : rows)
        fileTimes << row.at(0);
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QStringList got = timesOf(sub.messages("site/m/reading"));
            return QSet<QString>(got.begin(), got.end()).size() >= fileTimes.size();
        },
        10000));
    // Every row, in order; one the broker had taken just before it went may come twice.
    QStringList got = timesOf(sub.messages("site/m/reading"));
    for (qsizetype i = 1; i < got.size(); ++i)
        QVERIFY2(got[i - 1] <= got[i], qPrintable(got[i - 1] + " then " + got[i]));
    got.removeDuplicates();
    QCOMPARE(got, fileTimes);
    QVERIFY2(run.err.contains("went away"), run.err.constData());
    QVERIFY2(run.err.contains("readings queued"), run.err.constData());
    QVERIFY2(QRegularExpression("answers again; sending [1-9][0-9]* queued readings")
                 .match(QString::fromUtf8(run.err))
                 .hasMatch(),
             run.err.constData());
}

void FleetPublishingTest::unreachableBrokerLeavesTheFileAndStopsCleanly() {
    SimOnPty sim;
    QTemporaryDir dir;
    const QString path = dir.filePath("live.csv");
    const int port = MosquittoBroker::freePort();
    CliRun run(sim, {"--port", "COM 1", "live", "-o", path, "--mqtt",
                     QStringLiteral("mqtt://127.0.0.1:%1/site").arg(port)});
    // Rows go on while the broker is tried again after 1 s and 2 s.
    QVERIFY(QTest::qWaitFor([&] { return linesIn(path) >= 1 + 4; }, 10000));
    run.process.terminate();
    QElapsedTimer stopping;
    stopping.start();
    QVERIFY(run.finish(5000));
    QVERIFY2(stopping.elapsed() < 2000, qPrintable(QString::number(stopping.elapsed())));
    QVERIFY2(run.exitCode() == 0, run.err.constData());
    const QList<QStringList> rows = csvRows(path);
    QVERIFY(rows.size() >= 5);
    for (const QStringList& row : rows)
        QCOMPARE(row.size(), 33);
    // Told once, not at every attempt; and what never reached the broker is counted.
    QCOMPARE(run.err.count("cannot reach the broker"), 1);
    QVERIFY2(run.err.contains(
                 QStringLiteral("%1 readings were not published").arg(rows.size() - 1).toUtf8()),
             run.err.constData());
}

void FleetPublishingTest::tlsBrokerIsCheckedAgainstItsCaAndTakesThePasswordFromAFile_data() {
    QTest::addColumn<QString>("ca");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("refusal"); // empty: the readings arrive
    QTest::newRow("the broker's CA, the right password") << "ca" << QByteArray("s3cret\n") << "";
    QTest::newRow("a CA that did not sign the broker")
        << "other" << QByteArray("s3cret\n") << "cannot reach the broker at mqtts://localhost";
    QTest::newRow("a wrong password") << "ca" << QByteArray("guess\n") << "refused";
}

void FleetPublishingTest::tlsBrokerIsCheckedAgainstItsCaAndTakesThePasswordFromAFile() {
    QFETCH(QString, ca);
    QFETCH(QByteArray, password);
    QFETCH(QString, refusal);
    QTemporaryDir certs;
    QVERIFY(makeCertificates(certs.path(), "ca", true));
    QVERIFY(makeCertificates(certs.path(), "other", false));
    const QString d = certs.path() + '/';
    MosquittoBroker broker("cafile " + d + "ca.pem\ncertfile " + d + "server.pem\nkeyfile " + d +
                           "server.key\npassword_file " + d + "passwd\nallow_anonymous false\n");
    QVERIFY(broker.start());
    Subscriber sub(broker, "secure", {}, {"--cafile", d + "ca.pem", "-u", "meter", "-P", "s3cret"});
    QVERIFY(sub.ready());

    QFile pw(d + "pw");
    QVERIFY(pw.open(QIODevice::WriteOnly));
    pw.write(password);
    pw.close();
    SimOnPty sim;
    CliRun run(sim,
               {"--port", "COM 1", "live", "--count", "3", "-o", d + "live.csv", "--mqtt",
                QStringLiteral("mqtts://localhost:%1/secure").arg(broker.port()), "--mqtt-cafile",
                d + ca + ".pem", "--mqtt-user", "meter", "--mqtt-password-file", d + "pw"});
    QVERIFY(run.finish());
    QVERIFY2(run.exitCode() == 0, run.err.constData());
    QCOMPARE(csvRows(d + "live.csv").size(), 4);
    QVERIFY2(!run.err.contains(password.trimmed()), run.err.constData());
    if (refusal.isEmpty()) {
        QVERIFY(
            QTest::qWaitFor([&] { return sub.messages("secure/COM1/reading").size() >= 3; }, 5000));
        QCOMPARE(sub.messages("secure/COM1/status"), (QList<QByteArray>{"online", "offline"}));
    } else {
        QVERIFY2(run.err.contains(refusal.toUtf8()), run.err.constData());
        QVERIFY2(run.err.contains("3 readings were not published"), run.err.constData());
        QTest::qWait(300);
        QCOMPARE(sub.messages("secure/COM1/reading"), QList<QByteArray>());
    }
}

void FleetPublishingTest::passwordFileThatCannotBeReadStopsAtOnce_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing.txt"
                             << "cannot read the password file";
    QTest::newRow("a folder") << "."
                              << "is a folder";
}

void FleetPublishingTest::passwordFileThatCannotBeReadStopsAtOnce() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    SimOnPty sim;
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(name);
    CliRun run(sim, {"--port", "COM 1", "live", "--mqtt", "mqtt://127.0.0.1:1/site", "--mqtt-user",
                     "meter", "--mqtt-password-file", file});
    QVERIFY(run.finish());
    QCOMPARE(run.exitCode(), 1);
    QVERIFY2(run.err.contains(reason.toUtf8()), run.err.constData());
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(file).toUtf8()), run.err.constData());
    QCOMPARE(run.err.count('\n'), 1);
}

QTEST_GUILESS_MAIN(FleetPublishingTest)
#include "tst_FleetPublishing.moc"
