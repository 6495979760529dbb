#pragma once

#include "LiveReading.h"
#include "Quantities.h"

#include <array>

// The 31 plotted quantities, numbered by their wall index the same way on the live wall, the file
// wall and the single-graph windows; their labels and decimals are the catalogue's (Quantities).
class WallIndex {
public:
    static constexpr int Count = Quantities::Count;

    // What is charted and kept: the count scaled as the quantity is shown (raw / 10, raw / 1000
    // for power factors), rounded to its decimals as its text shows it, so the chart and the
    // history hold the same numbers.
    static double value(int index, const LiveReading& reading);
    static std::array<double, Count> values(const LiveReading& reading);
};
