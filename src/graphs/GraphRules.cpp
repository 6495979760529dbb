/*
 * Stateless helpers that turn counts and value bounds into axis ranges, and numbers into the texts
 * of the cursor read-out and range edits.
 */
#include "GraphRules.h"

#include "DisplayRules.h"

#include <algorithm>
#include <cmath>

bool GraphRules::usable(Range range) {
    return std::isfinite(range.min) && std::isfinite(range.max) && range.min < range.max;
}

GraphRules::Range GraphRules::stripWindow(quint64 samples) {
    // With 450 samples the window is 151..450; with 300 or fewer it stays 1..300.
    const double first = samples > quint64(StripLength) ? double(samples - StripLength + 1) : 1.0;
    return {first, first + StripLength - 1};
}

GraphRules::Range GraphRules::autoScale(double low, double high, int decimals) {
    if (low > high)
        std::swap(low, high);
    const double span = high - low;
    // Example: low 10, high 20 gives a span of 10 and the range 9.5..20.5.
    if (span > 0)
        return {low - span * 0.05, high + span * 0.05};
    // Flat line: 230 with 1 decimal gives max(2.3, 1.0), so 227.7..232.3. Zero with 3 decimals
    // gives max(0, 0.01), so −0.01..0.01.
    const double band = std::max(std::fabs(low) * 0.01, 10 * std::pow(10.0, -decimals));
    return {low - band, high + band};
}

GraphRules::Range GraphRules::pointRange(qsizetype points) {
    if (points < 2)
        return {0, 2};
    return {1, double(points)};
}

QString GraphRules::plainNumber(double value, const QLocale& locale) {
    // QString::number always writes a point, whatever the locale, so the point can be swapped for
    // the panel's separator.
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), DisplayRules::decimalSeparator(locale));
    return text;
}

QString GraphRules::valueText(double value, int decimals, const QLocale& locale) {
    // A value that rounds to zero carries no sign, as the panel's numbers do.
    const double step = std::pow(10.0, -decimals);
    // With 1 decimal, −0.04 is under half a step (0.05) and becomes 0, so it reads "0.0", not
    // "-0.0". NaN and infinities also read as zero.
    if (!std::isfinite(value) || std::fabs(value) < step / 2)
        value = 0.0;
    QString text = QString::number(value, 'f', decimals);
    // The 'f' format puts the point exactly `decimals` characters before the end, which is the
    // character replaced here.
    if (decimals > 0)
        text[text.size() - decimals - 1] = DisplayRules::decimalSeparator(locale);
    return text;
}
