/*
 * Renders one wiring check, a PhasorModel and its findings, either as an aligned text table or as
 * an indented JSON object, each returned as UTF-8 bytes. Both forms pass every figure through
 * rounded, so no value shows as a negative zero, and text goes on through cell for fixed-width
 * columns. Findings come first, in the order given, then one row for each element of
 * model.elements.
 */
#include "WiringOutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cmath>

namespace {

// The meter's own resolution, and no "-0.0".
double rounded(double value, int decimals) {
    // Rounds half away from zero at the given decimals. For rounded(-0.04, 1), -0.4 rounds to -0.0
    // and divides back to -0.0, and the test below turns that into 0.0.
    const double scale = std::pow(10.0, decimals);
    const double r = std::round(value * scale) / scale;
    return r == 0 ? 0.0 : r;
}

// Formats at exactly decimals places and pads on the left to width, so 230.04 with 1 and 12
// becomes seven spaces then "230.0". A longer value is not cut.
QString cell(double value, int decimals, int width) {
    return QString::number(rounded(value, decimals), 'f', decimals).rightJustified(width);
}

} // namespace

QByteArray WiringOutput::text(const PhasorModel& model, const QList<WiringFinding>& findings) {
    QStringList lines;
    lines << QStringLiteral("Wiring %1: %2")
                 .arg(model.wiring, findings.isEmpty() ? QStringLiteral("OK: nothing wrong seen")
                                    : findings.size() == 1
                                        ? QStringLiteral("1 finding")
                                        : QStringLiteral("%1 findings").arg(findings.size()));
    // A phase of zero or below means the finding concerns no single phase, so the parenthesis is
    // left out.
    for (const WiringFinding& f : findings)
        lines << QStringLiteral("  %1%2: %3")
                     .arg(f.code,
                          f.phase > 0 ? QStringLiteral(" (phase %1)").arg(f.phase) : QString(),
                          f.text);
    lines << QString();
    lines << QStringLiteral("Phase        V (V)     I (A)        kW       PF   Theta (°)");
    for (const PhasorElement& e : model.elements)
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(QString::number(e.phase).leftJustified(5), cell(e.volts, 1, 12),
                          cell(e.amps, 1, 9), cell(e.kw, 3, 9), cell(e.pf, 3, 8),
                          cell(e.theta, 1, 11));
    // The neutral row fills the volts column with twelve spaces and shows only the amps.
    if (model.hasNeutralCurrent())
        lines
            << QStringLiteral("N     %1 %2").arg(QString(12, u' '), cell(model.neutralAmps, 1, 9));
    return (lines.join(u'\n') + u'\n').toUtf8();
}

QByteArray WiringOutput::json(const PhasorModel& model, const QList<WiringFinding>& findings) {
    QJsonArray found;
    for (const WiringFinding& f : findings)
        found.append(
            QJsonObject{{QStringLiteral("code"), f.code},
                        {QStringLiteral("phase"), f.phase > 0 ? QJsonValue(f.phase) : QJsonValue()},
                        {QStringLiteral("text"), f.text}});
    QJsonArray phases;
    // kW keeps four decimals here, against three in the text table.
    for (const PhasorElement& e : model.elements)
        phases.append(QJsonObject{{QStringLiteral("phase"), e.phase},
                                  {QStringLiteral("v"), rounded(e.volts, 1)},
                                  {QStringLiteral("i"), rounded(e.amps, 1)},
                                  {QStringLiteral("kw"), rounded(e.kw, 4)},
                                  {QStringLiteral("pf"), rounded(e.pf, 3)},
                                  {QStringLiteral("theta"), rounded(e.theta, 1)}});
    const QJsonObject o{{QStringLiteral("wiring"), model.wiring},
                        {QStringLiteral("ok"), findings.isEmpty()},
                        {QStringLiteral("findings"), found},
                        {QStringLiteral("phases"), phases}};
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}
