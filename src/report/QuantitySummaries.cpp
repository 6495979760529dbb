#include "QuantitySummaries.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace {
// The reading a kept float stands for: its shortest decimal text read back as a double. A meter
// reading has at most seven significant digits, which a float holds, so "230.4" comes back as the
// very double the cell was read as, not as 230.399994.
double recovered(float kept) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, kept);
    double value = kept;
    std::from_chars(text, written.ptr, value);
    return value;
}

// The p-th percentile as Statistics::percentile takes it, from floats: ranks are found among the
// floats (their order is the readings' order), and only the two values around the rank are turned
// back into readings.
double percentileOf(std::deque<float>& values, double p) {
    const double h = double(values.size() - 1) * p / 100;
    const auto low = std::size_t(h);
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(low), values.end());
    const double below = recovered(values[low]);
    if (low + 1 >= values.size() || h == double(low))
        return below;
    const double above =
        recovered(*std::min_element(values.begin() + std::ptrdiff_t(low) + 1, values.end()));
    return below + (h - double(low)) * (above - below);
}
} // namespace

QuantitySummaries::QuantitySummaries(bool keepValues) : keep_(keepValues) {}

void QuantitySummaries::add(const ReportRow& row) {
    for (int w = 0; w < ReportRow::QuantityCount; ++w) {
        Running& q = running_[std::size_t(w)];
        const double v = row.value(w);
        if (std::isnan(v)) {
            if (row.isOverload(w))
                ++q.overloads;
            else
                ++q.unreadable;
            continue;
        }
        ++q.count;
        q.sum += v;
        if (v < q.min)
            q.min = v;
        if (v > q.max)
            q.max = v;
        if (keep_)
            q.values.push_back(float(v));
    }
}

std::array<QuantityFigures, ReportRow::QuantityCount>
QuantitySummaries::finish(const std::array<bool, ReportRow::PhaseCount>& counted) {
    std::array<QuantityFigures, ReportRow::QuantityCount> out;
    for (int w = 0; w < ReportRow::QuantityCount; ++w) {
        Running& q = running_[std::size_t(w)];
        QuantityFigures& f = out[std::size_t(w)];
        f.counted = w >= 24 || counted[std::size_t(w / 8)];
        f.overloads = q.overloads;
        f.unreadable = q.unreadable;
        if (!f.counted || q.count == 0)
            continue;
        Statistics::Summary s;
        s.count = q.count;
        s.min = q.min;
        s.max = q.max;
        s.mean = q.sum / double(q.count);
        s.p5 = s.p95 = std::numeric_limits<double>::quiet_NaN();
        if (keep_) {
            s.p5 = percentileOf(q.values, 5);
            s.p95 = percentileOf(q.values, 95);
            std::deque<float>().swap(q.values);
        }
        f.summary = s;
    }
    return out;
}
