/*
 * Integrates the report's rows into power demand per clock-aligned block and energy per local day.
 * add() keeps each row as a pending span and integrates the previous span once this row tells how
 * long it held. finish() integrates the last span over one recording interval. It then turns the
 * block sums into mean demand, peaks and a load-duration list, and the day sums into energy, power
 * factor and voltage extremes. Blocks are keyed by their start in ms since the epoch, and days by
 * their local day number.
 */
#include "Demand.h"

#include "LocalClock.h"
#include "PowerFactor.h"

#include <algorithm>
#include <cmath>

DemandMeter::DemandMeter(int blockMinutes)
    : blockMs_(qint64(blockMinutes) * 60 * 1000), blockMinutes_(blockMinutes) {}

void DemandMeter::integrate(const Span& span, qint64 lengthMs) {
    // Local minus UTC for this row; subtracting it from a local block start gives the blocks_ key
    // in ms since the epoch.
    const qint64 offset = span.localMs - span.utcMs;
    const bool kwRead = !std::isnan(span.kw);
    const bool kvarRead = !std::isnan(span.kvar);
    qint64 at = span.localMs;
    const qint64 end = span.localMs + lengthMs;
    // Example with 15-minute blocks: a 120-s span from 10:14:00 local is cut into 60 s in the
    // 10:00 block and 60 s in the 10:15 block.
    while (at < end) {
        const qint64 blockStart = LocalClock::floorDiv(at, blockMs_) * blockMs_;
        const qint64 pieceEnd = std::min(end, blockStart + blockMs_);
        const double seconds = double(pieceEnd - at) / 1000;
        // Blocks divide a day, so a piece never crosses midnight either.
        const qint64 dayNumber = LocalClock::floorDiv(at, LocalClock::DayMs);
        Day& day = days_[dayNumber];
        // Day time grows even when neither power read, so a day's seconds covers every span that
        // falls on it.
        day.seconds += seconds;
        if (kwRead) {
            Block& block = blocks_[blockStart - offset];
            block.day = LocalClock::floorDiv(blockStart, LocalClock::DayMs);
            block.kwSeconds += span.kw * seconds;
            block.seconds += seconds;
            day.kwSeconds += span.kw * seconds;
        }
        if (kvarRead)
            day.kvarSeconds += span.kvar * seconds;
        // The power-factor sums take only the time where both powers read, so kW and kvar energy
        // cover the same stretch.
        if (kwRead && kvarRead) {
            day.pfKwSeconds += span.kw * seconds;
            day.pfKvarSeconds += span.kvar * seconds;
        }
        at = pieceEnd;
    }
}

void DemandMeter::add(const RowView& row) {
    if (pending_) {
        // After a break the span is one recording interval, not the time to this row; a negative
        // length is clamped to 0 so no energy is taken off.
        const qint64 length = row.step.breakBefore ? row.intervalMs : row.step.stepMs;
        integrate(*pending_, std::max<qint64>(length, 0));
    }
    pending_ = Span{row.row.timeMs, row.localMs, row.row.value(ReportRow::TotalKw),
                    row.row.value(ReportRow::TotalKvar)};
    kwLeftOut_.add(row.row, ReportRow::TotalKw);
    kvarLeftOut_.add(row.row, ReportRow::TotalKvar);

    // Voltage extremes go to the row's own local day; only the spans are split at edges.
    Day& day = days_[LocalClock::floorDiv(row.localMs, LocalClock::DayMs)];
    for (std::size_t p = 0; p < row.volts.size(); ++p) {
        const double v = row.volts[p];
        if (!row.counted[p] || std::isnan(v))
            continue;
        day.minV = std::min(day.minV.value_or(v), v);
        day.maxV = std::max(day.maxV.value_or(v), v);
    }
}

DemandResult DemandMeter::finish(qint64 intervalMs) {
    if (pending_)
        integrate(*pending_, std::max<qint64>(intervalMs, 0));
    pending_.reset();

    DemandResult r;
    r.blockMinutes = blockMinutes_;
    r.kwLeftOut = kwLeftOut_;
    r.kvarLeftOut = kvarLeftOut_;
    std::map<qint64, std::pair<double, qint64>> dayPeaks; // day number: kW, block start
    // Example: a 15-minute block (900 s) is complete once it was read for at least 810 s.
    const double complete = CompleteShare * double(blockMs_) / 1000;
    for (const auto& [start, block] : blocks_) {
        if (!(block.seconds > 0))
            continue;
        DemandBlock b;
        b.startMs = start;
        b.kw = block.kwSeconds / block.seconds;
        b.coveredSeconds = block.seconds;
        // A hair of rounding in the summed seconds must not make a full block partial.
        b.complete = block.seconds >= complete - 1e-6;
        r.profile.push_back(b);
        if (!b.complete)
            continue;
        r.loadDuration.push_back(b.kw);
        // Strictly greater, with blocks_ walked in start order, keeps the earliest block on a tie.
        if (!r.peakKw || b.kw > *r.peakKw) {
            r.peakKw = b.kw;
            r.peakStartMs = start;
        }
        // Day peaks are grouped by the local day the block starts on.
        auto peak = dayPeaks.find(block.day);
        if (peak == dayPeaks.end() || b.kw > peak->second.first)
            dayPeaks[block.day] = {b.kw, start};
    }
    std::sort(r.loadDuration.begin(), r.loadDuration.end(), std::greater<>());

    for (const auto& [number, day] : days_) {
        DayEnergy d;
        d.date = LocalClock::dateOf(number * LocalClock::DayMs);
        d.seconds = day.seconds;
        d.kwh = day.kwSeconds / 3600;
        d.kvarh = day.kvarSeconds / 3600;
        d.pf = PowerFactor::energyWeighted(day.pfKwSeconds, day.pfKvarSeconds);
        d.minV = day.minV;
        d.maxV = day.maxV;
        if (const auto peak = dayPeaks.find(number); peak != dayPeaks.end()) {
            d.peakDemandKw = peak->second.first;
            d.peakStartMs = peak->second.second;
        }
        r.kwh += d.kwh;
        r.kvarh += d.kvarh;
        // The whole-recording power-factor energies add only the time where both TKW and TKVAR
        // read.
        r.pfKwh += day.pfKwSeconds / 3600;
        r.pfKvarh += day.pfKvarSeconds / 3600;
        r.days.push_back(d);
    }
    return r;
}
