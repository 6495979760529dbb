/*
 * Derives the power factor a bill sees from its energies, and the capacitor kvar that would lift a
 * demand to a target power factor.
 */
#include "PowerFactor.h"

#include <algorithm>
#include <cmath>

std::optional<double> PowerFactor::energyWeighted(double kwh, double kvarh) {
    const double apparent = std::hypot(kwh, kvarh);
    // Zero or NaN energies give nothing.
    if (!(apparent > 0))
        return std::nullopt;
    return kwh / apparent;
}

std::optional<double> PowerFactor::capacitorKvar(double kw, double kwh, double kvarh,
                                                 double targetPf) {
    if (!(kwh > 0) || !(kw > 0) || !(targetPf > 0 && targetPf <= 1))
        return std::nullopt;
    const double tanNow = kvarh / kwh;
    const double tanTarget = std::sqrt(1 - targetPf * targetPf) / targetPf;
    // For example, 100 kW with 1000 kWh and 750 kvarh: tan 0.75 against 0.3287 for 0.95 gives
    // about 42.1 kvar; a leading load's negative result is clamped to 0.
    return std::max(0.0, kw * (tanNow - tanTarget));
}
