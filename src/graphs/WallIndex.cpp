#include "WallIndex.h"

#include "DisplayRules.h"

double WallIndex::value(int index, const LiveReading& reading) {
    // Through the text the panel and the recorded rows show for the count ("0.0" or "0.000"),
    // read back, so the chart and the history hold exactly the numbers shown elsewhere.
    if (index < 0 || index >= Count)
        return 0.0;
    const Quantity& q = Quantities::all[std::size_t(index)];
    return DisplayRules::scaled(reading.*q.field, q.countsPerUnit(), q.decimals(), QLocale::c())
        .toDouble();
}

std::array<double, WallIndex::Count> WallIndex::values(const LiveReading& reading) {
    std::array<double, Count> all{};
    for (int i = 0; i < Count; ++i)
        all[std::size_t(i)] = value(i, reading);
    return all;
}
