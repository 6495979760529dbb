/*
 * Computes the report's figures over plain vectors of readings. Percentiles use partial selection
 * instead of a full sort, so they reorder their input in place, while the share and energy
 * functions only read it.
 */
#include "Statistics.h"

#include <algorithm>
#include <cmath>

namespace {
// The value at `rank` of the sorted order, leaving everything before it no greater and
// everything after it no smaller.
double nth(std::vector<double>& values, std::size_t rank) {
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(rank), values.end());
    return values[rank];
}

// After nth(values, rank): the value at rank + 1 is the smallest of what follows.
double next(const std::vector<double>& values, std::size_t rank) {
    // Relies on the partition nth left: everything past rank is no smaller, so its minimum is the
    // next sorted value. This needs rank + 1 < size.
    return *std::min_element(values.begin() + std::ptrdiff_t(rank) + 1, values.end());
}

double interpolated(std::vector<double>& values, double p) {
    // Five values at p = 95 give h = 4 * 95 / 100 = 3.8, low = 3 and fraction 0.8, so the result
    // is x[3] + 0.8 * (x[4] - x[3]). An empty vector would make size() - 1 wrap around.
    const double h = double(values.size() - 1) * p / 100.0;
    const auto low = std::size_t(std::floor(h));
    const double below = nth(values, low);
    const double fraction = h - double(low);
    if (fraction == 0 || low + 1 >= values.size())
        return below;
    return below + fraction * (next(values, low) - below);
}
} // namespace

std::optional<double> Statistics::percentile(std::vector<double>& values, double p) {
    if (values.empty())
        return std::nullopt;
    // A p outside 0..100 is clamped, so 120 gives the maximum.
    return interpolated(values, std::clamp(p, 0.0, 100.0));
}

std::optional<Statistics::Summary> Statistics::summarise(std::vector<double>& values) {
    if (values.empty())
        return std::nullopt;
    Summary s;
    s.count = values.size();
    s.min = values[0];
    s.max = values[0];
    double sum = 0;
    for (const double v : values) {
        sum += v;
        if (v < s.min)
            s.min = v;
        if (v > s.max)
            s.max = v;
    }
    s.mean = sum / double(values.size());
    // Each percentile selects again on the already reordered vector. Min, max and mean do not
    // depend on the order.
    s.p5 = interpolated(values, 5);
    s.p95 = interpolated(values, 95);
    return s;
}

std::optional<double> Statistics::unbalancePct(double v1, double v2, double v3) {
    const double mean = (v1 + v2 + v3) / 3.0;
    // A NaN mean also fails this test and gives nothing.
    if (!(mean > 0))
        return std::nullopt;
    const double deviation =
        std::max({std::abs(v1 - mean), std::abs(v2 - mean), std::abs(v3 - mean)});
    // For 230, 230 and 220 V, the mean is 226.67, the largest deviation is 6.67, and the result is
    // 2.94 %.
    return deviation / mean * 100.0;
}

std::optional<double> Statistics::sharePct(const std::vector<double>& values, double low,
                                           double high) {
    if (values.empty())
        return std::nullopt;
    // The slack scales with the larger bound, about 2e-7 for bounds near 207 V.
    const double slack = 1e-9 * std::max(std::abs(low), std::abs(high));
    const auto within = std::count_if(values.begin(), values.end(), [&](double v) {
        return v >= low - slack && v <= high + slack;
    });
    return double(within) * 100.0 / double(values.size());
}

std::optional<double> Statistics::shareBelowPct(const std::vector<double>& values, double limit) {
    if (values.empty())
        return std::nullopt;
    // A value equal to the limit is not counted.
    const auto below =
        std::count_if(values.begin(), values.end(), [&](double v) { return v < limit; });
    return double(below) * 100.0 / double(values.size());
}

double Statistics::energyKwh(const std::vector<double>& kw, double intervalSeconds) {
    double sum = 0;
    for (const double v : kw)
        sum += v;
    // 3600 one-second readings of 1 kW sum to 3600, and 3600 * 1 / 3600 gives 1 kWh. An empty
    // series gives 0.
    return sum * intervalSeconds / 3600.0;
}
