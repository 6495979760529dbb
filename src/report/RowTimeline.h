#pragma once

#include <QtGlobal>
#include <cstddef>
#include <optional>

// The rows' own times, one after the other: the step from the row before, and whether the data
// broke off in between. A break is a gap (a step longer than twice the interval, and at least two
// seconds more than one interval, so a clock that ticks late now and then makes none) or a time
// that went back. Figures that span rows (events, energy) never bridge a break: the time missing
// is neither load nor supply.
class RowTimeline {
public:
    explicit RowTimeline(std::optional<qint64> intervalMs);

    struct Step {
        bool first = true;        // no row before
        bool breakBefore = false; // gap or time going back since the row before
        qint64 previousMs = 0;    // the row before's time
        qint64 stepMs = 0;        // from the row before
    };
    Step advance(qint64 timeMs);

    // The interval given, else the shortest positive step seen so far; 0 before any.
    qint64 intervalMs() const;
    bool intervalGiven() const { return given_.has_value(); }
    qint64 gapThresholdMs() const;

    // The earliest and the latest row time seen, whatever their order.
    std::optional<qint64> earliestMs() const { return earliest_; }
    std::optional<qint64> latestMs() const { return latest_; }
    std::optional<qint64> lastMs() const { return last_; }
    std::size_t rows() const { return rows_; }
    std::size_t gaps() const { return gaps_; }
    std::size_t timeWentBack() const { return back_; }

private:
    std::optional<qint64> given_;
    std::optional<qint64> shortest_;
    std::optional<qint64> earliest_, latest_, last_;
    std::size_t rows_ = 0, gaps_ = 0, back_ = 0;
};
