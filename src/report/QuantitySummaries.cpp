#include "QuantitySummaries.h"

#include <cmath>
#include <vector>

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
            std::vector<double> values(q.values.begin(), q.values.end());
            std::deque<float>().swap(q.values);
            s.p5 = *Statistics::percentile(values, 5);
            s.p95 = *Statistics::percentile(values, 95);
        }
        f.summary = s;
    }
    return out;
}
