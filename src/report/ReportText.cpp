#include "ReportText.h"

#include "CsvWriter.h"

#include <cmath>

namespace {
const QString PlusMinus = QStringLiteral("\u00b1");

QString samplesText(std::size_t n) {
    return n == 1 ? QStringLiteral("1 sample") : QStringLiteral("%1 samples").arg(n);
}

// "of 100 samples", and what was left out when that is fewer than the table holds.
QString ofSamples(std::size_t used, int samples) {
    QString text = QStringLiteral("of %1").arg(samplesText(used));
    if (used < std::size_t(samples))
        text += QStringLiteral(" with a readable value (%1 left out)").arg(samples - int(used));
    return text;
}
} // namespace

QString ReportText::number(double value, int decimals) {
    const double rounded = std::round(value * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
    // A negative value that rounds to zero would print "-0.0".
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', decimals);
}

QString ReportText::number(const std::optional<double>& value, int decimals) {
    return value ? number(*value, decimals) : QStringLiteral("-");
}

QString ReportText::percent(const std::optional<double>& value) {
    return value ? number(*value, 1) + QStringLiteral(" %") : QStringLiteral("-");
}

QString ReportText::isoTime(const QDateTime& at) {
    // The same times as every CSV the program writes.
    return CsvWriter::isoTime(at);
}

QString ReportText::duration(double seconds) {
    auto total = qint64(std::llround(seconds));
    const qint64 days = total / 86400;
    const qint64 hours = total / 3600 % 24;
    const qint64 minutes = total / 60 % 60;
    const qint64 secs = total % 60;
    QStringList parts;
    if (days)
        parts << QStringLiteral("%1 d").arg(days);
    if (hours)
        parts << QStringLiteral("%1 h").arg(hours);
    if (minutes)
        parts << QStringLiteral("%1 min").arg(minutes);
    if (secs || parts.isEmpty())
        parts << QStringLiteral("%1 s").arg(secs);
    return parts.join(QLatin1Char(' '));
}

QList<QPair<QString, QString>> ReportText::header(const ReportFigures& f) {
    const QString unknown = QStringLiteral("not given in the table");
    QList<QPair<QString, QString>> lines;
    lines << qMakePair(QStringLiteral("Source"), f.source);
    lines << qMakePair(QStringLiteral("Wiring"), f.wiring.isEmpty() ? unknown : f.wiring);
    lines << qMakePair(QStringLiteral("Start"), f.start ? isoTime(*f.start) : unknown);
    lines << qMakePair(QStringLiteral("Interval"),
                       f.intervalSeconds ? duration(*f.intervalSeconds) : unknown);
    lines << qMakePair(QStringLiteral("Duration"), f.durationSeconds
                                                       ? duration(*f.durationSeconds)
                                                       : QStringLiteral("unknown (no interval)"));
    lines << qMakePair(QStringLiteral("Samples"), QString::number(f.samples));
    lines << qMakePair(QStringLiteral("Nominal voltage"),
                       QString::number(f.nominalVoltage, 'g', 6) + QStringLiteral(" V"));
    return lines;
}

QStringList ReportText::verdicts(const ReportFigures& f) {
    QStringList lines;
    static const char* const phase[ReportFigures::PhaseCount] = {"V1", "V2", "V3"};
    for (int p = 0; p < ReportFigures::PhaseCount; ++p) {
        if (!f.phaseMeasured[std::size_t(p)])
            continue;
        const QString head = QStringLiteral("Voltage %1 within %2%3 % of %4 V: ")
                                 .arg(QLatin1String(phase[p]), PlusMinus, QStringLiteral("10"),
                                      QString::number(f.nominalVoltage, 'g', 6));
        const auto& share = f.voltageWithinPct[std::size_t(p)];
        lines << head + (share ? QStringLiteral("%1 %2").arg(
                                     percent(share),
                                     ofSamples(f.voltageSamples[std::size_t(p)], f.samples))
                               : QStringLiteral("no readable sample"));
    }

    if (!f.unbalanceApplicable)
        lines << QStringLiteral("Voltage unbalance: not applicable (%1)")
                     .arg(f.wiring.isEmpty() ? QStringLiteral("fewer than three phases measured")
                                             : f.wiring + QStringLiteral(", single-phase"));
    else if (!f.unbalanceMaxPct)
        lines << QStringLiteral("Voltage unbalance: no sample with all three voltages readable");
    else
        lines << QStringLiteral("Voltage unbalance: max %1, 95th percentile %2, %3")
                     .arg(percent(f.unbalanceMaxPct), percent(f.unbalanceP95Pct),
                          ofSamples(f.unbalanceSamples, f.samples));

    if (f.frequencyWithinPct)
        lines << QStringLiteral("Frequency within %1%2 % of %3 Hz: %4 %5 (min %6 Hz, max %7 Hz)")
                     .arg(PlusMinus, QStringLiteral("1"), number(f.frequencyNominal, 0),
                          percent(f.frequencyWithinPct), ofSamples(f.frequencySamples, f.samples),
                          number(f.frequencyMin, 1), number(f.frequencyMax, 1));
    else
        lines << QStringLiteral("Frequency: no readable sample");

    if (f.peakKw) {
        QString when =
            f.peakTime ? isoTime(*f.peakTime) : QStringLiteral("sample %1").arg(*f.peakSample + 1);
        lines << QStringLiteral("Peak total demand: %1 kW at %2").arg(number(*f.peakKw, 3), when);
    } else {
        lines << QStringLiteral("Peak total demand: no readable TKW sample");
    }

    if (f.energyKwh)
        lines << QStringLiteral("Energy (TKW times the interval): %1 kWh over %2, %3")
                     .arg(number(*f.energyKwh, 3), duration(*f.durationSeconds),
                          ofSamples(f.energySamples, f.samples));
    else if (!f.intervalSeconds)
        lines << QStringLiteral("Energy: not given, the interval between samples is unknown");
    else
        lines << QStringLiteral("Energy: no readable TKW sample");

    if (f.pfMean)
        lines << QStringLiteral("Power factor: mean %1, below 0.9 in %2 %3")
                     .arg(number(*f.pfMean, 3), percent(f.pfBelow09Pct),
                          ofSamples(f.pfSamples, f.samples));
    else
        lines << QStringLiteral("Power factor: no readable sample");
    return lines;
}

QStringList ReportText::notes(const ReportFigures& f) {
    QStringList lines;
    lines << QStringLiteral("Overload cells (OL): %1; unreadable cells (blank or text): %2. "
                            "Both are left out of every figure.")
                 .arg(f.overloadCells)
                 .arg(f.unreadableCells);
    lines << QStringLiteral("Percentiles interpolate linearly between the closest ranks "
                            "(rank (n - 1) p / 100 of the sorted values).");
    lines << QStringLiteral("Powers in kilo-units; power factor below 0.9 by its size, whatever "
                            "its sign.");
    return lines;
}
