#include "DisplayRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

QChar DisplayRules::decimalSeparator(const QLocale& locale) {
    // Asked for every value shown; the locale's answer is kept until the locale changes.
    static thread_local QLocale asked = QLocale::c();
    static thread_local QChar answer = QLatin1Char('.');
    if (locale == asked)
        return answer;
    asked = locale;
    const QString point = locale.decimalPoint();
    if (point.size() == 1 && point[0].unicode() > 0x20 && point[0].unicode() < 0x7f)
        answer = point[0];
    else
        answer = QLatin1Char('.');
    return answer;
}

QString DisplayRules::scaled(float count, int divisor, int decimals, const QLocale& locale) {
    // Meter counts are whole numbers; a float holds every count it was given exactly (past 2^24 a
    // float is a whole number anyway), so the count is taken as the integer it stands for.
    // Anything beyond the meter's 32-bit counts is held to a bound that keeps the arithmetic below
    // in range.
    constexpr double Bound = 1e15;
    const std::int64_t whole =
        std::isfinite(count) ? std::llround(std::clamp(double(count), -Bound, Bound)) : 0;
    decimals = std::clamp(decimals, 0, 12);
    std::int64_t unitsPerStep = 1; // 10^decimals
    for (int i = 0; i < decimals; ++i)
        unitsPerStep *= 10;

    // |count| * 10^decimals / divisor, rounded half away from zero, in integers.
    const std::uint64_t magnitude =
        whole < 0 ? std::uint64_t(0) - std::uint64_t(whole) : std::uint64_t(whole);
    const std::uint64_t d = std::uint64_t(qMax(1, divisor));
    const std::uint64_t numerator = magnitude * std::uint64_t(unitsPerStep);
    std::uint64_t steps = numerator / d;
    if (2 * (numerator % d) >= d)
        ++steps;

    // Only the decimal separator is the user's: digits stay 0 to 9 and the sign a plain '-'
    // whatever the locale, so a Bengali, Arabic or Swedish desktop shows (and records) the same
    // number as any other, with no native digits, typographic minus or direction marks. A value
    // that rounds to zero carries no sign. Written right to left into a buffer: this runs for
    // every value on every polling tick.
    char16_t digits[48];
    char16_t* const end = digits + std::size(digits);
    char16_t* at = end;
    std::uint64_t rest = steps;
    for (int i = 0; i < decimals; ++i) {
        *--at = char16_t(u'0' + rest % 10);
        rest /= 10;
    }
    if (decimals > 0)
        *--at = decimalSeparator(locale).unicode();
    do {
        *--at = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (whole < 0 && steps != 0)
        *--at = u'-';
    return QString(reinterpret_cast<const QChar*>(at), end - at);
}

QString DisplayRules::voltage(float count, const QLocale& locale) {
    return scaled(count, 10, 1, locale) + QStringLiteral(" V");
}

QString DisplayRules::current(float count, const QLocale& locale) {
    return scaled(count, 10, 1, locale) + QStringLiteral(" A");
}

// The threshold compares the signed count and is strict: 10000 counts stay in watts, and a
// negative power always stays in the small unit.
QString DisplayRules::power(float count, const QLocale& locale, const char* bigUnit,
                            const char* smallUnit) {
    if (count > 10000.0f)
        return scaled(count, 10000, 1, locale) + QLatin1Char(' ') + QLatin1String(bigUnit);
    return scaled(count, 10, 1, locale) + QLatin1Char(' ') + QLatin1String(smallUnit);
}

QString DisplayRules::activePower(float count, const QLocale& locale) {
    return power(count, locale, "kW", "W");
}

QString DisplayRules::reactivePower(float count, const QLocale& locale) {
    return power(count, locale, "kVar", "Var");
}

QString DisplayRules::apparentPower(float count, const QLocale& locale) {
    return power(count, locale, "kVa", "VA");
}

QString DisplayRules::powerFactor(float count, const QLocale& locale) {
    return scaled(count, 1000, 3, locale);
}

QString DisplayRules::tenths(float count, const QLocale& locale) {
    return scaled(count, 10, 1, locale);
}

QString DisplayRules::energy(float count, const QLocale& locale, const char* bigUnit,
                             const char* smallUnit) {
    if (count > 1000.0f)
        return scaled(count, 1000, 3, locale) + QLatin1Char(' ') + QLatin1String(bigUnit);
    return scaled(count, 1, 1, locale) + QLatin1Char(' ') + QLatin1String(smallUnit);
}

QString DisplayRules::energyActive(float count, const QLocale& locale) {
    return energy(count, locale, "kW", "W");
}

QString DisplayRules::energyReactive(float count, const QLocale& locale) {
    return energy(count, locale, "kVar", "Var");
}

QString DisplayRules::energyApparent(float count, const QLocale& locale) {
    return energy(count, locale, "kVa", "VA");
}

QString DisplayRules::thd(float count, const QLocale& locale) {
    return scaled(count, 100, 2, locale);
}

QString DisplayRules::harmonicPercent(float count, const QLocale& locale) {
    return scaled(count, 100, 2, locale) + QStringLiteral(" %");
}
