#include "ReportJson.h"

#include "ReportText.h"

#include <QJsonDocument>
#include <cmath>

namespace {
// Six decimals are more than any meter reading carries, and keep float noise out of the text.
QJsonValue value(double v) {
    const double rounded = std::round(v * 1e6) / 1e6;
    return rounded == 0 ? 0.0 : rounded;
}
QJsonValue value(const std::optional<double>& v) {
    return v ? value(*v) : QJsonValue(QJsonValue::Null);
}
QJsonValue time(const std::optional<QDateTime>& at) {
    return at ? QJsonValue(ReportText::isoTime(*at)) : QJsonValue(QJsonValue::Null);
}
} // namespace

QJsonObject ReportJson::toJson(const ReportFigures& f) {
    QJsonObject o;
    o[QStringLiteral("source")] = f.source;
    o[QStringLiteral("wiring")] = f.wiring.isEmpty() ? QJsonValue() : QJsonValue(f.wiring);
    o[QStringLiteral("start")] = time(f.start);
    o[QStringLiteral("interval_s")] = value(f.intervalSeconds);
    o[QStringLiteral("samples")] = f.samples;
    o[QStringLiteral("duration_s")] = value(f.durationSeconds);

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
    o[QStringLiteral("peak_sample")] = f.peakSample ? QJsonValue(*f.peakSample + 1) : QJsonValue();
    o[QStringLiteral("peak_time")] = time(f.peakTime);
    o[QStringLiteral("energy_kwh")] = value(f.energyKwh);

    o[QStringLiteral("pf_mean")] = value(f.pfMean);
    o[QStringLiteral("pf_below_0_9_pct")] = value(f.pfBelow09Pct);
    return o;
}

QByteArray ReportJson::toBytes(const ReportFigures& figures) {
    return QJsonDocument(toJson(figures)).toJson(QJsonDocument::Indented);
}
