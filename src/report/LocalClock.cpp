/*
 * Converts UTC instants to local wall-clock times in one zone, caching the offset together with
 * the stretch between the zone's transitions that it holds for, so consecutive rows reuse one
 * lookup. floorDiv and dateOf turn local milliseconds into calendar dates, rounding toward minus
 * infinity so instants before 1970 land on the right day.
 */
#include "LocalClock.h"

#include <QDateTime>
#include <limits>
#include <utility>

LocalClock::LocalClock(QTimeZone zone) : zone_(std::move(zone)) {}

qint64 LocalClock::offsetMs(qint64 utcMs) {
    // The initial range [1, 0) is empty, so the first call always looks the offset up.
    if (utcMs >= validFrom_ && utcMs < validUntil_)
        return offset_;
    // An invalid zone is read as UTC for all time, and the cache then never misses again.
    if (!zone_.isValid()) {
        offset_ = 0;
        validFrom_ = std::numeric_limits<qint64>::min();
        validUntil_ = std::numeric_limits<qint64>::max();
        return offset_;
    }
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone::utc());
    offset_ = qint64(zone_.offsetFromUtc(at)) * 1000;
    validFrom_ = std::numeric_limits<qint64>::min();
    validUntil_ = std::numeric_limits<qint64>::max();
    if (zone_.hasTransitions()) {
        // Asking one millisecond past the instant makes a transition exactly at `utcMs` count as
        // the start of this stretch.
        const QTimeZone::OffsetData previous = zone_.previousTransition(at.addMSecs(1));
        if (previous.atUtc.isValid())
            validFrom_ = previous.atUtc.toMSecsSinceEpoch();
        const QTimeZone::OffsetData next = zone_.nextTransition(at);
        if (next.atUtc.isValid())
            validUntil_ = next.atUtc.toMSecsSinceEpoch();
    }
    if (!(utcMs >= validFrom_ && utcMs < validUntil_)) {
        // A zone whose transitions do not frame the instant: ask again next time.
        validFrom_ = utcMs;
        validUntil_ = utcMs + 1;
    }
    return offset_;
}

qint64 LocalClock::floorDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    // For example, floorDiv(-1, 86400000): the quotient truncates to 0, the remainder is -1 and
    // the signs differ, so the result is -1 and one millisecond before the epoch falls on
    // 1969-12-31.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

QDate LocalClock::dateOf(qint64 localMs) {
    // 1970-01-01 is Julian day 2440588.
    return QDate::fromJulianDay(2440588 + floorDiv(localMs, DayMs));
}
