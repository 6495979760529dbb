#pragma once

#include <optional>

// The power factor a bill sees, and the capacitor bank that would raise it.
struct PowerFactorResult {
    std::optional<double> energyWeighted; // kWh / sqrt(kWh^2 + kvarh^2)
    double targetPf = 0.95;
    // At the peak demand; 0 when the power factor already reaches the target or leads.
    std::optional<double> capacitorKvar;
    bool leading = false; // the net reactive energy was capacitive
};

class PowerFactor {
public:
    // kWh / sqrt(kWh^2 + kvarh^2); nothing without energy.
    static std::optional<double> energyWeighted(double kwh, double kvarh);
    // Q = P (tan phi1 - tan phi2), in kvar: the capacitors that bring a load of `kw` from the
    // angle kWh and kvarh give (tan phi1 = kvarh / kWh) to `targetPf`. 0 when the load already
    // reaches the target, or leads (capacitors would only push it further); nothing without
    // active energy drawn, without a demand, or for a target outside (0, 1].
    static std::optional<double> capacitorKvar(double kw, double kwh, double kvarh,
                                               double targetPf);
};
