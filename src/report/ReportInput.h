#pragma once

#include "PanelRules.h"

#include <QTimeZone>
#include <QtGlobal>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

// One row of a recording as the power quality engine takes it: the row's own time and the 31
// recorded quantities in wall index order (phase 1 at 0..7, phase 2 at 8..15, phase 3 at 16..23,
// then I4, TKW, TKVAR, TKVA, PF, Hz, Theta), in the report's units (V, A, kW, kvar, kVA, PF, Hz,
// degrees). A cell without a number holds NaN and says whether it was an overload ("OL") or
// unreadable, so every figure can tell how many of each it left out.
struct ReportRow {
    static constexpr int QuantityCount = 31;
    static constexpr int PhaseCount = 3;
    static constexpr std::array<int, PhaseCount> Voltage = {0, 8, 16};
    static constexpr std::array<int, PhaseCount> Current = {1, 9, 17};
    static constexpr int NeutralCurrent = 24; // I4
    static constexpr int TotalKw = 25;
    static constexpr int TotalKvar = 26;
    static constexpr int TotalPf = 28;
    static constexpr int Frequency = 29;

    qint64 timeMs = 0; // milliseconds since 1970-01-01T00:00:00Z, from the row itself
    std::array<double, QuantityCount> values;
    std::uint32_t overloads = 0; // bit w: cell w was an overload

    // Every cell starts unreadable.
    ReportRow() { values.fill(std::numeric_limits<double>::quiet_NaN()); }

    void set(int w, double value) {
        values[std::size_t(w)] = value;
        overloads &= ~bit(w);
    }
    void setOverload(int w) {
        values[std::size_t(w)] = std::numeric_limits<double>::quiet_NaN();
        overloads |= bit(w);
    }
    void setUnreadable(int w) {
        values[std::size_t(w)] = std::numeric_limits<double>::quiet_NaN();
        overloads &= ~bit(w);
    }
    double value(int w) const { return values[std::size_t(w)]; }
    bool readable(int w) const { return !std::isnan(values[std::size_t(w)]); }
    bool isOverload(int w) const { return !readable(w) && (overloads & bit(w)) != 0; }

private:
    static std::uint32_t bit(int w) { return std::uint32_t(1) << unsigned(w); }
};

// How many rows a figure left out, and why: cells that were an overload, or unreadable.
struct CellsLeftOut {
    std::size_t overloads = 0;
    std::size_t unreadable = 0;

    std::size_t total() const { return overloads + unreadable; }
    // Counts cell w of `row` when it holds no number.
    void add(const ReportRow& row, int w) {
        if (row.readable(w))
            return;
        if (row.isOverload(w))
            ++overloads;
        else
            ++unreadable;
    }
    // Counts `row` once when one of the cells `wanted` marks holds no number: as an overload when
    // any of them is one.
    template <std::size_t N>
    void addAny(const ReportRow& row, const std::array<int, N>& cells,
                const std::array<bool, N>& wanted) {
        bool missing = false, overload = false;
        for (std::size_t k = 0; k < N; ++k)
            if (wanted[k] && !row.readable(cells[k])) {
                missing = true;
                overload = overload || row.isOverload(cells[k]);
            }
        if (overload)
            ++overloads;
        else if (missing)
            ++unreadable;
    }
};

// What the engine needs to know once, before the first row.
struct ReportSetup {
    // The recording's wiring; nothing when it does not say (a phase then counts from the first
    // row that reads its voltage above 5 % of the nominal).
    std::optional<Wiring> wiring;
    // The user's nominal voltage; nothing: 230 V phase-to-neutral for 3P4W and the single-phase
    // wirings, 400 V line-to-line for the 3P3W wirings.
    std::optional<double> nominalVoltage;
    // 50 or 60 Hz when the user set it; nothing: whichever is nearer to the median frequency of
    // the rows that read one above 0.
    std::optional<double> nominalFrequency;
    int demandBlockMinutes = 15; // 15, 30 or 60
    double targetPf = 0.95;
    // Between rows, when the recording's header tells it; nothing: the shortest step seen between
    // two rows.
    std::optional<qint64> intervalMs;
    // Calendar days, clock intervals and demand blocks follow this zone's clock.
    QTimeZone zone = QTimeZone::systemTimeZone();
    // Keeps each readable value as a float (4 bytes a value) for the 5th and 95th percentiles;
    // without it the engine's memory does not grow with the rows and percentiles are not given.
    bool percentiles = true;
};
