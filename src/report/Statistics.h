#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// Plain statistics over a series of readings, as the power quality report states them.
//
// Percentiles interpolate linearly between the closest ranks: with the n values sorted as
// x[0] <= ... <= x[n-1], the p-th percentile (0..100) stands at rank h = (n - 1) * p / 100 and is
// x[floor h] + (h - floor h) * (x[floor h + 1] - x[floor h]). The 0th is the minimum, the 100th the
// maximum, and a single value is every percentile of itself (the usual spreadsheet
// PERCENTILE.INC).
class Statistics {
public:
    struct Summary {
        std::size_t count = 0;
        double min = 0, mean = 0, max = 0, p5 = 0, p95 = 0;
    };

    // Min, mean, max, 5th and 95th percentile; nothing for an empty series. `values` is
    // reordered.
    static std::optional<Summary> summarise(std::vector<double>& values);
    // One percentile of `values` (reordered); nothing for an empty series.
    static std::optional<double> percentile(std::vector<double>& values, double p);

    // The largest deviation of one of three phase voltages from their mean, divided by that
    // mean, in %; nothing when the mean is not above 0.
    static std::optional<double> unbalancePct(double v1, double v2, double v3);

    // The share of `values` within [low, high], in %; nothing for an empty series. The bounds
    // count as within even where they carry a rounding error (230 V * 0.9).
    static std::optional<double> sharePct(const std::vector<double>& values, double low,
                                          double high);
    // The share of `values` below `limit`, in %; nothing for an empty series.
    static std::optional<double> shareBelowPct(const std::vector<double>& values, double limit);

    // Energy of a series of power readings in kW taken every `intervalSeconds`: each reading
    // stands for one interval, so the sum of the readings times the interval, in kWh.
    static double energyKwh(const std::vector<double>& kw, double intervalSeconds);
};
