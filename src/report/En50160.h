#pragma once

#include "ReportInput.h"
#include "RowView.h"
#include "Unbalance.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

// One 10-minute clock interval (00:00 to 00:10, 00:10 to 00:20, ... on the local clock): the mean
// of the readings of each counted phase in it, and the unbalance over it.
struct TenMinuteValue {
    qint64 startMs = 0; // the interval's start, ms since the epoch
    std::size_t rows = 0;
    std::array<std::optional<double>, ReportRow::PhaseCount> volts;
    // Root mean square of the rows' unbalance, as instruments aggregate it.
    std::optional<double> unbalancePct;
};

// One line of the low-voltage supply assessment: a limit, the share of values that must keep it,
// the share that did, and the verdict.
struct En50160Criterion {
    enum class Id { Voltage95, VoltageAll, Frequency995, FrequencyAll, Unbalance95 };
    Id id = Id::Voltage95;
    QString key; // "voltage_95", "voltage_all", "frequency_99_5", "frequency_all", "unbalance_95"
    QString criterion;        // "Supply voltage (10-min means)"
    QString limit;            // "230 V ±10 %: 207.0 to 253.0 V"
    double low = 0, high = 0; // the limit in V, Hz or %
    double requiredPct = 0;
    // False for the unbalance of a single-phase wiring: it does not apply, and is no verdict.
    bool applicable = true;
    bool assessable = true;
    QString reason; // why it does not apply or is not assessable
    // Values within the limit and values in all; for the voltage, the phase with the lowest share.
    std::size_t within = 0, values = 0;
    std::optional<double> sharePct;
    bool pass = false; // for the voltage: every counted phase passes
    std::array<std::optional<double>, ReportRow::PhaseCount> phaseSharePct; // voltage only
    CellsLeftOut leftOut; // rows whose cells this criterion could not read
};

struct En50160Result {
    bool assessable = false;
    QString reason; // why not, when not assessable
    // Observed for less than the week the standard's shares are meant over.
    bool indicative = true;
    qint64 periodStartMs = 0,
           periodEndMs = 0;            // the first row to the end of the last row's interval
    std::size_t intervals = 0;         // 10-minute clock intervals the period spans
    std::size_t intervalsWithData = 0; // of those, the ones holding a row
    std::optional<double> dataSharePct;
    double nominalVoltage = 0;
    double nominalFrequency = 0;
    QString frequencySamples; // what the frequency shares were computed from
    QString unbalanceMethod;  // how the unbalance was estimated
    std::vector<En50160Criterion> criteria;
    std::vector<TenMinuteValue> tenMinute; // in row order

    // Every criterion that applies assessed and kept.
    bool pass() const;
};

// The low-voltage supply assessment (EN 50160) of a recording, row by row: 10-minute means of the
// voltages and the unbalance, 10-second means of the frequency. While every counted phase reads
// below 5 % of the nominal the supply is interrupted; such rows are left out of the means (the
// standard judges voltage and frequency "excluding the periods with interruptions"). A 10-minute
// interval holding rows of a gap's edge is averaged over the rows it holds.
//
// With rows coarser than 10 s each 10-second window holds one reading, so the frequency is judged
// reading by reading, and the result says so. A recording whose interval is longer than 10
// minutes has no 10-minute means to judge: not assessable.
class En50160Assessment {
public:
    // `unbalance`: how the wiring's voltages give an unbalance; nothing when they give none,
    // though it applies (two of three line voltages measured). `unbalanceApplies`: false for a
    // single-phase wiring; it also does not apply when no row counted all three phases.
    // `noUnbalanceReason` says why there is none. `nominalFrequency`: nothing to judge against
    // both 50 and 60 Hz and choose later.
    En50160Assessment(double nominalVoltage, std::optional<double> nominalFrequency,
                      std::optional<Unbalance::Method> unbalance, bool unbalanceApplies,
                      QString noUnbalanceReason);
    void add(const RowView& row);
    En50160Result finish(double nominalFrequency, qint64 intervalMs);

    static constexpr qint64 IntervalMs = 10 * 60 * 1000;
    static constexpr qint64 FrequencyWindowMs = 10 * 1000;

private:
    struct Interval {
        qint64 index = 0;
        TenMinuteValue value;
        std::array<double, ReportRow::PhaseCount> sums{};
        std::array<std::size_t, ReportRow::PhaseCount> counts{};
        double unbalanceSquares = 0;
        std::size_t unbalanceCount = 0;
    };
    struct FrequencyCount {
        double nominal = 0;
        std::size_t normal = 0;  // windows within ±1 %
        std::size_t extreme = 0; // windows within +4 % / -6 %
    };
    void closeInterval();
    void closeWindow();

    double nominalVoltage_;
    std::optional<Unbalance::Method> unbalance_;
    bool unbalanceApplies_;
    QString noUnbalanceReason_;
    std::vector<TenMinuteValue> intervals_;
    std::optional<Interval> open_;
    std::array<bool, ReportRow::PhaseCount> everCounted_{};
    CellsLeftOut voltageLeftOut_, unbalanceLeftOut_, frequencyLeftOut_;

    std::vector<FrequencyCount> frequency_;
    std::size_t windows_ = 0;
    std::optional<qint64> windowIndex_;
    double windowSum_ = 0;
    std::size_t windowCount_ = 0;

    std::optional<qint64> earliestMs_, earliestOffsetMs_, latestMs_;
};
