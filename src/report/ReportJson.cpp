/*
 * Turns a report's figures, and then a whole report, into a JSON object whose keys a script reads,
 * and writes that object as indented text. The ReportResult overload starts from the ReportFigures
 * object and adds to it the site data, the supply assessment, events, demand, daily energy and
 * power-factor keys. Every number passes through the local rounding helper. A figure that is
 * absent becomes JSON null rather than being left out, so each key is present whatever the data
 * held. Events, days and the demand peak are filled only when the report's rows are timed.
 */
#include "ReportJson.h"

#include "ReportText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {
// Six decimals are more than any meter reading carries, and keep float noise out of the text.
QJsonValue value(double v) {
    // 0.1234567 becomes round(123456.7) / 1e6 = 0.123457.
    const double rounded = std::round(v * 1e6) / 1e6;
    // A result that rounded to -0.0, as -0.0000001 does, compares equal to zero and is written as
    // a plain 0.0, so the text never shows "-0".
    return rounded == 0 ? 0.0 : rounded;
}
QJsonValue value(const std::optional<double>& v) {
    return v ? value(*v) : QJsonValue(QJsonValue::Null);
}
QJsonValue time(const std::optional<QDateTime>& at) {
    return at ? QJsonValue(ReportText::isoTime(*at)) : QJsonValue(QJsonValue::Null);
}
// Event and demand times arrive as milliseconds since the epoch and reach the same ISO text as the
// QDateTime figures.
QJsonValue timeMs(const std::optional<qint64>& ms) {
    return ms ? QJsonValue(ReportText::isoTime(QDateTime::fromMSecsSinceEpoch(*ms)))
              : QJsonValue(QJsonValue::Null);
}
QJsonValue text(const QString& s) {
    // An empty site text is written as null, not as "".
    return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
}
} // namespace

QJsonObject ReportJson::toJson(const ReportFigures& f) {
    QJsonObject o;
    o[QStringLiteral("source")] = f.source;
    // An empty wiring text becomes null, since a default QJsonValue is null.
    o[QStringLiteral("wiring")] = f.wiring.isEmpty() ? QJsonValue() : QJsonValue(f.wiring);
    o[QStringLiteral("start")] = time(f.start);
    o[QStringLiteral("interval_s")] = value(f.intervalSeconds);
    o[QStringLiteral("samples")] = f.samples;
    o[QStringLiteral("duration_s")] = value(f.durationSeconds);

    // Each quantity becomes an object under its own name, beside the header keys. Without a
    // summary its statistics are null and count is 0, while the unit and the overload and
    // unreadable counts are still written.
    for (const ReportQuantity& q : f.quantities) {
        QJsonObject s;
        const auto& sum = q.summary;
        s[QStringLiteral("min")] = sum ? value(sum->min) : QJsonValue();
        s[QStringLiteral("mean")] = sum ? value(sum->mean) : QJsonValue();
        s[QStringLiteral("max")] = sum ? value(sum->max) : QJsonValue();
        s[QStringLiteral("p5")] = sum ? value(sum->p5) : QJsonValue();
        s[QStringLiteral("p95")] = sum ? value(sum->p95) : QJsonValue();
        s[QStringLiteral("unit")] = q.unit;
        s[QStringLiteral("count")] = qint64(sum ? sum->count : 0);
        s[QStringLiteral("overloads")] = qint64(q.overloads);
        s[QStringLiteral("unreadable")] = qint64(q.unreadable);
        o[q.name] = s;
    }
    o[QStringLiteral("overload_cells")] = qint64(f.overloadCells);
    o[QStringLiteral("unreadable_cells")] = qint64(f.unreadableCells);

    o[QStringLiteral("nominal_v")] = value(f.nominalVoltage);
    QJsonObject within;
    // The per-phase voltage shares are keyed V1 to V3 in phase order, index 0 being V1.
    static const char* const phase[ReportFigures::PhaseCount] = {"V1", "V2", "V3"};
    for (int p = 0; p < ReportFigures::PhaseCount; ++p)
        within[QLatin1String(phase[p])] = value(f.voltageWithinPct[std::size_t(p)]);
    o[QStringLiteral("voltage_within_pct")] = within;

    o[QStringLiteral("unbalance_applicable")] = f.unbalanceApplicable;
    o[QStringLiteral("unbalance_max_pct")] = value(f.unbalanceMaxPct);
    o[QStringLiteral("unbalance_p95_pct")] = value(f.unbalanceP95Pct);

    o[QStringLiteral("frequency_min")] = value(f.frequencyMin);
    o[QStringLiteral("frequency_max")] = value(f.frequencyMax);
    o[QStringLiteral("frequency_nominal_hz")] = value(f.frequencyNominal);
    o[QStringLiteral("frequency_within_pct")] = value(f.frequencyWithinPct);

    o[QStringLiteral("peak_kw")] = value(f.peakKw);
    // The peak's sample index is held from zero and written from one: index 0 becomes 1.
    o[QStringLiteral("peak_sample")] = f.peakSample ? QJsonValue(*f.peakSample + 1) : QJsonValue();
    o[QStringLiteral("peak_time")] = time(f.peakTime);
    o[QStringLiteral("energy_kwh")] = value(f.energyKwh);

    o[QStringLiteral("pf_mean")] = value(f.pfMean);
    o[QStringLiteral("pf_below_0_9_pct")] = value(f.pfBelow09Pct);
    return o;
}

QJsonObject ReportJson::toJson(const ReportResult& report) {
    // Starting from the figures' object means the whole report also holds every key the figures
    // alone would give.
    QJsonObject o = toJson(report.figures);
    const PowerQualityResult& q = report.quality;
    o[QStringLiteral("schema_version")] = SchemaVersion;

    QJsonObject site;
    site[QStringLiteral("site")] = text(report.site.site);
    site[QStringLiteral("client")] = text(report.site.client);
    site[QStringLiteral("operator")] = text(report.site.operatorName);
    site[QStringLiteral("notes")] = text(report.site.notes);
    o[QStringLiteral("site")] = site;
    o[QStringLiteral("nominal_v_kind")] = q.nominalVoltageKind;
    o[QStringLiteral("nominal_v_chosen")] = q.nominalVoltageChosen;

    // The supply assessment.
    const En50160Result& en = q.en50160;
    // The criteria list is written only when the rows are timed and the assessment found enough to
    // judge. Otherwise en50160 and en50160_pass are null and en50160_reason says why: the
    // assessment's own reason for timed rows, the fixed text for untimed ones.
    const bool assessable = report.timed && en.assessable;
    if (assessable) {
        QJsonArray criteria;
        for (const En50160Criterion& c : en.criteria) {
            // Criteria that do not apply are left out of the list entirely rather than written as
            // null.
            if (!c.applicable)
                continue;
            QJsonObject line;
            line[QStringLiteral("key")] = c.key;
            line[QStringLiteral("criterion")] = c.criterion;
            line[QStringLiteral("limit")] = c.limit;
            line[QStringLiteral("required_pct")] = value(c.requiredPct);
            line[QStringLiteral("share_pct")] = value(c.sharePct);
            // A criterion that applies but could not be judged keeps its key, limit and share,
            // with pass null.
            line[QStringLiteral("pass")] = c.assessable ? QJsonValue(c.pass) : QJsonValue();
            line[QStringLiteral("reason")] = text(c.reason);
            criteria.append(line);
        }
        o[QStringLiteral("en50160")] = criteria;
        // The reason key is written as null rather than omitted, so it appears in both branches.
        o[QStringLiteral("en50160_reason")] = QJsonValue();
        o[QStringLiteral("en50160_pass")] = en.pass();
    } else {
        o[QStringLiteral("en50160")] = QJsonValue();
        o[QStringLiteral("en50160_reason")] =
            report.timed ? en.reason
                         : QStringLiteral("the rows carry no times and the interval is unknown");
        o[QStringLiteral("en50160_pass")] = QJsonValue();
    }
    // These four keys are written in both branches, even when no criteria list exists.
    o[QStringLiteral("en50160_indicative")] = en.indicative;
    o[QStringLiteral("en50160_data_share_pct")] = value(en.dataSharePct);
    o[QStringLiteral("frequency_samples")] = text(en.frequencySamples);
    o[QStringLiteral("unbalance_method")] = text(en.unbalanceMethod);

    // Events, at the recording's resolution.
    QJsonArray events;
    // Untimed rows give an empty events array, not null.
    if (report.timed)
        for (const PowerEvent& e : q.events.events) {
            QJsonObject event;
            event[QStringLiteral("kind")] = PowerEvent::kindName(e.kind);
            QJsonArray phases;
            // Phases are listed from one: flags set for phases 0 and 2 give [1, 3].
            for (int p = 0; p < ReportRow::PhaseCount; ++p)
                if (e.phases[std::size_t(p)])
                    phases.append(p + 1);
            event[QStringLiteral("phases")] = phases;
            event[QStringLiteral("start")] = timeMs(e.startMs);
            // Milliseconds become seconds before rounding: 1500 ms gives 1.5.
            event[QStringLiteral("duration_s")] = value(double(e.durationMs) / 1000.0);
            event[QStringLiteral("extreme_v")] = value(e.extremeV);
            event[QStringLiteral("cut")] = e.cut();
            events.append(event);
        }
    o[QStringLiteral("events")] = events;
    o[QStringLiteral("events_resolution_s")] =
        report.timed ? value(double(q.events.resolutionMs) / 1000.0) : QJsonValue();

    // Demand, energy per day and the power factor a bill sees.
    const DemandResult& d = q.demand;
    QJsonObject demand;
    // The block length is written even for untimed rows, while the peak and its start are null
    // then.
    demand[QStringLiteral("block_min")] = d.blockMinutes;
    demand[QStringLiteral("peak_kw")] = report.timed ? value(d.peakKw) : QJsonValue();
    demand[QStringLiteral("peak_start")] = report.timed ? timeMs(d.peakStartMs) : QJsonValue();
    o[QStringLiteral("demand")] = demand;
    QJsonArray days;
    // As with events, untimed rows leave the days array empty rather than null.
    if (report.timed)
        for (const DayEnergy& day : d.days) {
            QJsonObject line;
            line[QStringLiteral("date")] = day.date.toString(Qt::ISODate);
            line[QStringLiteral("kwh")] = value(day.kwh);
            line[QStringLiteral("kvarh")] = value(day.kvarh);
            line[QStringLiteral("peak_demand_kw")] = value(day.peakDemandKw);
            line[QStringLiteral("pf")] = value(day.pf);
            line[QStringLiteral("min_v")] = value(day.minV);
            line[QStringLiteral("max_v")] = value(day.maxV);
            days.append(line);
        }
    o[QStringLiteral("days")] = days;
    o[QStringLiteral("pf_energy_weighted")] =
        report.timed ? value(q.powerFactor.energyWeighted) : QJsonValue();
    o[QStringLiteral("capacitor_kvar")] =
        report.timed ? value(q.powerFactor.capacitorKvar) : QJsonValue();
    // The target power factor does not depend on timing and is always written, unlike the
    // energy-weighted factor and the capacitor size above it.
    o[QStringLiteral("target_pf")] = value(q.powerFactor.targetPf);

    // Current unbalance sits at the top level, beside the voltage unbalance keys that come from
    // the figures.
    const UnbalanceFigures& cu = q.balance.current;
    o[QStringLiteral("current_unbalance_max_pct")] = value(cu.maxPct);
    o[QStringLiteral("current_unbalance_p95_pct")] = value(cu.p95Pct);
    o[QStringLiteral("notes")] = QJsonArray::fromStringList(q.notes);
    return o;
}

QByteArray ReportJson::toBytes(const ReportResult& report) {
    // Both byte forms serialise the matching toJson object in QJsonDocument's indented layout.
    return QJsonDocument(toJson(report)).toJson(QJsonDocument::Indented);
}

QByteArray ReportJson::toBytes(const ReportFigures& figures) {
    return QJsonDocument(toJson(figures)).toJson(QJsonDocument::Indented);
}
