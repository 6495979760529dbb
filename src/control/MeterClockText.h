#pragma once

#include "Session.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The clock window's rules: how the PC time becomes the BCD fields of a set command, and how the
// meter and PC clocks are written out for the user.
class MeterClockText {
public:
    // The PC's local time as the 17-character text "yy/mm/dd hh:mm:ss" (24-hour clock).
    static QString localText(const QDateTime& local);

    // BCD codes from the digit pairs at positions 1-2, 4-5, 7-8, 10-11, 13-14 and 16-17 of a
    // "yy/mm/dd hh:mm:ss" text; the separators may be any single characters. Nothing when the
    // text is not 17 characters long or a pair is not two decimal digits.
    static std::optional<MeterClock> bcdFromText(const QString& text);

    // The BCD codes of the set command for this local time.
    static MeterClock bcdFromLocal(const QDateTime& local);

    // The meter clock as read (plain decimal fields): "16/05/24 15:30:52".
    static QString meterDisplay(const MeterClock& clock);

    // The PC clock: "2016/05/24 15:30:52".
    static QString pcDisplay(const QDateTime& local);
};
