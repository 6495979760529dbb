/*
 * Converts between the PC's local time, the meter's BCD set-clock fields and display strings.
 * bcdFromLocal formats the time with localText and parses it back through bcdFromText, so both
 * share one fixed 17-character layout.
 */
#include "MeterClockText.h"

#include <array>

namespace {
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
} // namespace

QString MeterClockText::localText(const QDateTime& local) {
    return local.toString(QStringLiteral("yy/MM/dd HH:mm:ss"));
}

std::optional<MeterClock> MeterClockText::bcdFromText(const QString& text) {
    if (text.size() != 17)
        return std::nullopt;
    // Zero-based start of each digit pair: year, month, day, hour, minute, second.
    constexpr std::array<int, 6> pairAt{0, 3, 6, 9, 12, 15};
    std::array<std::uint8_t, 6> bcd{};
    for (std::size_t i = 0; i < pairAt.size(); ++i) {
        const QChar tens = text.at(pairAt[i]);
        const QChar units = text.at(pairAt[i] + 1);
        // isDigit also accepts digits of other scripts, so the bound at '9' keeps each pair to
        // ASCII 0-9.
        if (!tens.isDigit() || !units.isDigit() || tens.unicode() > '9' || units.unicode() > '9')
            return std::nullopt;
        // Tens go in the high nibble, so "16" becomes 1*16+6 = 0x16.
        bcd[i] = std::uint8_t((tens.unicode() - '0') * 16 + (units.unicode() - '0'));
    }
    MeterClock clock;
    clock.ClockYear = bcd[0];
    clock.ClockMonth = bcd[1];
    clock.ClockDay = bcd[2];
    clock.ClockHour = bcd[3];
    clock.ClockMinute = bcd[4];
    clock.ClockSecond = bcd[5];
    return clock;
}

MeterClock MeterClockText::bcdFromLocal(const QDateTime& local) {
    // The text always has the fixed layout, so the pairs are always digits.
    return bcdFromText(localText(local)).value_or(MeterClock{});
}

QString MeterClockText::meterDisplay(const MeterClock& clock) {
    // Fields print as plain decimal with zero padding, so a month of 5 prints as "05".
    return twoDigits(clock.ClockYear) + QLatin1Char('/') + twoDigits(clock.ClockMonth) +
           QLatin1Char('/') + twoDigits(clock.ClockDay) + QLatin1Char(' ') +
           twoDigits(clock.ClockHour) + QLatin1Char(':') + twoDigits(clock.ClockMinute) +
           QLatin1Char(':') + twoDigits(clock.ClockSecond);
}

QString MeterClockText::pcDisplay(const QDateTime& local) {
    return local.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}
