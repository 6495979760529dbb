/*
 * Runs the CLI's live command against a real mosquitto broker started for each test, and checks
 * what reaches the broker against the CSV file the same run wrote. Most tests start a
 * MosquittoBroker, then a Subscriber whose ready() must pass before the run begins, so that no
 * early message is missed; then a CliRun on a simulated meter. After finish() each test compares
 * the file rows, the received messages, the retained status and the standard-error text. The
 * helpers in the anonymous namespace build password files and certificates in a temporary folder
 * with mosquitto_passwd and openssl, and count the lines of a file that is still growing.
 */
#include "CliOptions.h"
#include "CliRun.h"
#include "MosquittoBroker.h"
#include "PythonCsv.h"
#include "SimOnPty.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

namespace {

// The rows of a live CSV file, header first.
QList<QStringList> csvRows(const QString& path) {
    // When readWithPythonCsv yields nothing, the result is an empty list. The row-count checks
    // that follow then fail instead of dereferencing an empty result.
    const auto rows = readWithPythonCsv(path);
    return rows ? *rows : QList<QStringList>{};
}

// Takes the "time" string of each JSON reading. A payload that does not parse gives an empty
// string in its place, so the list keeps one entry per reading and position-by-position
// comparisons still line up.
QStringList timesOf(const QList<QByteArray>& readings) {
    QStringList times;
    for (const QByteArray& r : readings)
        times << QJsonDocument::fromJson(r).object().value("time").toString();
    return times;
}

// Runs a tool in `folder` with its standard error forwarded to the test's own, so a failing
// openssl or mosquitto_passwd explains itself. The result is true only if the tool ends within 20
// s with exit code 0; a tool still running after that counts as a failure.
bool run(const QString& program, const QStringList& args, const QString& folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(20000) && p.exitCode() == 0;
}

// The account "meter" with the password "s3cret", in `folder`/passwd.
bool makePasswordFile(const QString& folder) {
    // -c creates the file anew and -b takes the password from the command line. The file lands in
    // `folder` because run() makes it the working directory, so the broker config can name it by
    // that folder.
    return run("mosquitto_passwd", {"-c", "-b", "passwd", "meter", "s3cret"}, folder);
}

// A certificate authority, in `folder`: `ca`.pem and `ca`.key. With `server`, broker certificates
// it signed: server.pem for localhost and 127.0.0.1, expired.pem the same but out of date,
// elsewhere.pem for another host name; their key is server.key.
bool makeCertificates(const QString& folder, const QString& ca, bool server) {
    // The CA and the server request share these key options: a new P-256 EC key, written without a
    // passphrase (-nodes), so that the broker and the later openssl x509 step can read it
    // unattended.
    const QStringList key{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // A self-signed CA valid for 2 days. The CN carries `ca`, so the "ca" and "other" authorities
    // made in the same folder are distinct.
    if (!run("openssl",
             QStringList{"req", "-x509"} + key +
                 QStringList{"-keyout", ca + ".key", "-out", ca + ".pem", "-days", "2", "-subj",
                             "/CN=Tarnwell test " + ca},
             folder))
        return false;
    // Without `server`, only the CA files exist. The TLS test makes its second authority this way,
    // so that it signed nothing the broker presents.
    if (!server)
        return true;
    // Signs the one request server.csr with this CA into `name`.pem. The subject alternative names
    // go in a per-certificate extension file, because openssl x509 -req takes them from -extfile.
    // All three certificates come from the same request and so share server.key. A days value of
    // -1 puts the end date in the past, which is what makes expired.pem out of date.
    const auto sign = [&](const QString& name, const QByteArray& names, const QString& days) {
        QFile ext(QDir(folder).filePath(name + ".cnf"));
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        ext.write("subjectAltName=" + names + "\n");
        ext.close();
        return run("openssl",
                   {"x509", "-req", "-in", "server.csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
                    "-CAcreateserial", "-out", name + ".pem", "-days", days, "-extfile",
                    name + ".cnf"},
                   folder);
    };
    // The request must exist before any sign() call. && stops at the first failure, so no later
    // step runs on a missing file. -CAcreateserial writes the serial file on the first signing and
    // reuses it for the next two.
    return run("openssl",
               QStringList{"req"} + key +
                   QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj",
                               "/CN=localhost"},
               folder) &&
           sign("server", "DNS:localhost,IP:127.0.0.1", "2") &&
           sign("expired", "DNS:localhost,IP:127.0.0.1", "-1") &&
           sign("elsewhere", "DNS:elsewhere.example", "2");
}

// Counts newline bytes, so a partly written last line is not counted. A file that cannot be opened
// yet counts as 0, which keeps a wait on it waiting instead of failing.
int linesIn(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

} // namespace

// Each slot builds its own broker, simulator and temporary folders, so no state passes from one
// slot to the next.
class FleetPublishingTest : public QObject {
    Q_OBJECT
private slots:
    void threeReadingsCarryTheCsvValues();
    void framesWithAWrongMarkReachNeitherTheFileNorTheBroker();
    void statusIsRetainedAndTheWillTellsOfAKilledRun();
    void brokerAwayFiveSecondsLosesNoReadingAndKeepsTheOrder();
    void unreachableBrokerLeavesTheFileAndStopsCleanly();
    void refusalsAreToldWithTheirCauseAndEndTheRunWithTheirStatus_data();
    void refusalsAreToldWithTheirCauseAndEndTheRunWithTheirStatus();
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
    // --count 3 and no terminate: the run has to end by itself after its three rows for finish()
    // to succeed.
    CliRun run(sim, {"--port", "COM 1", "live", "--count", "3", "-o", path, "--mqtt",
                     broker.url("site"), "--meter-id", "hall1"});
    QVERIFY(run.finish());
    QVERIFY2(run.exitCode() == 0, run.err.constData());

    const QList<QStringList> rows = csvRows(path);
    // The header plus the three rows.
    QCOMPARE(rows.size(), 4);
    // Messages may still be on their way after the run has exited, so the subscriber is polled
    // first. The list is then taken once and must hold exactly 3, with no duplicate.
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
        // Time and wiring plus 31 numeric values, so the reading holds no key that the file lacks.
        QCOMPARE(o.size(), 2 + 31);
        for (int c = 2; c < header.size(); ++c) {
            // A header of the form "X (unit)" gives the key "X". A header without " (" is taken
            // whole, because section() then returns the entire string.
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
    // The subscriber saw both statuses in order. retained() starts a fresh subscriber, so it shows
    // what the broker kept: the last one.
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
    // 1.5 s of mismarked frames before they are mended. The floor of 3 refused frames checked
    // below rests on this wait.
    QTest::qWait(1500);
    const QDateTime mended = QDateTime::currentDateTime();
    sim.model().setFault(MeterModel::Fault::None);
    QVERIFY(run.finish());
    QVERIFY2(run.exitCode() == 0, run.err.constData());

    const QList<QStringList> rows = csvRows(path);
    // The header plus exactly the two good rows; no refused frame left a row.
    QCOMPARE(rows.size(), 3);
    QVERIFY(QTest::qWaitFor([&] { return sub.messages("site/hall1/reading").size() >= 2; }, 5000));
    const QStringList times = timesOf(sub.messages("site/hall1/reading"));
    QCOMPARE(times, (QStringList{rows.at(1).at(0), rows.at(2).at(0)}));
    // Nothing from the refused frames: the first row came after the frames were mended.
    const QDateTime first = QDateTime::fromString(times.at(0), Qt::ISODate);
    // The milliseconds are cut from `mended`, so a row stamped in the same second still passes. A
    // mend at 12:00:05.730 accepts a first row at 12:00:05, but not one at 12:00:04.
    QVERIFY2(first >= mended.addMSecs(-mended.time().msec()), qPrintable(times.at(0)));
    const auto refused =
        QRegularExpression(QStringLiteral("2 rows written; (\\d+) frames refused for a wrong "
                                          "frame mark\\n"))
            .match(QString::fromUtf8(run.err));
    QVERIFY2(refused.hasMatch(), run.err.constData());
    // How many frames were refused in 1.5 s depends on timing, so only a lower bound is checked.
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
    // Without --meter-id the topics name this PC and the port.
    const QString meter = "plant/" + QSysInfo::machineHostName().section('.', 0, 0) + "-COM1";
    QVERIFY(QTest::qWaitFor([&] { return !sub.messages(meter + "/reading").isEmpty(); }, 10000));
    QCOMPARE(retained(broker, meter + "/status"), QByteArray("online"));

    // kill leaves the CLI no chance to publish, so the "offline" that follows cannot come from the
    // run itself.
    run.process.kill();
    QVERIFY(QTest::qWaitFor([&] { return sub.messages(meter + "/status").size() >= 2; }, 5000));
    QCOMPARE(sub.messages(meter + "/status"), (QList<QByteArray>{"online", "offline"}));
    QCOMPARE(retained(broker, meter + "/status"), QByteArray("offline"));
    // The exit status of a killed process is not checked. finish(2000) only lets it be collected
    // before its standard output is checked empty.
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

    // The subscriber's own session is kept across the restart by the broker's persistence, so
    // readings sent after the restart still reach it.
    broker.stop();
    const int linesAtStop = linesIn(path);
    QTest::qWait(5000);
    // The file never waited for the broker.
    QVERIFY2(linesIn(path) >= linesAtStop + 4, qPrintable(QString::number(linesIn(path))));
    QVERIFY(broker.start());
    QVERIFY(QTest::qWaitFor(
        [&] {
            // The run is still going, so its standard error is read here and appended to run.err;
            // the later checks see the whole text.
            run.err += run.process.readAllStandardError();
            return run.err.contains("answers again");
        },
        15000));
    // A pause after the reconnection lets the queued readings go out before the run is stopped.
    QTest::qWait(1500);
    // Unlike kill, terminate lets the run end by itself; exit code 0 is expected below.
    run.process.terminate();
    QVERIFY(run.finish());
    QCOMPARE(run.exitCode(), 0);

    QList<QStringList> rows = csvRows(path);
    // More than 8 entries: the header plus the rows from before, during and after the outage.
    QVERIFY(rows.size() > 8);
    rows.removeFirst();
    QStringList fileTimes;
    for (const QStringList& row : rows)
        fileTimes << row.at(0);
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QStringList got = timesOf(sub.messages("site/m/reading"));
            // Distinct times are counted because a reading may arrive twice. The wait ends once as
            // many different times have arrived as the file has rows.
            return QSet<QString>(got.begin(), got.end()).size() >= fileTimes.size();
        },
        10000));
    // Every row, in order; one the broker had taken just before it went may come twice.
    QStringList got = timesOf(sub.messages("site/m/reading"));
    // All times share one ISO format, so comparing them as text orders them in time. Equal
    // neighbours are the one duplicate allowed.
    for (qsizetype i = 1; i < got.size(); ++i)
        QVERIFY2(got[i - 1] <= got[i], qPrintable(got[i - 1] + " then " + got[i]));
    // The list is in order, so any duplicates sit side by side. After they are removed, the list
    // must equal the file's times: nothing lost and nothing extra.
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
    // A port free at this moment on which no broker is started, so every connection attempt is
    // refused.
    const int port = MosquittoBroker::freePort();
    CliRun run(sim, {"--port", "COM 1", "live", "-o", path, "--mqtt",
                     QStringLiteral("mqtt://127.0.0.1:%1/site").arg(port)});
    // Rows go on while the broker is tried again after 1 s and 2 s.
    QVERIFY(QTest::qWaitFor([&] { return linesIn(path) >= 1 + 4; }, 10000));
    run.process.terminate();
    QElapsedTimer stopping;
    stopping.start();
    QVERIFY(run.finish(5000));
    // The run must stop within 2 s of terminate, even while it is waiting between connection
    // attempts.
    QVERIFY2(stopping.elapsed() < 2000, qPrintable(QString::number(stopping.elapsed())));
    QVERIFY2(run.exitCode() == int(CliExit::NoBroker), run.err.constData());
    const QList<QStringList> rows = csvRows(path);
    QVERIFY(rows.size() >= 5);
    // Every row, the header included, has 33 cells: time, wiring and 31 values.
    for (const QStringList& row : rows)
        QCOMPARE(row.size(), 33);
    // Told once, not at every attempt, with its cause; and what never reached the broker is
    // counted.
    QCOMPARE(run.err.count("cannot reach the broker"), 1);
    QVERIFY2(run.err.contains(QStringLiteral("cannot reach the broker at mqtt://127.0.0.1:%1 "
                                             "(connection refused: is a broker listening on "
                                             "port %1?)")
                                  .arg(port)
                                  .toUtf8()),
             run.err.constData());
    // rows.size() - 1 leaves out the header, and every row written counts as unpublished. A file
    // with 5 entries gives "4 readings were not published".
    QVERIFY2(run.err.contains(
                 QStringLiteral("%1 readings were not published").arg(rows.size() - 1).toUtf8()),
             run.err.constData());
}

// Three ways a run fails at the broker: the login is refused, a publish is refused by the access
// list, or the client library rejects the user name before connecting. Each row gives the exit
// status and the lines that must appear in standard error.
void FleetPublishingTest::refusalsAreToldWithTheirCauseAndEndTheRunWithTheirStatus_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("a wrong password")
        << "meter" << QByteArray("guess\n") << int(CliExit::NoBroker)
        << QStringList{"the broker at mqtt://127.0.0.1:PORT refused the connection (not "
                       "authorised: bad user name or password for \"meter\", or the account "
                       "may not connect)",
                       "3 readings were not published to the broker"};
    // The password is right, so the connection succeeds and the status may be written. Only the
    // reading topic is denied, which ends the run with a different status than a refused login
    // does.
    QTest::newRow("publishing on a topic the account may not use")
        << "meter" << QByteArray("s3cret\n") << int(CliExit::NotDelivered)
        << QStringList{"the broker refused a reading on site/m/reading (not authorised to "
                       "publish there)",
                       "3 readings were refused by the broker (not authorised to publish there)"};
    // A setting libmosquitto refuses ends publishing at once, told with the library's reason.
    QTest::newRow("a user name the library refuses")
        << "me\x01ter" << QByteArray("s3cret\n") << int(CliExit::NoBroker)
        << QStringList{"cannot publish to mqtt://127.0.0.1:PORT: the MQTT library refused the "
                       "user name or the password (malformed UTF-8)",
                       "3 readings were not published to the broker"};
}

void FleetPublishingTest::refusalsAreToldWithTheirCauseAndEndTheRunWithTheirStatus() {
    QFETCH(QString, user);
    QFETCH(QByteArray, password);
    QFETCH(int, status);
    QFETCH(QStringList, told);
    QTemporaryDir dir;
    const QString d = dir.path() + '/';
    QVERIFY(makePasswordFile(dir.path()));
    // The account may set its status, not publish readings.
    QFile acl(d + "acl");
    QVERIFY(acl.open(QIODevice::WriteOnly));
    // + matches one topic level, so the status topic of any meter under site is writable, while
    // site/m/reading is not.
    acl.write("user meter\ntopic write site/+/status\n");
    acl.close();
    QFile pw(d + "pw");
    QVERIFY(pw.open(QIODevice::WriteOnly));
    // The file keeps its trailing newline. The row with the right password expects the login to
    // succeed all the same.
    pw.write(password);
    pw.close();
    // With anonymous clients turned off, every connection has to pass the password file.
    MosquittoBroker broker("password_file " + d + "passwd\nacl_file " + d +
                           "acl\nallow_anonymous false\n");
    QVERIFY(broker.start());

    // No Subscriber is started here: without an account it would be refused by this broker.
    SimOnPty sim;
    // Quiet: the notes go, the errors stay.
    CliRun run(sim, {"-q", "--port", "COM 1", "live", "--count", "3", "-o", d + "live.csv",
                     "--mqtt", broker.url("site"), "--meter-id", "m", "--mqtt-user", user,
                     "--mqtt-password-file", d + "pw"});
    QVERIFY(run.finish());
    QVERIFY2(run.exitCode() == status, run.err.constData());
    // The file gets all three rows whatever the broker does.
    QCOMPARE(csvRows(d + "live.csv").size(), 4);
    for (QString line : told) {
        line.replace("PORT", QString::number(broker.port()));
        QVERIFY2(run.err.contains(line.toUtf8()), run.err.constData());
    }
    // -q removes the "publishing to" note, while the error lines checked above stay.
    QVERIFY2(!run.err.contains("publishing to"), run.err.constData());
}

// One row that must succeed (empty refusal) and four that must fail, each for a cause of its own:
// an untrusted CA, an expired certificate, a wrong host name and a wrong password.
void FleetPublishingTest::tlsBrokerIsCheckedAgainstItsCaAndTakesThePasswordFromAFile_data() {
    QTest::addColumn<QString>("ca");
    QTest::addColumn<QString>("certificate"); // the broker's
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("refusal"); // empty: the readings arrive
    QTest::newRow("the broker's CA, the right password")
        << "ca"
        << "server" << QByteArray("s3cret\n") << "";
    QTest::newRow("a CA that did not sign the broker")
        << "other"
        << "server" << QByteArray("s3cret\n")
        << "cannot reach the broker at mqtts://localhost:PORT (the broker's certificate is not "
           "trusted by the authority in DIR/other.pem";
    QTest::newRow("an expired certificate")
        << "ca"
        << "expired" << QByteArray("s3cret\n") << "(the broker's certificate has expired)";
    QTest::newRow("a certificate for another host")
        << "ca"
        << "elsewhere" << QByteArray("s3cret\n")
        << "(host name mismatch: the broker's certificate is not made out to localhost)";
    QTest::newRow("a wrong password")
        << "ca"
        << "server" << QByteArray("guess\n") << "mqtts://localhost:PORT refused the connection";
}

void FleetPublishingTest::tlsBrokerIsCheckedAgainstItsCaAndTakesThePasswordFromAFile() {
    QFETCH(QString, ca);
    QFETCH(QString, certificate);
    QFETCH(QByteArray, password);
    QFETCH(QString, refusal);
    QTemporaryDir certs;
    // "ca" signs the three broker certificates. "other" is a second authority in the same folder
    // with no server certificates, so server.key and server.csr are made only once.
    QVERIFY(makeCertificates(certs.path(), "ca", true));
    QVERIFY(makeCertificates(certs.path(), "other", false));
    QVERIFY(makePasswordFile(certs.path()));
    const QString d = certs.path() + '/';
    // The broker presents `certificate`.pem with the shared key, and always names the real CA as
    // its cafile.
    MosquittoBroker broker("cafile " + d + "ca.pem\ncertfile " + d + certificate +
                           ".pem\nkeyfile " + d + "server.key\npassword_file " + d +
                           "passwd\nallow_anonymous false\n");
    QVERIFY(broker.start());
    // A subscriber is started only in the row where readings should arrive; in the refusal rows
    // none is waited for.
    std::optional<Subscriber> sub;
    if (refusal.isEmpty()) {
        sub.emplace(broker, "secure", QString(),
                    QStringList{"--cafile", d + "ca.pem", "-u", "meter", "-P", "s3cret"});
        QVERIFY(sub->ready());
    }

    QFile pw(d + "pw");
    QVERIFY(pw.open(QIODevice::WriteOnly));
    pw.write(password);
    pw.close();
    SimOnPty sim;
    // localhost in the URL is what the elsewhere certificate fails to match.
    CliRun run(sim,
               {"--port", "COM 1", "live", "--count", "3", "-o", d + "live.csv", "--mqtt",
                QStringLiteral("mqtts://localhost:%1/secure").arg(broker.port()), "--mqtt-cafile",
                d + ca + ".pem", "--mqtt-user", "meter", "--mqtt-password-file", d + "pw"});
    QVERIFY(run.finish());
    QVERIFY2(run.exitCode() == (refusal.isEmpty() ? 0 : int(CliExit::NoBroker)),
             run.err.constData());
    QCOMPARE(csvRows(d + "live.csv").size(), 4);
    // The password must not appear in any message, in any row. trimmed() drops the newline it was
    // written with.
    QVERIFY2(!run.err.contains(password.trimmed()), run.err.constData());
    if (refusal.isEmpty()) {
        // No --meter-id is given, so the topic comes from the host name and the port.
        const QString meter = "secure/" + QSysInfo::machineHostName().section('.', 0, 0) + "-COM1";
        QVERIFY(
            QTest::qWaitFor([&] { return sub->messages(meter + "/reading").size() >= 3; }, 5000));
        QCOMPARE(sub->messages(meter + "/status"), (QList<QByteArray>{"online", "offline"}));
    } else {
        refusal.replace("PORT", QString::number(broker.port()))
            .replace("DIR", QDir::toNativeSeparators(certs.path()));
        QVERIFY2(run.err.contains(refusal.toUtf8()), run.err.constData());
        QVERIFY2(run.err.contains("3 readings were not published"), run.err.constData());
    }
}

void FleetPublishingTest::passwordFileThatCannotBeReadStopsAtOnce_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing.txt"
                             << "cannot read the password file";
    // "." resolves to the temporary folder itself: a path that exists but is a folder.
    QTest::newRow("a folder") << "."
                              << "is a folder";
}

void FleetPublishingTest::passwordFileThatCannotBeReadStopsAtOnce() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    SimOnPty sim;
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(name);
    // The run is expected to stop on the password file before it contacts anything at this
    // address.
    CliRun run(sim, {"--port", "COM 1", "live", "--mqtt", "mqtt://127.0.0.1:1/site", "--mqtt-user",
                     "meter", "--mqtt-password-file", file});
    QVERIFY(run.finish());
    QCOMPARE(run.exitCode(), 1);
    QVERIFY2(run.err.contains(reason.toUtf8()), run.err.constData());
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(file).toUtf8()), run.err.constData());
    // A single line in standard error: the run reports the unreadable file and nothing else.
    QCOMPARE(run.err.count('\n'), 1);
}

QTEST_GUILESS_MAIN(FleetPublishingTest)
#include "tst_FleetPublishing.moc"
