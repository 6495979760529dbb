#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// How far the meter's clock stands from the PC's. The meter tells whole seconds, so the PC's time
// is taken to its whole second too: a meter that agrees reads a drift of 0, not -0.9.
namespace ClockDrift {
// The meter's time minus the PC's, in seconds: positive when the meter is ahead. Nothing when the
// meter's clock holds no valid date.
std::optional<qint64> seconds(const QDateTime& meter, const QDateTime& pc);
// "+3 s", "-75 s", "0 s"; "unknown" for a clock without a valid date.
QString text(const QDateTime& meter, const QDateTime& pc);
} // namespace ClockDrift
