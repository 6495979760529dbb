#include "HarmonicSpectrum.h"

#include "LiveReading.h"

#include <cmath>

HarmonicOrderValues HarmonicOrderValues::fromReading(const LiveReading& r) {
    HarmonicOrderValues v;
    const float volts[] = {r.HarmV1, r.HarmV2, r.HarmV3};
    const float voltPercent[] = {r.HarmVPct1, r.HarmVPct2, r.HarmVPct3};
    const float amps[] = {r.HarmI1, r.HarmI2, r.HarmI3};
    const float ampPercent[] = {r.HarmIPct1, r.HarmIPct2, r.HarmIPct3};
    for (int k = 0; k < 3; ++k) {
        v.volts[k] = double(volts[k]) / 10;
        v.voltPercent[k] = double(voltPercent[k]) / 100;
        v.amps[k] = double(amps[k]) / 10;
        v.ampPercent[k] = double(ampPercent[k]) / 100;
    }
    return v;
}

void HarmonicSpectrum::set(int order, const HarmonicOrderValues& values) {
    if (order >= FirstOrder && order <= LastOrder)
        orders_[std::size_t(order)] = values;
}

std::optional<HarmonicOrderValues> HarmonicSpectrum::at(int order) const {
    if (order < FirstOrder || order > LastOrder)
        return std::nullopt;
    return orders_[std::size_t(order)];
}

int HarmonicSpectrum::received() const {
    int n = 0;
    for (int order = FirstOrder; order <= LastOrder; ++order)
        n += has(order);
    return n;
}

QList<int> HarmonicSpectrum::missing(int from, int to) const {
    QList<int> orders;
    for (int order = qMax(from, FirstOrder); order <= qMin(to, LastOrder); ++order)
        if (!has(order))
            orders << order;
    return orders;
}

std::optional<double> HarmonicSpectrum::percent(HarmonicQuantity quantity, int phase,
                                                int order) const {
    const auto v = at(order);
    if (!v || phase < 0 || phase > 2)
        return std::nullopt;
    const auto k = std::size_t(phase);
    return quantity == HarmonicQuantity::Voltage ? v->voltPercent[k] : v->ampPercent[k];
}

std::optional<double> HarmonicSpectrum::magnitude(HarmonicQuantity quantity, int phase,
                                                  int order) const {
    const auto v = at(order);
    if (!v || phase < 0 || phase > 2)
        return std::nullopt;
    const auto k = std::size_t(phase);
    return quantity == HarmonicQuantity::Voltage ? v->volts[k] : v->amps[k];
}

ThdResult harmonicThd(const HarmonicSpectrum& spectrum, HarmonicQuantity quantity, int phase,
                      int lastOrder) {
    ThdResult result;
    double sum = 0;
    bool any = false;
    for (int order = 2; order <= qMin(lastOrder, HarmonicSpectrum::LastOrder); ++order) {
        const auto pct = spectrum.percent(quantity, phase, order);
        if (!pct) {
            result.missingOrders << order;
            continue;
        }
        any = true;
        sum += *pct * *pct;
    }
    if (any)
        result.percent = std::sqrt(sum);
    return result;
}
