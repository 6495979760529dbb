#pragma once

#include "LiveReading.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

// One row of the real-time list: 34 cells built from one consistent LiveReading and one reading
// of the PC clock, and the texts that frame the list (headers, column width samples).
class RecordingRow {
public:
    static constexpr int ColumnCount = 34;

    // Row `number`, the date and time from `now`, then the 31 live values in column order.
    static QStringList build(float number, const LiveReading& reading, const QDateTime& now,
                             const QLocale& locale = defaultLocale());

    // Active, reactive and apparent power, raw unit 0.1 W/var/VA: above 10000 in kilo-units with
    // " k" appended, otherwise in units.
    static QString powerValue(float raw, const QLocale& locale = defaultLocale());
    // raw / divisor (a power of ten) rounded exactly to `decimals` places, half away from zero,
    // always with a leading digit ("0.0", "0.000").
    static QString scaled(float raw, int divisor, int decimals,
                          const QLocale& locale = defaultLocale());

    static QString dateText(const QDateTime& now); // "yyyy/mm/dd"
    static QString timeText(const QDateTime& now); // "hh:nn:ss"

    static const QStringList& headerTexts();
    static const QStringList& widthSamples();

    // The user's decimal separator ("." where it is not plain ASCII), without digit grouping.
    static QLocale defaultLocale();
};
