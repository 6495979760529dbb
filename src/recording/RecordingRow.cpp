/*
 * Turns one LiveReading and one reading of the PC clock into the text cells of a real-time list
 * row: the row number, the date, the time, then one cell per entry of Quantities::all. Power
 * quantities go through powerValue and every other quantity through scaled, with that quantity's
 * counts per unit and decimals. The header texts and the column width samples are built once, on
 * first use, and handed out by reference from then on.
 */
#include "RecordingRow.h"

#include "DisplayRules.h"
#include "Quantities.h"

namespace {
constexpr float PowerThreshold = 10000;
} // namespace

// A copy of the user's locale with digit grouping switched off, so 12345.6 shows as 12345.6 and
// not with a group separator.
QLocale RecordingRow::defaultLocale() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QString RecordingRow::scaled(float raw, int divisor, int decimals, const QLocale& locale) {
    return DisplayRules::scaled(raw, divisor, decimals, locale);
}

QString RecordingRow::powerValue(float raw, const QLocale& locale) {
    // Example: raw 123456 (12345.6 W) is above 10000, so it is divided by 10000 and shows as "12.3
    // k"; raw 10000 is not above it and shows as "1000.0".
    if (raw > PowerThreshold)
        return scaled(raw, 10000, 1, locale) + QStringLiteral(" k");
    return scaled(raw, 10, 1, locale);
}

QString RecordingRow::dateText(const QDateTime& now) {
    return now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).left(10);
}

QString RecordingRow::timeText(const QDateTime& now) {
    return now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).mid(11, 8);
}

QStringList RecordingRow::build(float number, const LiveReading& r, const QDateTime& now,
                                const QLocale& locale) {
    // Date and time are cut from one stamp so both come from the same reading of now: left(10) is
    // yyyy/MM/dd, and mid(11, 8) skips the space and takes HH:mm:ss.
    const QString stamp = now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    QStringList cells;
    cells.reserve(ColumnCount);
    // The row number is printed with no decimals, so 12.0 becomes "12".
    cells << QString::number(double(number), 'f', 0) << stamp.left(10) << stamp.mid(11, 8);
    for (const Quantity& q : Quantities::all) {
        // q.field is a pointer to a member of LiveReading, so this picks that quantity's raw value
        // out of the reading.
        const float raw = r.*q.field;
        cells << (q.isPower() ? powerValue(raw, locale)
                              : scaled(raw, q.countsPerUnit(), q.decimals(), locale));
    }
    return cells;
}

const QStringList& RecordingRow::headerTexts() {
    static const QStringList headers = [] {
        QStringList h{QStringLiteral("No.s"), QStringLiteral("Date"), QStringLiteral("Time")};
        for (const Quantity& q : Quantities::all)
            h << QString::fromLatin1(q.label);
        return h;
    }();
    return headers;
}

const QStringList& RecordingRow::widthSamples() {
    static const QStringList samples = [] {
        const QString six = QStringLiteral("AAAAAA");
        const QString nine = QStringLiteral("AAAAAAAAA");
        // The samples follow the column order: 3 for number, date and time, then 8, 2 × 8 and 7
        // for the quantities, 34 in all, matching ColumnCount.
        QStringList s{QStringLiteral(" 000000 "), QStringLiteral("AAAA/AA/AA"),
                      QStringLiteral("AA:AA:AA")};
        s << QStringLiteral("AAAAA") << six << nine << nine << six << six << six << six;
        for (int p = 2; p <= 3; ++p)
            s << six << six << nine << nine << six << six << six << six;
        s << six << nine << nine << six << six << six << six;
        return s;
    }();
    return samples;
}
