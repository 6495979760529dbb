#pragma once

#include "ReportInput.h"
#include "Statistics.h"

#include <array>
#include <deque>
#include <limits>
#include <optional>

// One of the 31 quantities over the recording.
struct QuantityFigures {
    bool counted = true; // false: of a phase the wiring does not measure, so no figure
    std::size_t overloads = 0, unreadable = 0;
    // Min, mean and max exact; the 5th and 95th percentile (NaN when not kept) from the values
    // kept as float, so within a float's precision (7 significant digits).
    std::optional<Statistics::Summary> summary;
};

// Min, mean, max, 5th and 95th percentile of each quantity, row by row. Min, max and the sum are
// kept as they go; percentiles need every value, so those are kept as float (4 bytes each, in
// chunks that never need copying as they grow) when asked for.
class QuantitySummaries {
public:
    explicit QuantitySummaries(bool keepValues);
    void add(const ReportRow& row);
    // Quantities of a phase that does not count (phase w / 8 for w < 24) get no figure.
    std::array<QuantityFigures, ReportRow::QuantityCount>
    finish(const std::array<bool, ReportRow::PhaseCount>& counted);

private:
    struct Running {
        std::size_t count = 0, overloads = 0, unreadable = 0;
        double sum = 0;
        double min = std::numeric_limits<double>::infinity();
        double max = -std::numeric_limits<double>::infinity();
        std::deque<float> values;
    };
    bool keep_;
    std::array<Running, ReportRow::QuantityCount> running_;
};
