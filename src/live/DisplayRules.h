#pragma once

#include <QLocale>
#include <QString>

// How the live values are written on the panel. Every value arrives as a raw meter count with its
// sign; these functions scale it and choose the unit. The locale supplies the decimal separator,
// so callers pass it in (the windows use the user's locale, tests a fixed one).
class DisplayRules {
public:
    // count / divisor written with a fixed count of decimals ("0.0", "0.00", "0.000"): a leading
    // digit, a minus sign for negatives, no digit grouping. The decimal value of the whole count
    // is rounded exactly, half away from zero: 11500 / 10000 is 1.15 and shows "1.2", which a
    // binary double (1.149999...) would not. `divisor` is a positive power of ten.
    static QString scaled(float count, int divisor, int decimals, const QLocale& locale);
    // The separator written between whole and decimal digits: the locale's when it is a single
    // ASCII character, "." otherwise. Files are single-byte text, and what is shown is what is
    // saved.
    static QChar decimalSeparator(const QLocale& locale);

    static QString voltage(float count, const QLocale& locale);       // "220.0 V"
    static QString current(float count, const QLocale& locale);       // "10.0 A"
    static QString activePower(float count, const QLocale& locale);   // "1.0 kW" / "1000.0 W"
    static QString reactivePower(float count, const QLocale& locale); // "kVar" / "Var"
    static QString apparentPower(float count, const QLocale& locale); // "kVa" / "VA"
    static QString powerFactor(float count, const QLocale& locale);   // "0.987"
    // Phase angle, frequency and neutral current in the small field: tenths, no unit.
    static QString tenths(float count, const QLocale& locale);

    // Energy counter values: above 1000 counts in thousands with three decimals.
    static QString energyActive(float count, const QLocale& locale);   // "123.456 kW" / "999.0 W"
    static QString energyReactive(float count, const QLocale& locale); // "kVar" / "Var"
    static QString energyApparent(float count, const QLocale& locale); // "kVa" / "VA"

    static QString thd(float count, const QLocale& locale);             // "3.25"
    static QString harmonicPercent(float count, const QLocale& locale); // "3.25 %"

private:
    static QString power(float count, const QLocale& locale, const char* bigUnit,
                         const char* smallUnit);
    static QString energy(float count, const QLocale& locale, const char* bigUnit,
                          const char* smallUnit);
};
