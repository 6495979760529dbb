#pragma once

#include "ReportInput.h"
#include "RowView.h"

#include <QDate>
#include <map>
#include <optional>
#include <vector>

// One demand block: a clock-aligned stretch of 15, 30 or 60 minutes on the local clock.
struct DemandBlock {
    qint64 startMs = 0;        // ms since the epoch
    double kw = 0;             // mean TKW over the time it was read
    double coveredSeconds = 0; // time in the block with a readable TKW
    bool complete = false;     // read for at least 90 % of the block
};

// One local calendar day.
struct DayEnergy {
    QDate date;
    double seconds = 0; // time the rows cover on that day
    double kwh = 0;
    double kvarh = 0;
    std::optional<double> peakDemandKw; // of the complete blocks starting that day
    std::optional<qint64> peakStartMs;
    std::optional<double> pf;         // energy-weighted, over the time both TKW and TKVAR read
    std::optional<double> minV, maxV; // of the counted phases' readings
};

struct DemandResult {
    int blockMinutes = 15;
    std::vector<DemandBlock> profile; // in time order; only blocks with a readable TKW
    std::vector<double> loadDuration; // the complete blocks' demand, largest first
    std::optional<double> peakKw;     // of the complete blocks; the earliest on a tie
    std::optional<qint64> peakStartMs;
    double kwh = 0, kvarh = 0;     // of the whole recording
    double pfKwh = 0, pfKvarh = 0; // over the time both TKW and TKVAR read
    std::vector<DayEnergy> days;   // in date order
    CellsLeftOut kwLeftOut, kvarLeftOut;
};

// Energy and demand from the rows' own times. Each row's power holds from its time until the next
// row's (a step, as the meter's reading stands for the interval it opens), so a row's energy is
// its kW times the time to the next row. Across a gap, or after the last row, a row stands for
// one recording interval only: the missing time is neither counted as load nor as no load. A row
// whose TKW (TKVAR) held no number adds nothing to the active (reactive) energy, and its time
// does not count as read either.
//
// Blocks and days are cut on the local clock; a row's span that crosses a block's edge is split
// at the edge. A block's demand is its energy over the time it was read; only a block read for at
// least 90 % of its length (say 14 of 15 one-minute rows) is complete and can be a peak.
class DemandMeter {
public:
    explicit DemandMeter(int blockMinutes);
    void add(const RowView& row);
    DemandResult finish(qint64 intervalMs);

    static constexpr double CompleteShare = 0.9;

private:
    struct Span {
        qint64 utcMs = 0, localMs = 0;
        double kw = 0, kvar = 0;
    };
    struct Block {
        qint64 day = 0;
        double kwSeconds = 0; // kW times seconds
        double seconds = 0;
    };
    struct Day {
        double seconds = 0;
        double kwSeconds = 0, kvarSeconds = 0;
        double pfKwSeconds = 0, pfKvarSeconds = 0;
        std::optional<double> minV, maxV;
    };
    void integrate(const Span& span, qint64 lengthMs);

    qint64 blockMs_;
    int blockMinutes_;
    std::optional<Span> pending_;
    std::map<qint64, Block> blocks_; // by start, ms since the epoch
    std::map<qint64, Day> days_;     // by local day number
    CellsLeftOut kwLeftOut_, kvarLeftOut_;
};
