#pragma once

#include "LiveReading.h"

#include <QString>
#include <array>

// The 31 plotted quantities, numbered 0..30 the same way on the live wall, the file wall and the
// single-graph windows: phase 1 (0..7), phase 2 (8..15), phase 3 (16..23), then I4 and the totals
// (24..30). Each has a label, a number of decimals and a value scaled from the live reading.
class WallIndex {
public:
    static constexpr int Count = 31;

    // The graph's X-axis caption and the quantity's name: "V1", "KW2", "PF", "Theta", ...
    static QString label(int index);
    // Power factors are shown with three decimals, everything else with one.
    static bool isPowerFactor(int index);
    static int decimals(int index) { return isPowerFactor(index) ? 3 : 1; }

    // The raw count of the quantity as the live reading holds it.
    static double raw(int index, const LiveReading& reading);
    // What is charted and kept: raw / 10 (raw / 1000 for power factors), rounded to the
    // quantity's decimals as its text shows it, so the chart and the history hold the same
    // numbers.
    static double value(int index, const LiveReading& reading);
    static std::array<double, Count> values(const LiveReading& reading);
};
