#pragma once

#include <QDate>
#include <QTimeZone>
#include <QtGlobal>

// Wall-clock time in one zone for a stream of instants: clock intervals, demand blocks and
// calendar days are cut on the local clock. The zone's offset is looked up once per stretch
// between two of its transitions, not once per row.
class LocalClock {
public:
    explicit LocalClock(QTimeZone zone);

    // Milliseconds ahead of UTC at `utcMs`.
    qint64 offsetMs(qint64 utcMs);
    qint64 localMs(qint64 utcMs) { return utcMs + offsetMs(utcMs); }

    // Floor division for times before 1970 too.
    static qint64 floorDiv(qint64 a, qint64 b);
    // The calendar date of a local time.
    static QDate dateOf(qint64 localMs);

    static constexpr qint64 DayMs = 86400000;

private:
    QTimeZone zone_;
    qint64 offset_ = 0;
    qint64 validFrom_ = 1;  // the cached offset holds for [validFrom_, validUntil_)
    qint64 validUntil_ = 0; // empty at first
};
