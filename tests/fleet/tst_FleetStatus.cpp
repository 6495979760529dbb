/*
 * Starts a mosquitto broker per test, drives one or two live runs on simulated meters, and then
 * looks at the broker from outside. It does so through the `fleet` command in JSON and text form,
 * and through mosquitto_sub reading retained status, metadata and discovery configs. Tests wait on
 * a Subscriber or poll retained() until messages arrive, and only then query or compare. Values
 * the fleet reports are matched against the CSV rows the runs wrote, found by their time. Statuses
 * are followed through a meter going silent, a publisher killed, and a broker restart.
 */
#include "CliRun.h"
#include "MosquittoBroker.h"
#include "PythonCsv.h"
#include "Quantities.h"
#include "SimOnPty.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

// What a fleet sees of its meters on a real broker: `tarnwell-cli fleet`, the status that
// follows the meter and the publisher, the metadata and the Home Assistant discovery configs.
namespace {

// An unreadable file gives an empty list, so the size check in checkAgainstCsv fails instead of
// dereferencing an empty result.
QList<QStringList> csvRows(const QString& path) {
    const auto rows = readWithPythonCsv(path);
    return rows ? *rows : QList<QStringList>{};
}

// The statuses `topic` got, in order, on a subscriber that listens from the start.
QList<QByteArray> statuses(Subscriber& sub, const QString& topic) {
    // Returns every status since the subscriber became ready, in order, not only the last one.
    return sub.messages(topic);
}

// `tarnwell-cli fleet` as JSON: the list, and the run's status in `code`.
QJsonArray fleetList(SimOnPty& sim, const MosquittoBroker& broker, const QString& prefix, int& code,
                     QByteArray* err = nullptr) {
    // A run not finished within 10 s gives an empty list and leaves `code` as it was, so a caller
    // that sets it to -1 beforehand sees the failure there too.
    CliRun run(sim, {"fleet", "--mqtt", broker.url(prefix), "--wait", "2", "--format", "json"});
    if (!run.finish(10000))
        return {};
    code = run.exitCode();
    if (err)
        *err = run.err;
    // Standard output that is not a JSON array gives an empty array.
    return QJsonDocument::fromJson(run.out).array();
}

// Returns the first entry whose "meter" matches, or an empty object. A missing meter then fails
// the later comparisons instead of crashing.
QJsonObject entryFor(const QJsonArray& list, const QString& meter) {
    for (const QJsonValue& v : list)
        if (v.toObject().value("meter").toString() == meter)
            return v.toObject();
    return {};
}

// Every value of `entry` is the one its CSV file has for the same time.
void checkAgainstCsv(const QJsonObject& entry, const QString& csv) {
    // A failing check here returns from this helper only; the calling test goes on, with the
    // failure already recorded.
    const QList<QStringList> rows = csvRows(csv);
    QVERIFY(rows.size() > 1);
    const QString time = entry.value("time").toString();
    // The header is skipped and the row is found by its time string, so fleet must report the time
    // exactly as the file has it.
    const auto row = std::find_if(rows.begin() + 1, rows.end(),
                                  [&](const QStringList& r) { return r.value(0) == time; });
    QVERIFY2(row != rows.end(), qPrintable(time));
    const QJsonObject values = entry.value("values").toObject();
    QCOMPARE(values.size(), Quantities::Count);
    for (const Quantity& q : Quantities::all) {
        // Columns 0 and 1 hold time and wiring, so quantity q lies at column 2 + q.index: index 0
        // is column 2.
        const QString cell = row->at(2 + q.index);
        QVERIFY2(values.value(q.jsonKey()).isDouble(), q.label);
        QCOMPARE(values.value(q.jsonKey()).toDouble(), cell.toDouble());
    }
}

// Waits for the retained message on `topic` with its message expiry ("%E" of mosquitto_sub),
// "payload expiry"; empty when there is none.
QByteArray retainedWithExpiry(const MosquittoBroker& broker, const QString& topic) {
    QProcess sub;
    // Message expiry is shown only with MQTT v5. -F prints the payload, then the expiry in
    // seconds; -C 1 and -W 2 stop after one message or two seconds.
    sub.start("mosquitto_sub",
              {"-V", "mqttv5", "-h", "127.0.0.1", "-p", QString::number(broker.port()), "-t", topic,
               "-C", "1", "-W", "2", "--retained-only", "-F", "%p %E"});
    // 4 s lets the 2 s limit of mosquitto_sub run out. A process still running after that gives an
    // empty result.
    if (!QTest::qWaitFor([&] { return sub.state() == QProcess::NotRunning; }, 4000))
        return {};
    return sub.readAllStandardOutput().trimmed();
}

} // namespace

class FleetStatusTest : public QObject {
    Q_OBJECT
private slots:
    void twoMetersAreListedWithTheirValuesAndAKilledOneTurnsOffline();
    void silentMeterIsToldWithinSixSecondsAndOnlineAgainWhenItAnswers();
    void noOnlineOutlivesThePublisherAcrossABrokerRestart();
    void discoveryConfigsCarryTheUnitsAndPointAtLiveTopics();
    void fleetWithoutABrokerEndsWithItsStatus_data();
    void fleetWithoutABrokerEndsWithItsStatus();
};

void FleetStatusTest::twoMetersAreListedWithTheirValuesAndAKilledOneTurnsOffline() {
    MosquittoBroker broker;
    QVERIFY(broker.start());
    Subscriber sub(broker, "site");
    QVERIFY(sub.ready());
    SimOnPty simA, simB;
    // Two meters on different loads, so that their values cannot pass for one another.
    simB.model().setLoads({PhaseLoad{240, 3, 0.5}, PhaseLoad{238, 4, 0.6}, PhaseLoad{236, 5, 0.7}});
    QTemporaryDir dir;
    CliRun a(simA, {"--port", "COM 1", "live", "-o", dir.filePath("a.csv"), "--mqtt",
                    broker.url("site"), "--meter-id", "north"});
    CliRun b(simB, {"--port", "COM 1", "live", "-o", dir.filePath("b.csv"), "--mqtt",
                    broker.url("site"), "--meter-id", "south"});
    QVERIFY(QTest::qWaitFor(
        [&] {
            return sub.messages("site/north/reading").size() >= 2 &&
                   sub.messages("site/south/reading").size() >= 2;
        },
        10000));

    SimOnPty none; // the fleet command opens no port; CliRun wants a device all the same
    int code = -1;
    QByteArray err;
    const QJsonArray list = fleetList(none, broker, "site", code, &err);
    QVERIFY2(code == 0, err.constData());
    // The count and the order are both checked: north first, then south.
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].toObject().value("meter").toString(), QStringLiteral("north"));
    QCOMPARE(list[1].toObject().value("meter").toString(), QStringLiteral("south"));
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        // QJsonObject::keys() comes back sorted, so this compares the exact set of keys.
        QCOMPARE(o.keys(), (QStringList{"meter", "status", "time", "values"}));
        QCOMPARE(o.value("status").toString(), QStringLiteral("online"));
    }
    checkAgainstCsv(entryFor(list, "north"), dir.filePath("a.csv"));
    checkAgainstCsv(entryFor(list, "south"), dir.filePath("b.csv"));
    // Different V1 values show that each entry took the values of its own meter.
    QVERIFY(entryFor(list, "north").value("values").toObject().value("V1").toDouble() !=
            entryFor(list, "south").value("values").toObject().value("V1").toDouble());

    // As text: a header and one line per meter.
    CliRun text(none, {"fleet", "--mqtt", broker.url("site"), "--wait", "1"});
    QVERIFY(text.finish(10000));
    QCOMPARE(text.exitCode(), 0);
    // trimmed() drops the final newline, so the split gives the header plus one line per meter.
    const QList<QByteArray> lines = text.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QByteArray("meter\tstatus\ttime\tV1\tV2\tV3\tI1\tI2\tI3\tTKW\tPF"));
    QVERIFY(lines[1].startsWith("north\tonline\t"));
    QVERIFY(lines[2].startsWith("south\tonline\t"));

    // A publisher killed: the broker's last will tells it.
    b.process.kill();
    QVERIFY(QTest::qWaitFor([&] { return statuses(sub, "site/south/status").contains("offline"); },
                            5000));
    // code still holds the earlier result and is set again only if this run finishes.
    const QJsonArray after = fleetList(none, broker, "site", code);
    QCOMPARE(code, 0);
    QCOMPARE(entryFor(after, "south").value("status").toString(), QStringLiteral("offline"));
    QCOMPARE(entryFor(after, "north").value("status").toString(), QStringLiteral("online"));
    a.process.terminate();
    QVERIFY(a.finish());
}

void FleetStatusTest::silentMeterIsToldWithinSixSecondsAndOnlineAgainWhenItAnswers() {
    MosquittoBroker broker;
    QVERIFY(broker.start());
    Subscriber sub(broker, "site");
    QVERIFY(sub.ready());
    SimOnPty sim;
    CliRun run(sim, {"--port", "COM 1", "live", "--mqtt", broker.url("site"), "--meter-id", "m"});
    QVERIFY(QTest::qWaitFor([&] { return !sub.messages("site/m/reading").isEmpty(); }, 10000));
    QCOMPARE(statuses(sub, "site/m/status"), (QList<QByteArray>{"online"}));

    sim.model().setFault(MeterModel::Fault::Silent);
    QElapsedTimer silent;
    silent.start();
    QVERIFY(QTest::qWaitFor([&] { return statuses(sub, "site/m/status").contains("meter silent"); },
                            8000));
    // The wait allows 8 s, so a change between 6 s and 8 s fails here with its measured time
    // instead of as a timeout.
    QVERIFY2(silent.elapsed() <= 6000, qPrintable(QString::number(silent.elapsed())));
    // Retained, so a window opened now sees it too.
    QCOMPARE(retained(broker, "site/m/status"), QByteArray("meter silent"));

    sim.model().setFault(MeterModel::Fault::None);
    // At least three statuses: online, meter silent, and online again once the meter answers.
    QVERIFY(QTest::qWaitFor([&] { return statuses(sub, "site/m/status").size() >= 3; }, 5000));
    QCOMPARE(statuses(sub, "site/m/status"),
             (QList<QByteArray>{"online", "meter silent", "online"}));
    run.process.terminate();
    QVERIFY(run.finish());
    QCOMPARE(run.exitCode(), 0);
    // After terminate, the retained status ends as offline.
    QCOMPARE(retained(broker, "site/m/status"), QByteArray("offline"));
}

void FleetStatusTest::noOnlineOutlivesThePublisherAcrossABrokerRestart() {
    MosquittoBroker broker;
    QVERIFY(broker.start());
    SimOnPty simA, simB;
    CliRun stays(simA,
                 {"--port", "COM 1", "live", "--mqtt", broker.url("site"), "--meter-id", "stays"});
    CliRun goes(simB,
                {"--port", "COM 1", "live", "--mqtt", broker.url("site"), "--meter-id", "goes"});
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Both meters must be online at the same poll before the test goes on.
            return retained(broker, "site/stays/status") == "online" &&
                   retained(broker, "site/goes/status") == "online";
        },
        10000));
    // "online" lives a bounded time unless renewed, for a broker that keeps it without the will.
    const QByteArray withExpiry = retainedWithExpiry(broker, "site/stays/status");
    // The line is the payload, then the expiry. "online 45" passes; "online" without an expiry
    // gives 0 and fails.
    const QList<QByteArray> parts = withExpiry.split(' ');
    QCOMPARE(parts.value(0), QByteArray("online"));
    QVERIFY2(parts.value(1).toInt() > 0 && parts.value(1).toInt() <= 90, withExpiry.constData());
    // The metadata follows the status once the first reading has told the wiring.
    QVERIFY(QTest::qWaitFor([&] { return retained(broker, "site/stays/meta").startsWith('{'); },
                            10000));

    // The broker goes; one publisher ends while it is away; the broker comes back.
    broker.stop();
    goes.process.kill();
    // Either the killed run is collected within 3 s or it is already gone; its exit status is not
    // what this test checks.
    QVERIFY(goes.finish(3000) || goes.process.state() == QProcess::NotRunning);
    QVERIFY(broker.start());
    // Checked right after start() returns, so the status must already read offline once the broker
    // takes connections.
    QCOMPARE(retained(broker, "site/goes/status"), QByteArray("offline"));
    // The one still running is "online" again once it is back, with its metadata.
    QVERIFY(
        QTest::qWaitFor([&] { return retained(broker, "site/stays/status") == "online"; }, 10000));
    QVERIFY(retained(broker, "site/stays/meta").contains("\"meter\":\"stays\""));
    stays.process.terminate();
    QVERIFY(stays.finish());
    QCOMPARE(retained(broker, "site/stays/status"), QByteArray("offline"));
}

void FleetStatusTest::discoveryConfigsCarryTheUnitsAndPointAtLiveTopics() {
    MosquittoBroker broker;
    QVERIFY(broker.start());
    Subscriber sub(broker, "site");
    QVERIFY(sub.ready());
    SimOnPty sim;
    CliRun run(sim, {"--port", "COM 1", "live", "--interval", "2", "--mqtt", broker.url("site"),
                     "--meter-id", "hall 1", "--ha-discovery=ha"});
    QVERIFY(QTest::qWaitFor([&] { return !sub.messages("site/hall 1/reading").isEmpty(); }, 10000));
    const QJsonObject reading =
        QJsonDocument::fromJson(sub.messages("site/hall 1/reading").first()).object();

    // The metadata: every quantity with the unit the catalogue gives it.
    const QJsonObject meta = QJsonDocument::fromJson(retained(broker, "site/hall 1/meta")).object();
    QCOMPARE(meta.value("meter").toString(), QStringLiteral("hall 1"));
    QCOMPARE(meta.value("wiring").toString(), reading.value("wiring").toString());
    // The metadata carries the --interval value given above.
    QCOMPARE(meta.value("interval").toInt(), 2);
    QVERIFY(!meta.value("version").toString().isEmpty());
    const QJsonArray quantities = meta.value("quantities").toArray();
    QCOMPARE(quantities.size(), Quantities::Count);
    for (const Quantity& q : Quantities::all) {
        QCOMPARE(quantities[q.index].toObject().value("key").toString(), q.jsonKey());
        QCOMPARE(quantities[q.index].toObject().value("unit").toString(),
                 QString::fromLatin1(q.unit()));
    }

    // One retained config per quantity, all on one device.
    QProcess configs;
    // Without -C, -W 2 ends the listing after 2 s. -v prints each retained config once, with its
    // topic.
    configs.start("mosquitto_sub", {"-h", "127.0.0.1", "-p", QString::number(broker.port()), "-t",
                                    "ha/#", "-v", "-W", "2", "--retained-only"});
    QVERIFY(QTest::qWaitFor([&] { return configs.state() == QProcess::NotRunning; }, 5000));
    const QList<QByteArray> lines = configs.readAllStandardOutput().trimmed().split('\n');
    // One line per quantity; the key set checked after the loop shows that no quantity repeats.
    QCOMPARE(lines.size(), Quantities::Count);
    // A sample of quantities with the device class each must have. "" means the config carries
    // none, since value() of a missing key converts to an empty string.
    const QMap<QString, QString> classes{{"V1", "voltage"},          {"I2", "current"},
                                         {"TKW", "power"},           {"KVAR3", "reactive_power"},
                                         {"TKVA", "apparent_power"}, {"PF", "power_factor"},
                                         {"Hz", "frequency"},        {"Theta1", ""}};
    QSet<QString> keys, devices;
    for (const QByteArray& line : lines) {
        // Splitting at the first space works only because the config topics carry no space, unlike
        // the meter id "hall 1" in the state topic.
        const qsizetype space = line.indexOf(' ');
        const QString topic = QString::fromUtf8(line.left(space));
        QJsonParseError error;
        const QJsonObject c = QJsonDocument::fromJson(line.mid(space + 1), &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, line.constData());
        QVERIFY2(topic.startsWith("ha/sensor/") && topic.endsWith("/config"), qPrintable(topic));
        const QString key = c.value("name").toString();
        const Quantity* q = nullptr;
        for (const Quantity& each : Quantities::all)
            if (each.jsonKey() == key)
                q = &each;
        QVERIFY2(q, qPrintable(key));
        keys << key;
        QCOMPARE(c.value("unit_of_measurement").toString(), QString::fromLatin1(q->unit()));
        // unit_of_measurement is present only for quantities with a unit. For the others, the
        // comparison above matched "" because the key is absent.
        QCOMPARE(c.contains("unit_of_measurement"), *q->unit() != 0);
        if (classes.contains(key))
            QCOMPARE(c.value("device_class").toString(), classes.value(key));
        QCOMPARE(c.value("state_class").toString(), QStringLiteral("measurement"));
        // The state is a topic that carries readings, and the template names a key they hold.
        QCOMPARE(c.value("state_topic").toString(), QStringLiteral("site/hall 1/reading"));
        QVERIFY(c.value("value_template").toString().contains("value_json['" + key + "']"));
        QVERIFY(reading.contains(key));
        const QJsonObject availability = c.value("availability").toArray().at(0).toObject();
        QCOMPARE(availability.value("topic").toString(), QStringLiteral("site/hall 1/status"));
        // The availability topic must hold a retained online while the run lives.
        QCOMPARE(retained(broker, availability.value("topic").toString()), QByteArray("online"));
        const QJsonObject device = c.value("device").toObject();
        QCOMPARE(device.value("name").toString(), QStringLiteral("hall 1"));
        QVERIFY(!device.value("model").toString().isEmpty());
        QVERIFY(!device.value("sw_version").toString().isEmpty());
        // The identifiers are turned into text so that the set can compare them; a single value
        // means every config points at one device.
        devices << QString::fromUtf8(QJsonDocument(device.value("identifiers").toArray()).toJson());
    }
    QCOMPARE(keys.size(), Quantities::Count);
    QCOMPARE(devices.size(), 1);
    // The reading itself is as it was: time, wiring and the 31 values.
    QCOMPARE(reading.size(), 2 + Quantities::Count);
    run.process.terminate();
    QVERIFY(run.finish());
}

void FleetStatusTest::fleetWithoutABrokerEndsWithItsStatus_data() {
    QTest::addColumn<bool>("brokerUp");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QString>("told");
    // The empty array is still printed as JSON on standard output, with exit code 0, when the
    // broker knows no meter.
    QTest::newRow("no broker listening") << false << 8 << QByteArray()
                                         << "cannot listen to the broker at mqtt://127.0.0.1:PORT "
                                            "(connection refused: is a broker listening on port "
                                            "PORT?)";
    QTest::newRow("a broker that knows no meter")
        << true << 0 << QByteArray("[\n]\n") << "no meter heard of on mqtt://127.0.0.1:PORT";
}

void FleetStatusTest::fleetWithoutABrokerEndsWithItsStatus() {
    QFETCH(bool, brokerUp);
    QFETCH(int, code);
    QFETCH(QByteArray, out);
    QFETCH(QString, told);
    // The broker is constructed even when it is not started, so its port is known for the URL and
    // nothing listens there.
    MosquittoBroker broker;
    if (brokerUp)
        QVERIFY(broker.start());
    SimOnPty none;
    CliRun run(none, {"fleet", "--mqtt", broker.url("site"), "--wait", "2", "--format", "json"});
    QVERIFY(run.finish(10000));
    QVERIFY2(run.exitCode() == code, run.err.constData());
    QCOMPARE(run.out, out);
    told.replace("PORT", QString::number(broker.port()));
    QVERIFY2(run.err.contains(told.toUtf8()), run.err.constData());
    // Told once, not at every attempt.
    QCOMPARE(run.err.count(told.left(30).toUtf8()), 1);
}

QTEST_GUILESS_MAIN(FleetStatusTest)
#include "tst_FleetStatus.moc"
