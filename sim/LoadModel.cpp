#include "LoadModel.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

double wobble(QRandomGenerator& random, double noise) {
    return 1.0 + noise * (2.0 * random.generateDouble() - 1.0);
}

double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

} // namespace

std::array<bool, 3> LoadModel::usedPhases(std::uint8_t wiring) {
    switch (wiring) {
    case 0:
        return {true, false, false};
    case 1:
        return {true, true, false};
    case 2: // two wattmeters between lines 1-2 and 3-2
        return {true, false, true};
    default:
        return {true, true, true};
    }
}

bool LoadModel::showsLineVoltage(std::uint8_t wiring) {
    return wiring == 2 || wiring == 3;
}

LiveValues LoadModel::measure(std::uint8_t wiring, const std::array<PhaseLoad, 3>& loads,
                              double noise, QRandomGenerator& random) {
    LiveValues m;
    const auto used = usedPhases(wiring);
    const bool lineVoltage = showsLineVoltage(wiring);
    const double sqrt3 = std::sqrt(3.0);
    std::complex<double> neutral;
    double hzSum = 0;
    int hzCount = 0;

    for (int k = 0; k < 3; ++k) {
        if (!used[k])
            continue;
        const PhaseLoad& load = loads[k];
        const double phaseVolts = load.volts * wobble(random, noise);
        const double amps = load.amps * wobble(random, noise);
        const double pf = std::clamp(load.powerFactor, 0.0, 1.0);
        const double phi = std::acos(pf) * (load.capacitive ? -1.0 : 1.0);

        // Element power. The two-wattmeter elements see the line voltage shifted by 30 degrees,
        // so that their sum is the three-phase power.
        double volts = phaseVolts;
        double elementPhi = phi;
        double elementVolts = phaseVolts;
        if (lineVoltage)
            volts = phaseVolts * sqrt3;
        if (wiring == 2) {
            elementVolts = volts;
            elementPhi = phi + (k == 0 ? std::numbers::pi / 6 : -std::numbers::pi / 6);
        }
        const double apparent = elementVolts * amps;
        double active = apparent * std::cos(elementPhi);
        double reactive = apparent * std::sin(elementPhi);
        if (load.exporting)
            active = -active;
        const double hz = 50.0 * (1.0 + noise * 0.05 * (2.0 * random.generateDouble() - 1.0));

        m.v[k] = volts * 10;
        m.i[k] = amps * 10;
        m.p[k] = active * 10;
        m.q[k] = reactive * 10;
        m.s[k] = apparent * 10;
        m.pf[k] = (reactive < 0 ? -1 : 1) * std::abs(std::cos(elementPhi)) * 1000;
        m.theta[k] = degrees(elementPhi) * 10;
        m.hz[k] = hz * 10;
        hzSum += hz;
        ++hzCount;
        neutral += std::polar(amps, -2.0 * std::numbers::pi / 3.0 * k - phi);
    }

    m.tp = m.p[0] + m.p[1] + m.p[2];
    m.tq = m.q[0] + m.q[1] + m.q[2];
    m.ts = m.s[0] + m.s[1] + m.s[2];
    const double totalPf = m.ts > 0 ? std::abs(m.tp) / m.ts : 0.0;
    m.tpf = (m.tq < 0 ? -1 : 1) * totalPf * 1000;
    m.ttheta = (m.tq < 0 ? -1 : 1) * degrees(std::acos(std::min(totalPf, 1.0))) * 10;
    m.thz = hzCount ? hzSum / hzCount * 10 : 0;
    if (wiring == 4)
        m.i4 = std::abs(neutral) * 10;
    return m;
}
