/*
 * Follows row times in arrival order, reporting each row's step from the row before and counting
 * rows, gaps and backward jumps. The interval is the one given or is learned from the steps, and
 * the learned interval tightens the gap threshold for later rows.
 */
#include "RowTimeline.h"

#include <algorithm>
#include <limits>

RowTimeline::RowTimeline(std::optional<qint64> intervalMs) {
    // A zero or negative interval counts as not given, so it is learned from the rows instead.
    if (intervalMs && *intervalMs > 0)
        given_ = intervalMs;
}

qint64 RowTimeline::intervalMs() const {
    return given_ ? *given_ : shortest_.value_or(0);
}

qint64 RowTimeline::gapThresholdMs() const {
    const qint64 interval = intervalMs();
    if (interval <= 0)
        return std::numeric_limits<qint64>::max();
    // With a 1000 ms interval the threshold is max(2000, 3000) = 3000; with 5000 ms it is
    // max(10000, 7000) = 10000.
    return std::max(2 * interval, interval + 2000);
}

RowTimeline::Step RowTimeline::advance(qint64 timeMs) {
    Step s;
    ++rows_;
    // These update before the first-row return, so a single row already sets earliest and latest.
    earliest_ = std::min(earliest_.value_or(timeMs), timeMs);
    latest_ = std::max(latest_.value_or(timeMs), timeMs);
    if (!last_) {
        last_ = timeMs;
        return s;
    }
    s.first = false;
    s.previousMs = *last_;
    s.stepMs = timeMs - *last_;
    if (s.stepMs < 0) {
        s.breakBefore = true;
        ++back_;
    } else if (s.stepMs > gapThresholdMs()) {
        s.breakBefore = true;
        ++gaps_;
    } else if (s.stepMs > 0 && (!shortest_ || s.stepMs < *shortest_)) {
        shortest_ = s.stepMs;
    }
    last_ = timeMs;
    return s;
}
