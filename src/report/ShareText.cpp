#include "ShareText.h"

#include <cmath>

namespace {
// Tenths of a per cent, cut towards zero, as "12.3 %".
QString tenthsText(unsigned long long tenths) {
    return QStringLiteral("%1.%2 %").arg(tenths / 10).arg(tenths % 10);
}
} // namespace

QString ShareText::percent(std::size_t part, std::size_t whole) {
    if (whole == 0)
        return QStringLiteral("-");
    if (part >= whole)
        return QStringLiteral("100.0 %");
    if (part == 0)
        return QStringLiteral("0.0 %");
    const unsigned long long tenths = (unsigned long long)part * 1000ULL / whole;
    return tenths == 0 ? QStringLiteral("< 0.1 %") : tenthsText(tenths);
}

QString ShareText::percent(double pct) {
    if (std::isnan(pct))
        return QStringLiteral("-");
    if (pct >= 100)
        return QStringLiteral("100.0 %");
    if (pct <= 0)
        return QStringLiteral("0.0 %");
    // A share that is a whole tenth can come out a hair below it (29 / 50 * 100): a tolerance far
    // under any share of a real count keeps it on its tenth.
    const auto tenths = (unsigned long long)std::floor(pct * 10 + 1e-9);
    return tenths == 0 ? QStringLiteral("< 0.1 %") : tenthsText(tenths);
}

QString ShareText::percent(const std::optional<double>& pct) {
    return pct ? percent(*pct) : QStringLiteral("-");
}
