#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <ctime>

// `tarnwell-cli report` on recordings the test writes: the supply assessment, the events, the
// block demand and the energy per day against values worked out by hand; which phases and which
// nominal each wiring uses; the program's own CSV read as the list file with the same rows; and
// the JSON against the keys and types its schema names.
class ReportCliRecordingTest : public QObject {
    Q_OBJECT
private slots:
    void twoDaysGiveTheHandComputedFigures();
    void wiringDecidesPhasesAndNominal_data();
    void wiringDecidesPhasesAndNominal();
    void csvAndMesGiveTheFiguresOfTheListWithTheSameRows();
    void jsonMatchesItsSchema();

private:
    // One row: its local time and its readings (powers in kW).
    struct Row {
        QDateTime at;
        double v[3] = {230, 230, 230};
        double i[3] = {10, 10, 10};
        double kw = 6, kvar = 3, pf = 0.894, hz = 50;
    };
    static QList<Row> twoDays();
    QString writeList(const QString& name, const QString& wiring, const QList<Row>& rows,
                      int intervalSeconds = 60);
    QString writeCsv(const QString& name, bool records, const QString& wiring,
                     const QList<Row>& rows);
    QJsonObject report(const QString& file, const QStringList& more = {});
    QTemporaryDir dir_;
};

namespace {
const QDateTime First(QDate(2026, 5, 24), QTime(22, 0));

// "2026-05-24T23:58:00+02:00": local time with its offset, as the report writes times.
QString iso(const QDateTime& local) {
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}
QString iso(const QString& local) {
    return iso(QDateTime::fromString(local, Qt::ISODate));
}

// The checker: every key the schema requires is there, and each value has one of the types the
// schema names for it, down through objects and arrays.
void checkAgainst(const QJsonObject& schema, const QJsonValue& value, const QString& where,
                  QStringList& faults) {
    if (schema.contains(QStringLiteral("type"))) {
        const QJsonValue t = schema[QStringLiteral("type")];
        const QStringList types = t.isArray() ? QVariant(t.toArray().toVariantList()).toStringList()
                                              : QStringList{t.toString()};
        bool fits = false;
        for (const QString& type : types)
            fits = fits || (type == QLatin1String("null") && value.isNull()) ||
                   (type == QLatin1String("string") && value.isString()) ||
                   (type == QLatin1String("boolean") && value.isBool()) ||
                   (type == QLatin1String("object") && value.isObject()) ||
                   (type == QLatin1String("array") && value.isArray()) ||
                   (type == QLatin1String("number") && value.isDouble()) ||
                   (type == QLatin1String("integer") && value.isDouble() &&
                    value.toDouble() == std::floor(value.toDouble()));
        if (!fits)
            faults << QStringLiteral("%1 is not %2").arg(where, types.join(u'|'));
    }
    if (schema.contains(QStringLiteral("enum")) &&
        !schema[QStringLiteral("enum")].toArray().contains(value))
        faults << QStringLiteral("%1 is none of the values named").arg(where);
    if (schema.contains(QStringLiteral("const")) && schema[QStringLiteral("const")] != value)
        faults << QStringLiteral("%1 is not the constant").arg(where);
    if (value.isObject()) {
        const QJsonObject o = value.toObject();
        for (const QJsonValue& key : schema[QStringLiteral("required")].toArray())
            if (!o.contains(key.toString()))
                faults << QStringLiteral("%1.%2 is missing").arg(where, key.toString());
        const QJsonObject properties = schema[QStringLiteral("properties")].toObject();
        for (auto it = properties.begin(); it != properties.end(); ++it)
            if (o.contains(it.key()))
                checkAgainst(it.value().toObject(), o[it.key()], where + u'.' + it.key(), faults);
    }
    if (value.isArray() && schema.contains(QStringLiteral("items"))) {
        const QJsonArray a = value.toArray();
        for (qsizetype k = 0; k < a.size(); ++k)
            checkAgainst(schema[QStringLiteral("items")].toObject(), a[k],
                         QStringLiteral("%1[%2]").arg(where).arg(k), faults);
    }
}
} // namespace

// Two days at 60 s from 2026-05-24 22:00 local time, 6 kW and 3 kvar throughout, with:
// a dip of V1 to 190 V across midnight (23:58 for 5 min); a swell of V2 to 260 V at 03:00 for
// 2 min; an interruption of all three at 13:00 for 3 min; V3 at 200 V from 23:00 on 05-25 for
// 30 min (three 10-minute means below 207 V); 12 kW from 18:00 to 18:15 on 05-25; and no rows
// from 08:00 to 09:00 on 05-25 (a gap).
QList<ReportCliRecordingTest::Row> ReportCliRecordingTest::twoDays() {
    QList<Row> rows;
    for (int m = 0; m < 2 * 1440; ++m) {
        if (m >= 600 && m < 660)
            continue; // the gap
        Row r;
        r.at = First.addSecs(60 * m);
        if (m >= 118 && m < 123)
            r.v[0] = 190;
        if (m >= 300 && m < 302)
            r.v[1] = 260;
        if (m >= 900 && m < 903)
            r.v[0] = r.v[1] = r.v[2] = 2;
        if (m >= 1500 && m < 1530)
            r.v[2] = 200;
        if (m >= 1200 && m < 1215)
            r.kw = 12;
        rows << r;
    }
    return rows;
}

QString ReportCliRecordingTest::writeList(const QString& name, const QString& wiring,
                                          const QList<Row>& rows, int intervalSeconds) {
    // A real-time list holds powers in W; a DataList (an interval of minutes) in kW.
    const bool dataList = intervalSeconds >= 600;
    QStringList lines;
    if (dataList)
        lines << "DataList"
              << "Wiring : " + wiring
              << "Start Date : " + rows.first().at.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))
              << QStringLiteral("Interval : %1 Min").arg(intervalSeconds / 60) << "";
    else
        lines << "RealTimeList"
              << "Wire Type :\t" + wiring
              << "Date & Time :\t" +
                     rows.first().at.toString(QStringLiteral("yyyy/MM/dd  HH:mm:ss"))
              << QStringLiteral("Interval :\t%1sec").arg(intervalSeconds) << "";
    lines << QStringLiteral("header row");
    const double scale = dataList ? 1 : 1000;
    for (int n = 0; n < rows.size(); ++n) {
        const Row& r = rows[n];
        QStringList cells{QString::number(n + 1)};
        if (!dataList)
            cells << r.at.toString(QStringLiteral("yyyy/MM/dd"))
                  << r.at.toString(QStringLiteral("HH:mm:ss"));
        for (int p = 0; p < 3; ++p)
            cells << QString::number(r.v[p], 'f', 1) << QString::number(r.i[p], 'f', 1)
                  << QString::number(r.kw / 3 * scale, 'f', 4)
                  << QString::number(r.kvar / 3 * scale, 'f', 4) << "0.0"
                  << QString::number(r.pf, 'f', 3) << "50.0"
                  << "26.6";
        cells << "1.5" << QString::number(r.kw * scale, 'f', 4)
              << QString::number(r.kvar * scale, 'f', 4) << "0.0" << QString::number(r.pf, 'f', 3)
              << QString::number(r.hz, 'f', 1) << "26.6";
        lines << cells.join(u'\t') + u'\t';
    }
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    return path;
}

QString ReportCliRecordingTest::writeCsv(const QString& name, bool records, const QString& wiring,
                                         const QList<Row>& rows) {
    QStringList names;
    for (const char* phase : {"1", "2", "3"})
        for (const char* q : {"V", "I", "KW", "KVAR", "KVA", "PF", "Hz", "Theta"})
            names << QLatin1String(q) + QLatin1String(phase);
    names << QStringList{"I4", "TKW", "TKVAR", "TKVA", "PF", "Hz", "Theta"};
    QStringList lines{(records ? QStringLiteral("\"Record\",\"Wiring\",\"Time\",")
                               : QStringLiteral("\"Time\",\"Wiring\",")) +
                      names.join(u',')};
    for (int n = 0; n < rows.size(); ++n) {
        const Row& r = rows[n];
        QStringList cells;
        if (records)
            cells << QString::number(n + 1) << wiring << r.at.toString(Qt::ISODate);
        else
            cells << iso(r.at) << wiring;
        for (int p = 0; p < 3; ++p)
            cells << QString::number(r.v[p], 'f', 1) << QString::number(r.i[p], 'f', 1)
                  << QString::number(r.kw / 3, 'f', 4) << QString::number(r.kvar / 3, 'f', 4)
                  << "0.0000" << QString::number(r.pf, 'f', 3) << "50.0"
                  << "26.6";
        cells << "1.5" << QString::number(r.kw, 'f', 4) << QString::number(r.kvar, 'f', 4)
              << "0.0000" << QString::number(r.pf, 'f', 3) << QString::number(r.hz, 'f', 1)
              << "26.6";
        lines << cells.join(u',');
    }
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    return path;
}

QJsonObject ReportCliRecordingTest::report(const QString& file, const QStringList& more) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TARNWELL_CLI_PATH),
                  QStringList{"report", file, "--format", "json"} + more);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning() << process.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

void ReportCliRecordingTest::twoDaysGiveTheHandComputedFigures() {
    const QString file =
        writeList(QStringLiteral("two-days.tlg"), QStringLiteral("3P4W"), twoDays());
    const QJsonObject json = report(file, {"--site", "Plant 2", "--client", "ACME"});
    QVERIFY(!json.isEmpty());
    QCOMPARE(json["site"]["site"].toString(), QStringLiteral("Plant 2"));
    QCOMPARE(json["site"]["client"].toString(), QStringLiteral("ACME"));
    QCOMPARE(json["nominal_v"].toDouble(), 230.0);
    QCOMPARE(json["nominal_v_kind"].toString(), QStringLiteral("phase-to-neutral"));

    // 288 ten-minute intervals, 282 of them with rows (the gap takes 6); the interruption's rows
    // leave the means. V3's three means at 200 V are outside 207..253 V, within 195.5 V.
    const QJsonArray en = json["en50160"].toArray();
    QVERIFY2(!en.isEmpty(), qPrintable(json["en50160_reason"].toString()));
    QHash<QString, QJsonObject> byKey;
    for (const QJsonValue& c : en)
        byKey[c["key"].toString()] = c.toObject();
    QCOMPARE(byKey["voltage_95"]["share_pct"].toDouble(), std::round(279.0 / 282 * 1e8) / 1e6);
    QCOMPARE(byKey["voltage_95"]["required_pct"].toDouble(), 95.0);
    QVERIFY(byKey["voltage_95"]["pass"].toBool());
    QCOMPARE(byKey["voltage_all"]["share_pct"].toDouble(), 100.0);
    QCOMPARE(byKey["frequency_99_5"]["share_pct"].toDouble(), 100.0);
    QVERIFY(json["en50160_indicative"].toBool()); // two days, not a week
    QCOMPARE(json["en50160_data_share_pct"].toDouble(), std::round(282.0 / 288 * 1e8) / 1e6);

    // The events, with their times from the rows: the dip runs across midnight.
    struct Event {
        const char* kind;
        QList<int> phases;
        const char* start;
        double seconds, extreme;
    };
    const Event expected[] = {
        {"dip", {1}, "2026-05-24T23:58:00", 300, 190},
        {"swell", {2}, "2026-05-25T03:00:00", 120, 260},
        {"interruption", {1, 2, 3}, "2026-05-25T13:00:00", 180, 2},
        {"dip", {3}, "2026-05-25T23:00:00", 1800, 200},
    };
    const QJsonArray events = json["events"].toArray();
    QCOMPARE(events.size(), qsizetype(std::size(expected)));
    for (qsizetype k = 0; k < events.size(); ++k) {
        const QJsonObject e = events[k].toObject();
        const Event& x = expected[k];
        QCOMPARE(e["kind"].toString(), QLatin1String(x.kind));
        QList<int> phases;
        for (const QJsonValue& p : e["phases"].toArray())
            phases << p.toInt();
        QCOMPARE(phases, x.phases);
        QCOMPARE(e["start"].toString(), iso(QLatin1String(x.start)));
        QCOMPARE(e["duration_s"].toDouble(), x.seconds);
        QCOMPARE(e["extreme_v"].toDouble(), x.extreme);
    }

    // 15-minute blocks: the 12 kW quarter hour is the peak.
    QCOMPARE(json["demand"]["block_min"].toInt(), 15);
    QCOMPARE(json["demand"]["peak_kw"].toDouble(), 12.0);
    QCOMPARE(json["demand"]["peak_start"].toString(), iso(QStringLiteral("2026-05-25T18:00:00")));

    // Each row stands for its minute, the one before the gap for its own minute only:
    // 120 rows on 05-24, 1380 (+ 15 at 12 kW) on 05-25, 1320 on 05-26.
    const QJsonArray days = json["days"].toArray();
    QCOMPARE(days.size(), qsizetype(3));
    const double kwh[] = {12, 138 + 1.5, 132}, kvarh[] = {6, 69, 66};
    const char* dates[] = {"2026-05-24", "2026-05-25", "2026-05-26"};
    for (int d = 0; d < 3; ++d) {
        QCOMPARE(days[d]["date"].toString(), QLatin1String(dates[d]));
        QCOMPARE(days[d]["kwh"].toDouble(), kwh[d]);
        QCOMPARE(days[d]["kvarh"].toDouble(), kvarh[d]);
    }
    QCOMPARE(days[1]["peak_demand_kw"].toDouble(), 12.0);
    QCOMPARE(json["energy_kwh"].toDouble(), 283.5);
    const double pf = 283.5 / std::hypot(283.5, 141.0);
    QCOMPARE(json["pf_energy_weighted"].toDouble(), std::round(pf * 1e6) / 1e6);
    const double bank = 12 * (141.0 / 283.5 - std::tan(std::acos(0.95)));
    QCOMPARE(json["capacitor_kvar"].toDouble(), std::round(bank * 1e6) / 1e6);
    QCOMPARE(json["target_pf"].toDouble(), 0.95);

    // The highest reading stands at its row's own time, after the gap.
    QCOMPARE(json["peak_time"].toString(), iso(QStringLiteral("2026-05-25T18:00:00")));
    QCOMPARE(json["duration_s"].toDouble(), 2 * 86400.0);

    // A 30-minute block and another target follow the options.
    const QJsonObject half = report(file, {"--block-minutes", "30", "--target-pf", "1"});
    QCOMPARE(half["demand"]["block_min"].toInt(), 30);
    QCOMPARE(half["demand"]["peak_kw"].toDouble(), 9.0); // 15 min at 12, 15 at 6
    QCOMPARE(half["target_pf"].toDouble(), 1.0);
}

void ReportCliRecordingTest::wiringDecidesPhasesAndNominal_data() {
    QTest::addColumn<QString>("wiring");
    QTest::addColumn<double>("volts"); // what the measured voltages read
    QTest::addColumn<QList<bool>>("counted");
    QTest::addColumn<double>("nominal");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("unbalance");
    QTest::newRow("3P4W") << "3P4W" << 230.0 << QList<bool>{true, true, true} << 230.0
                          << "phase-to-neutral" << true;
    QTest::newRow("3P3W2M: phase 3 unmeasured")
        << "3P3W2M" << 400.0 << QList<bool>{true, true, false} << 400.0 << "line-to-line" << false;
    QTest::newRow("3P3W3M") << "3P3W3M" << 400.0 << QList<bool>{true, true, true} << 400.0
                            << "line-to-line" << true;
    QTest::newRow("1P2W") << "1P2W" << 230.0 << QList<bool>{true, false, false} << 230.0
                          << "phase-to-neutral" << false;
}

void ReportCliRecordingTest::wiringDecidesPhasesAndNominal() {
    QFETCH(QString, wiring);
    QFETCH(double, volts);
    QFETCH(QList<bool>, counted);
    QFETCH(double, nominal);
    QFETCH(QString, kind);
    QFETCH(bool, unbalance);
    // An hour at 60 s. A phase the wiring does not measure reads nonsense: 0 V and 99 A.
    QList<Row> rows;
    for (int m = 0; m < 60; ++m) {
        Row r;
        r.at = First.addSecs(60 * m);
        for (int p = 0; p < 3; ++p) {
            r.v[p] = counted[p] ? volts + (p == 0 ? 2 : 0) : 0;
            r.i[p] = counted[p] ? 10 + p : 99;
        }
        rows << r;
    }
    const QJsonObject json =
        report(writeList(QStringLiteral("wiring.tlg"), wiring, rows), QStringList());
    QVERIFY(!json.isEmpty());
    QCOMPARE(json["nominal_v"].toDouble(), nominal);
    QCOMPARE(json["nominal_v_kind"].toString(), kind);
    for (int p = 0; p < 3; ++p) {
        const QString phase = QString::number(p + 1);
        // A phase that counts is within its band; one that does not has no figure at all.
        QCOMPARE(json["voltage_within_pct"]["V" + phase].isNull(), !counted[p]);
        if (counted[p])
            QCOMPARE(json["voltage_within_pct"]["V" + phase].toDouble(), 100.0);
        QCOMPARE(json["V" + phase]["max"].isNull(), !counted[p]);
        QCOMPARE(json["I" + phase]["max"].isNull(), !counted[p]);
    }
    QCOMPARE(json["unbalance_max_pct"].isNull(), !unbalance);
    if (unbalance)
        QVERIFY(json["unbalance_max_pct"].toDouble() < 1); // 2 V of 230 V or 400 V
    QCOMPARE(json["current_unbalance_max_pct"].isNull(), !unbalance);
}

void ReportCliRecordingTest::csvAndMesGiveTheFiguresOfTheListWithTheSameRows() {
    const QList<Row> rows = twoDays();
    const QJsonObject list =
        report(writeList(QStringLiteral("same.tlg"), QStringLiteral("3P4W"), rows));
    QVERIFY(!list.isEmpty());
    const QStringList same{"events",
                           "demand",
                           "days",
                           "en50160",
                           "V1",
                           "V3",
                           "TKW",
                           "energy_kwh",
                           "peak_time",
                           "pf_energy_weighted",
                           "capacitor_kvar",
                           "wiring"};
    // A .mes journal: the list's header row and rows without the title lines, so no interval
    // and no start but the rows' own times.
    QFile listFile(dir_.filePath(QStringLiteral("same.tlg")));
    QVERIFY(listFile.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = listFile.readAll().split('\n').mid(6);
    QByteArray header = "No.s\tDate\tTime\t";
    for (const char* phase : {"1", "2", "3"})
        for (const char* q : {"V", "I", "KW", "KVAR", "KVA", "PF", "Hz", "Theta"})
            header += QByteArray(q) + phase + '\t';
    header += "I4\tTKW\tTKVAR\tTKVA\tPF\tHz\tTheta\t\r";
    lines.prepend(header);
    QFile mes(dir_.filePath(QStringLiteral("journal.mes")));
    QVERIFY(mes.open(QIODevice::WriteOnly));
    mes.write(lines.join('\n'));
    mes.close();

    const std::pair<QString, const char*> others[] = {
        {writeCsv(QStringLiteral("live.csv"), false, QStringLiteral("3P4W"), rows), "live CSV"},
        {writeCsv(QStringLiteral("set.csv"), true, QStringLiteral("3P4W"), rows), "set CSV"},
        {mes.fileName(), ".mes"}};
    for (const auto& [file, what] : others) {
        const QJsonObject other = report(file);
        QVERIFY(!other.isEmpty());
        for (const QString& key : same) {
            if (key == QLatin1String("wiring") && QLatin1String(what) == QLatin1String(".mes"))
                continue; // a journal does not name its wiring
            QVERIFY2(other[key] == list[key],
                     qPrintable(QStringLiteral("%1 in the %2: %3 against %4")
                                    .arg(key, QLatin1String(what),
                                         QJsonDocument(QJsonObject{{key, other[key]}}).toJson(),
                                         QJsonDocument(QJsonObject{{key, list[key]}}).toJson())));
        }
        QCOMPARE(other["duration_s"].toDouble(), 2 * 86400.0);
    }
}

void ReportCliRecordingTest::jsonMatchesItsSchema() {
    QFile file(QStringLiteral(REPORT_SCHEMA_PATH));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject schema = QJsonDocument::fromJson(file.readAll()).object();
    QVERIFY(!schema.isEmpty());

    // A recording the supply assessment can judge, and a logger's list at 15 min it cannot.
    QList<Row> quarterHours;
    for (int k = 0; k < 8; ++k) {
        Row r;
        r.at = First.addSecs(900 * k);
        quarterHours << r;
    }
    const QJsonObject judged =
        report(writeList(QStringLiteral("judged.tlg"), QStringLiteral("3P4W"), twoDays()));
    const QJsonObject coarse =
        report(writeList(QStringLiteral("coarse.txt"), QStringLiteral("1P2W"), quarterHours, 900));
    QVERIFY(coarse["en50160"].isNull());
    QVERIFY2(coarse["en50160_reason"].toString().contains(QLatin1String("10-minute")),
             qPrintable(coarse["en50160_reason"].toString()));
    for (const QJsonObject& json : {judged, coarse}) {
        QVERIFY(!json.isEmpty());
        QStringList faults;
        checkAgainst(schema, json, QStringLiteral("report"), faults);
        const QJsonObject quantity = schema["$defs"].toObject()["quantity"].toObject();
        for (const char* name : {"V1", "I4", "TKW", "PF", "Hz", "Theta"})
            checkAgainst(quantity, json[QLatin1String(name)], QLatin1String(name), faults);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
}

int main(int argc, char* argv[]) {
    // The rows are written in the same local time the program reads them in.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QCoreApplication app(argc, argv);
    ReportCliRecordingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ReportCliRecording.moc"
