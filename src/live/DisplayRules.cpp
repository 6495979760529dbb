#include "DisplayRules.h"

#include <cmath>

QString DisplayRules::fixed(double value, int decimals, const QLocale& locale) {
    // A sign bit on a zero count, or a small negative value that rounds to zero, must not be
    // written "-0.0".
    const double scale = std::pow(10.0, decimals);
    if (std::round(std::fabs(value) * scale) == 0)
        value = 0.0;
    // Only the decimal separator is the user's: digits stay 0 to 9 and the sign a plain '-'
    // whatever the locale, so a Bengali, Arabic or Swedish desktop shows (and records) the same
    // number as any other, with no native digits, typographic minus or direction marks.
    QString text = QString::number(value, 'f', decimals);
    if (decimals > 0)
        text.replace(text.size() - decimals - 1, 1, locale.decimalPoint());
    return text;
}

QString DisplayRules::voltage(float count, const QLocale& locale) {
    return fixed(double(count) / 10.0, 1, locale) + QStringLiteral(" V");
}

QString DisplayRules::current(float count, const QLocale& locale) {
    return fixed(double(count) / 10.0, 1, locale) + QStringLiteral(" A");
}

// The threshold compares the signed count and is strict: 10000 counts stay in watts, and a
// negative power always stays in the small unit.
QString DisplayRules::power(float count, const QLocale& locale, const char* bigUnit,
                            const char* smallUnit) {
    if (count > 10000.0f)
        return fixed(double(count) / 10000.0, 1, locale) + QLatin1Char(' ') +
               QLatin1String(bigUnit);
    return fixed(double(count) / 10.0, 1, locale) + QLatin1Char(' ') + QLatin1String(smallUnit);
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
    return fixed(double(count) / 1000.0, 3, locale);
}

QString DisplayRules::tenths(float count, const QLocale& locale) {
    return fixed(double(count) / 10.0, 1, locale);
}

QString DisplayRules::energy(float count, const QLocale& locale, const char* bigUnit,
                             const char* smallUnit) {
    if (count > 1000.0f)
        return fixed(double(count) / 1000.0, 3, locale) + QLatin1Char(' ') + QLatin1String(bigUnit);
    return fixed(double(count), 1, locale) + QLatin1Char(' ') + QLatin1String(smallUnit);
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
    return fixed(double(count) / 100.0, 2, locale);
}

QString DisplayRules::harmonicPercent(float count, const QLocale& locale) {
    return fixed(double(count) / 100.0, 2, locale) + QStringLiteral(" %");
}
