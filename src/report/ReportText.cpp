/*
 * Turns computed report figures and results into the report's text: small formatters give numbers,
 * percentages, durations and times one fixed form, and the line builders use them. verdicts and
 * notes read only ReportFigures, while recording, coverVerdicts and moreChecks also read the power
 * quality results in ReportResult. Each builder returns lines in a fixed order. A missing value
 * becomes "-" or a sentence saying why it is missing, so the printed pages and the screen always
 * show a line, even when nothing could be read.
 */
#include "ReportText.h"

#include "CsvWriter.h"
#include "ShareText.h"

#include <cmath>

namespace {
// "1 dip", "3 dips".
QString counted(qsizetype n, const char* noun) {
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(noun),
                                              n == 1 ? QString() : QStringLiteral("s"));
}
const QString PlusMinus = QStringLiteral("\u00b1");

// Zero also takes the plural: 0 gives "0 samples".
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

// Rounds at the requested decimals with std::round, which rounds halves away from zero, and then
// prints with that many fixed decimals: -0.04 at 1 decimal gives std::round(-0.4) = -0.0, which
// compares equal to 0 and prints as "0.0".
QString ReportText::number(double value, int decimals) {
    const double rounded = std::round(value * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
    // A negative value that rounds to zero would print "-0.0".
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', decimals);
}

QString ReportText::number(const std::optional<double>& value, int decimals) {
    return value ? number(*value, decimals) : QStringLiteral("-");
}

// Always one decimal followed by " %": 97.25 gives 972.5, rounds to 973, and prints "97.3 %".
QString ReportText::percent(const std::optional<double>& value) {
    return value ? number(*value, 1) + QStringLiteral(" %") : QStringLiteral("-");
}

QString ReportText::isoTime(const QDateTime& at) {
    // The same times as every CSV the program writes.
    return CsvWriter::isoTime(at);
}

// Rounds to whole seconds first, then splits into days, hours, minutes and seconds and leaves out
// zero parts: 3600 gives "1 h" and 90.4 gives "1 min 30 s".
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
    // Seconds are also written when every other part is zero, so 0 or 0.3 gives "0 s" instead of
    // an empty string.
    if (secs || parts.isEmpty())
        parts << QStringLiteral("%1 s").arg(secs);
    return parts.join(QLatin1Char(' '));
}

// Writes one line for each measured phase, then exactly one line each for unbalance, frequency,
// peak demand, energy and power factor, whatever data there is.
QStringList ReportText::verdicts(const ReportFigures& f) {
    QStringList lines;
    static const char* const phase[ReportFigures::PhaseCount] = {"V1", "V2", "V3"};
    for (int p = 0; p < ReportFigures::PhaseCount; ++p) {
        // A phase that was not measured gets no line at all, not even a "no sample" line.
        if (!f.phaseMeasured[std::size_t(p)])
            continue;
        // The ±10 % band is fixed text and is not taken from the figures. The nominal is printed
        // with up to six significant digits, so 230 gives "230" and 207.5 stays "207.5".
        const QString head = QStringLiteral("Voltage %1 within %2%3 % of %4 V: ")
                                 .arg(QLatin1String(phase[p]), PlusMinus, QStringLiteral("10"),
                                      QString::number(f.nominalVoltage, 'g', 6));
        const auto& share = f.voltageWithinPct[std::size_t(p)];
        lines << head + (share ? QStringLiteral("%1 %2").arg(
                                     ShareText::percent(share),
                                     ofSamples(f.voltageSamples[std::size_t(p)], f.samples))
                               : QStringLiteral("no readable sample"));
    }

    // The reason is chosen by the wiring text: an empty wiring says fewer than three phases,
    // wiring starting with "1P" says single-phase, and any other wiring is described as having two
    // of the three line voltages measured.
    if (!f.unbalanceApplicable)
        lines << QStringLiteral("Voltage unbalance: not applicable (%1)")
                     .arg(f.wiring.isEmpty() ? QStringLiteral("fewer than three phases measured")
                          : f.wiring.startsWith(QLatin1String("1P"))
                              ? f.wiring + QStringLiteral(", single-phase")
                              : f.wiring + QStringLiteral(", two of the three line voltages "
                                                          "measured"));
    else if (!f.unbalanceMaxPct)
        lines << QStringLiteral("Voltage unbalance: no sample with all three voltages readable");
    else
        lines << QStringLiteral("Voltage unbalance: max %1, 95th percentile %2, %3")
                     .arg(percent(f.unbalanceMaxPct), percent(f.unbalanceP95Pct),
                          ofSamples(f.unbalanceSamples, f.samples));

    // The nominal frequency is printed without decimals (50 gives "50"), and min and max with one
    // decimal.
    if (f.frequencyWithinPct)
        lines << QStringLiteral("Frequency within %1%2 % of %3 Hz: %4 %5 (min %6 Hz, max %7 Hz)")
                     .arg(PlusMinus, QStringLiteral("1"), number(f.frequencyNominal, 0),
                          ShareText::percent(f.frequencyWithinPct),
                          ofSamples(f.frequencySamples, f.samples), number(f.frequencyMin, 1),
                          number(f.frequencyMax, 1));
    else
        lines << QStringLiteral("Frequency: no readable sample");

    if (f.peakKw) {
        // Uses the peak's clock time when the rows have one, otherwise its 1-based row number:
        // peakSample 0 gives "sample 1".
        QString when =
            f.peakTime ? isoTime(*f.peakTime) : QStringLiteral("sample %1").arg(*f.peakSample + 1);
        lines << QStringLiteral("Peak total demand: %1 kW at %2").arg(number(*f.peakKw, 3), when);
    } else {
        lines << QStringLiteral("Peak total demand: no readable TKW sample");
    }

    // The order of checks matters. A missing energy figure is blamed on an unknown interval first,
    // and only when the interval is known is it blamed on TKW having no readable sample.
    if (f.energyKwh)
        lines << QStringLiteral(
                     "Energy (TKW over the time each row stands for): %1 kWh over %2, %3")
                     .arg(number(*f.energyKwh, 3), duration(*f.durationSeconds),
                          ofSamples(f.energySamples, f.samples));
    else if (!f.intervalSeconds)
        lines << QStringLiteral("Energy: not given, the interval between samples is unknown");
    else
        lines << QStringLiteral("Energy: no readable TKW sample");

    if (f.pfMean)
        lines << QStringLiteral("Power factor: mean %1, below 0.9 in %2 %3")
                     .arg(number(*f.pfMean, 3), ShareText::percent(f.pfBelow09Pct),
                          ofSamples(f.pfSamples, f.samples));
    else
        lines << QStringLiteral("Power factor: no readable sample");
    return lines;
}

// Only the two cell counts come from the figures; the percentile and power-factor lines are fixed
// text.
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

// QDateTime::fromMSecsSinceEpoch gives local time, so the result carries the local UTC offset, the
// same as isoTime.
QString ReportText::isoTimeMs(qint64 ms) {
    return isoTime(QDateTime::fromMSecsSinceEpoch(ms));
}

// Always four pairs in the order Site, Client, Operator, Notes, with "-" for an empty field.
QList<QPair<QString, QString>> ReportText::site(const ReportSite& s) {
    const QString none = QStringLiteral("-");
    return {qMakePair(QStringLiteral("Site"), s.site.isEmpty() ? none : s.site),
            qMakePair(QStringLiteral("Client"), s.client.isEmpty() ? none : s.client),
            qMakePair(QStringLiteral("Operator"), s.operatorName.isEmpty() ? none : s.operatorName),
            qMakePair(QStringLiteral("Notes"), s.notes.isEmpty() ? none : s.notes)};
}

QList<QPair<QString, QString>> ReportText::recording(const ReportResult& r) {
    const ReportFigures& f = r.figures;
    const PowerQualityResult& q = r.quality;
    QList<QPair<QString, QString>> lines;
    lines << qMakePair(QStringLiteral("Source"), f.source);
    lines << qMakePair(QStringLiteral("Wiring"), f.wiring.isEmpty()
                                                     ? QStringLiteral("not given in the recording")
                                                     : f.wiring);
    // A Period is given only for timed rows with both a first time and a start. Its end is the
    // last row's time plus one interval, so it covers the span the last row stands for: first 0,
    // last 600000 and interval 600000 ms end at 1200000 ms.
    if (r.timed && q.firstMs && f.start)
        lines << qMakePair(QStringLiteral("Period"),
                           QStringLiteral("%1 to %2")
                               .arg(isoTimeMs(*q.firstMs), isoTimeMs(*q.lastMs + q.intervalMs)));
    else
        lines << qMakePair(QStringLiteral("Start"),
                           f.start ? isoTime(*f.start) : QStringLiteral("not given"));
    // Without an interval, neither the duration nor the interval is known, and each says so.
    lines << qMakePair(QStringLiteral("Duration"), f.durationSeconds
                                                       ? duration(*f.durationSeconds)
                                                       : QStringLiteral("unknown (no interval)"));
    lines << qMakePair(QStringLiteral("Interval"), f.intervalSeconds ? duration(*f.intervalSeconds)
                                                                     : QStringLiteral("not given"));
    lines << qMakePair(QStringLiteral("Samples"), QString::number(f.samples));
    // The nominal is followed by the kind text from the quality result and by whether the user
    // chose it or it came from the wiring.
    lines << qMakePair(QStringLiteral("Nominal voltage"),
                       QStringLiteral("%1 V %2%3")
                           .arg(QString::number(f.nominalVoltage, 'g', 6), q.nominalVoltageKind,
                                q.nominalVoltageChosen ? QStringLiteral(" (chosen)")
                                                       : QStringLiteral(" (by the wiring)")));
    return lines;
}

QList<QPair<QString, QString>> ReportText::coverVerdicts(const ReportResult& r) {
    const PowerQualityResult& q = r.quality;
    const ReportFigures& f = r.figures;
    QList<QPair<QString, QString>> lines;
    const QString untimed = QStringLiteral("not given: the rows carry no times");

    const En50160Result& en = q.en50160;
    QString supply;
    // Untimed rows rule out the assessment before EN 50160's own reason is looked at. A result
    // counts as indicative when it was observed for less than a week, and the line also gives what
    // share of the 10-minute intervals hold data.
    if (!r.timed)
        supply = QStringLiteral("not assessable: the rows carry no times");
    else if (!en.assessable)
        supply = QStringLiteral("not assessable: %1").arg(en.reason);
    else
        supply =
            QStringLiteral("%1%2 (%3 of the 10-minute intervals hold data)")
                .arg(en.pass() ? QStringLiteral("PASS") : QStringLiteral("FAIL"),
                     en.indicative ? QStringLiteral(", indicative: observed for less than a week")
                                   : QString(),
                     ShareText::percent(en.dataSharePct));
    lines << qMakePair(QStringLiteral("EN 50160 (low voltage)"), supply);

    // Timed rows give five lines (events, peak demand, energy, power factor, capacitor bank).
    // Untimed rows give only the first three labels, each with the untimed text, and leave out the
    // power factor and capacitor lines.
    if (r.timed) {
        const PowerEventsResult& e = q.events;
        lines << qMakePair(QStringLiteral("Events"),
                           QStringLiteral("%1 (%2, %3, %4)")
                               .arg(e.events.size())
                               .arg(counted(e.count(PowerEvent::Kind::Dip), "dip"),
                                    counted(e.count(PowerEvent::Kind::Swell), "swell"),
                                    counted(e.count(PowerEvent::Kind::Interruption),
                                            "interruption")));
        const DemandResult& d = q.demand;
        // The peak demand is the highest complete block of the chosen length, shown with the time
        // its block starts. Without a complete block, the block length is still named.
        lines << qMakePair(QStringLiteral("Peak demand"),
                           d.peakKw
                               ? QStringLiteral("%1 kW (%2-minute block from %3)")
                                     .arg(number(*d.peakKw, 3))
                                     .arg(d.blockMinutes)
                                     .arg(isoTimeMs(*d.peakStartMs))
                               : QStringLiteral("no complete %1-minute block").arg(d.blockMinutes));
        lines << qMakePair(
            QStringLiteral("Energy"),
            QStringLiteral("%1 kWh, %2 kvarh").arg(number(d.kwh, 3), number(d.kvarh, 3)));
        const PowerFactorResult& pf = q.powerFactor;
        // "leading" is added only when the result flags it; the formula in brackets explains how
        // the value was weighted.
        lines << qMakePair(QStringLiteral("Power factor"),
                           pf.energyWeighted
                               ? number(*pf.energyWeighted, 3) +
                                     (pf.leading ? QStringLiteral(" leading") : QString()) +
                                     QStringLiteral(" (energy-weighted: kWh / sqrt(kWh\u00b2 + "
                                                    "kvarh\u00b2))")
                               : QStringLiteral("-"));
        // A positive kvar is the bank size needed. Zero or less means none is needed for the
        // target, and no figure at all gives "-".
        lines << qMakePair(
            QStringLiteral("Capacitor bank"),
            pf.capacitorKvar
                ? (*pf.capacitorKvar > 0
                       ? QStringLiteral("%1 kvar would raise it to %2 at the peak demand")
                             .arg(number(*pf.capacitorKvar, 1), number(pf.targetPf, 2))
                       : QStringLiteral("none needed for %1").arg(number(pf.targetPf, 2)))
                : QStringLiteral("-"));
    } else {
        for (const char* label : {"Events", "Peak demand", "Energy"})
            lines << qMakePair(QLatin1String(label), untimed);
    }
    // This line is added whether or not the rows are timed, as long as some TKW cell was readable.
    // The peak time falls back to the 1-based row number as in verdicts.
    if (f.peakKw)
        lines << qMakePair(QStringLiteral("Highest reading of TKW"),
                           QStringLiteral("%1 kW at %2")
                               .arg(number(*f.peakKw, 3),
                                    f.peakTime
                                        ? isoTime(*f.peakTime)
                                        : QStringLiteral("sample %1").arg(*f.peakSample + 1)));
    return lines;
}

QStringList ReportText::moreChecks(const ReportResult& r) {
    const PowerQualityResult& q = r.quality;
    QStringList lines;
    const UnbalanceFigures& cu = q.balance.current;
    // The method text stands in as the reason when current unbalance does not apply, and is named
    // in brackets when it does.
    if (!cu.applicable)
        lines << QStringLiteral("Current unbalance: not applicable (%1)").arg(cu.method);
    else if (!cu.maxPct)
        lines << QStringLiteral("Current unbalance: no sample with all three currents readable");
    else
        lines << QStringLiteral("Current unbalance (%1): max %2, mean %3, 95th percentile %4, of "
                                "%5 samples")
                     .arg(cu.method, percent(cu.maxPct), percent(cu.meanPct), percent(cu.p95Pct))
                     .arg(cu.samples);
    const QuantityFigures& i4 = q.neutralCurrent();
    if (i4.summary)
        lines << QStringLiteral("Neutral current I4: max %1 A, mean %2 A, 95th percentile %3 A")
                     .arg(number(i4.summary->max, 1), number(i4.summary->mean, 1),
                          number(i4.summary->p95, 1));
    else
        lines << QStringLiteral("Neutral current I4: no readable sample");
    // What each figure left out, and why.
    auto leftOut = [](const QString& figure, const CellsLeftOut& c) {
        // The row total comes from the counts' own total(), printed before the split into OL and
        // unreadable.
        return QStringLiteral("%1: %2 rows left out (%3 OL, %4 unreadable)")
            .arg(figure)
            .arg(c.total())
            .arg(c.overloads)
            .arg(c.unreadable);
    };
    // These four lines are always written, even with zero rows left out. EN 50160 criteria below
    // are listed only when they apply and left something out.
    lines << leftOut(QStringLiteral("Demand and energy (TKW)"), q.demand.kwLeftOut);
    lines << leftOut(QStringLiteral("Reactive energy (TKVAR)"), q.demand.kvarLeftOut);
    lines << leftOut(QStringLiteral("Events (voltages)"), q.events.leftOut);
    lines << leftOut(QStringLiteral("Voltage unbalance"), q.balance.voltage.leftOut);
    for (const En50160Criterion& c : q.en50160.criteria)
        if (c.applicable && c.leftOut.total() > 0)
            lines << leftOut(c.criterion, c.leftOut);
    return lines;
}
