/*
 * Stores one sweep's harmonic orders 1..63 in fixed arrays indexed by order, and derives THD, TDD
 * and K-factor from them. An empty optional marks an order that never arrived. fromReading scales
 * the meter's raw counts into volts, amperes and percent. set stores those values together with
 * the read time and wiring code, and percent and magnitude read one phase back through at. The
 * distortion functions skip missing orders and list them in missingOrders, so a partial result can
 * be told apart from a complete one.
 */
#include "HarmonicSpectrum.h"

#include "LiveReading.h"
#include "PanelRules.h"

#include <cmath>

HarmonicOrderValues HarmonicOrderValues::fromReading(const LiveReading& r) {
    HarmonicOrderValues v;
    const float volts[] = {r.HarmV1, r.HarmV2, r.HarmV3};
    const float voltPercent[] = {r.HarmVPct1, r.HarmVPct2, r.HarmVPct3};
    const float amps[] = {r.HarmI1, r.HarmI2, r.HarmI3};
    const float ampPercent[] = {r.HarmIPct1, r.HarmIPct2, r.HarmIPct3};
    for (int k = 0; k < 3; ++k) {
        // The counts are in steps of 0.1 V, 0.01 % and 0.1 A. A volts count of 2305 becomes 230.5
        // V, and a percent count of 412 becomes 4.12 %.
        v.volts[k] = double(volts[k]) / 10;
        v.voltPercent[k] = double(voltPercent[k]) / 100;
        v.amps[k] = double(amps[k]) / 10;
        v.ampPercent[k] = double(ampPercent[k]) / 100;
    }
    return v;
}

void HarmonicSpectrum::set(int order, const HarmonicOrderValues& values, const QDateTime& readAt,
                           int wiring) {
    // An order outside 1..63 is ignored without notice, so index 0 of each array is never written.
    if (order < FirstOrder || order > LastOrder)
        return;
    orders_[std::size_t(order)] = values;
    readAt_[std::size_t(order)] = readAt;
    wiring_[std::size_t(order)] = wiring;
}

QDateTime HarmonicSpectrum::readAt(int order) const {
    // A time or wiring code is returned only for an order that arrived. Any other order gives a
    // null time, or -1 for the wiring.
    return has(order) ? readAt_[std::size_t(order)] : QDateTime();
}

int HarmonicSpectrum::wiring(int order) const {
    return has(order) ? wiring_[std::size_t(order)] : -1;
}

std::array<bool, 3> wiringPhases(int wiring) {
    if (wiring < 0)
        return {true, true, true};
    // Phase 1 is always shown. Phases 2 and 3 follow whether the panel shows U2 and U3 for this
    // wiring code.
    const WiringView view = PanelRules::wiringFor(std::uint8_t(wiring));
    return {true, view.u2Shown, view.u3Shown};
}

QString wiringName(int wiring) {
    return wiring < 0 ? QStringLiteral("unknown")
                      : PanelRules::wiringFor(std::uint8_t(wiring)).wireText;
}

std::optional<HarmonicOrderValues> HarmonicSpectrum::at(int order) const {
    if (order < FirstOrder || order > LastOrder)
        return std::nullopt;
    // The stored optional is returned as it is. An order in range that was never set gives
    // nullopt, just as an out-of-range order does, and has() relies on this.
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
    // The range is clamped to 1..63, so missing(0, 100) gives the same list as missing(1, 63).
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
    // Order 1 is left out, so only harmonics are summed. For example, order 3 at 3 % and order 5
    // at 4 %, with the rest missing, give a THD of 5 %, and the gaps are listed.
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

ThdResult harmonicTdd(const HarmonicSpectrum& spectrum, int phase, double loadAmps) {
    ThdResult result;
    if (loadAmps <= 0)
        return result;
    double sum = 0;
    bool any = false;
    // The range is fixed at 2..50, whatever LastOrder is. If the harmonic currents have a
    // root-sum-square of 10 A and loadAmps is 200, the TDD is 5 %.
    for (int order = 2; order <= 50; ++order) {
        const auto amps = spectrum.magnitude(HarmonicQuantity::Current, phase, order);
        if (!amps) {
            result.missingOrders << order;
            continue;
        }
        any = true;
        sum += *amps * *amps;
    }
    if (any)
        result.percent = std::sqrt(sum) / loadAmps * 100;
    return result;
}

ThdResult harmonicKFactor(const HarmonicSpectrum& spectrum, int phase) {
    ThdResult result;
    // Without the fundamental nothing is computed, and only order 1 is listed as missing.
    const auto fundamental = spectrum.percent(HarmonicQuantity::Current, phase, 1);
    if (!fundamental) {
        result.missingOrders << 1;
        return result;
    }
    double weighted = 0, sum = 0;
    // Each share is weighted by the order squared. With only order 1 at 100 % and order 5 at 20 %,
    // weighted is 10000 + 400·25 = 20000 and sum is 10400, so K is about 1.92.
    for (int order = 1; order <= HarmonicSpectrum::LastOrder; ++order) {
        const auto pct = spectrum.percent(HarmonicQuantity::Current, phase, order);
        if (!pct) {
            result.missingOrders << order;
            continue;
        }
        const double share = *pct * *pct;
        weighted += share * order * order;
        sum += share;
    }
    // No current at all: a K-factor of 1, a load without harmonics, would claim too much.
    if (sum > 0)
        result.percent = weighted / sum;
    return result;
}
