/*
 * Measures how far the meter's clock stands from the PC's, in whole seconds, and formats that as
 * signed text.
 */
#include "ClockDrift.h"

std::optional<qint64> ClockDrift::seconds(const QDateTime& meter, const QDateTime& pc) {
    if (!meter.isValid() || !pc.isValid())
        return std::nullopt;
    // Example: meter 10:00:03 against PC 10:00:00.900 gives 3, where the unrounded PC time would
    // give 2.
    const qint64 pcWhole = pc.toMSecsSinceEpoch() - pc.time().msec();
    return (meter.toMSecsSinceEpoch() - pcWhole) / 1000;
}

QString ClockDrift::text(const QDateTime& meter, const QDateTime& pc) {
    const auto drift = seconds(meter, pc);
    if (!drift)
        return QStringLiteral("unknown");
    return QStringLiteral("%1%2 s").arg(*drift > 0 ? QStringLiteral("+") : QString()).arg(*drift);
}
