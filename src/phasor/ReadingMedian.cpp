/*
 * Takes the value-by-value median of the readings that share the latest reading's wiring type.
 * Measurements are sorted and their middle taken. Angles are first brought within half a turn of
 * the first such reading's angle, so the median does not fall across the ±180 degree seam. Every
 * other field comes from the latest reading.
 */
#include "ReadingMedian.h"

#include <algorithm>
#include <vector>

namespace {

using Field = float LiveReading::*;

constexpr Field Values[] = {
    &LiveReading::V1,    &LiveReading::I1,    &LiveReading::V2,    &LiveReading::I2,
    &LiveReading::V3,    &LiveReading::I3,    &LiveReading::KW1,   &LiveReading::KVAR1,
    &LiveReading::KVA1,  &LiveReading::PF1,   &LiveReading::Hz1,   &LiveReading::KW2,
    &LiveReading::KVAR2, &LiveReading::KVA2,  &LiveReading::PF2,   &LiveReading::Hz2,
    &LiveReading::KW3,   &LiveReading::KVAR3, &LiveReading::KVA3,  &LiveReading::PF3,
    &LiveReading::Hz3,   &LiveReading::TKW,   &LiveReading::TKVAR, &LiveReading::TKVA,
    &LiveReading::TPF,   &LiveReading::Hz,    &LiveReading::I4,
};

// Angles in 0.1 degree counts.
constexpr Field Angles[] = {&LiveReading::Theta1, &LiveReading::Theta2, &LiveReading::Theta3,
                            &LiveReading::TTheta};

// For an even count, the mean of the two middle values: 1, 2, 3 and 10 give 2.5.
float median(std::vector<float> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Into (around - 1800, around + 1800].
float near(float angle, float around) {
    while (angle > around + 1800)
        angle -= 3600;
    while (angle <= around - 1800)
        angle += 3600;
    return angle;
}

} // namespace

LiveReading ReadingMedian::of(const QList<LiveReading>& readings) {
    if (readings.isEmpty())
        return {};
    LiveReading result = readings.last();
    // `same` always holds at least the latest reading, since it matches its own wire type, so
    // front() and median() never see an empty list.
    QList<LiveReading> same;
    for (const LiveReading& r : readings)
        if (r.WireType == result.WireType)
            same << r;
    for (Field f : Values) {
        std::vector<float> values;
        for (const LiveReading& r : same)
            values.push_back(r.*f);
        result.*f = median(values);
    }
    for (Field f : Angles) {
        std::vector<float> values;
        const float first = same.front().*f;
        for (const LiveReading& r : same)
            values.push_back(near(r.*f, first));
        // Example: 1790 and -1790 taken around 1790 become 1790 and 1810. Their median 1800 stays
        // 1800, where a plain median would give 0.
        result.*f = near(median(values), 0);
    }
    return result;
}
