#pragma once

#include "ReportInput.h"
#include "RowTimeline.h"

#include <array>
#include <optional>

// One row as the engine's figures see it, worked out once: its time on the local clock, where it
// stands after the row before, the voltages of the phases that count, and whether the supply was
// there at all.
struct RowView {
    explicit RowView(const ReportRow& of) : row(of) {}

    const ReportRow& row;
    qint64 localMs = 0;
    RowTimeline::Step step;
    qint64 intervalMs = 0; // the recording interval as known at this row; 0 before any
    std::array<bool, ReportRow::PhaseCount> counted{};
    // The counted phases' voltages; NaN where the cell held no number or the phase does not count.
    std::array<double, ReportRow::PhaseCount> volts{};
    // Every counted phase read below 5 % of the nominal: nothing to measure a supply by.
    bool supplyAbsent = false;
    // Of the three voltages, by the wiring's method; nothing unless all three count and read.
    std::optional<double> voltageUnbalancePct;
};
