#pragma once

#include <QRandomGenerator>
#include <array>
#include <cstdint>

// One phase's load. Export turns the active power negative, a capacitive load the reactive
// power, power factor and angle.
struct PhaseLoad {
    double volts = 230.0; // phase to neutral
    double amps = 10.0;
    double powerFactor = 0.9; // magnitude, 0..1
    bool capacitive = false;
    bool exporting = false;
};

// One set of measurements in the live frame's units (0.1 V, 0.1 A, 0.1 W, 0.1 var, 0.1 VA,
// 0.001, 0.1 Hz, 0.1 degree), signed: the meter sends a magnitude with a sign bit.
struct LiveValues {
    std::array<double, 3> v{}, i{}, p{}, q{}, s{}, pf{}, hz{}, theta{};
    double i4 = 0, tp = 0, tq = 0, ts = 0, tpf = 0, thz = 0, ttheta = 0;
};

// The installation behind the meter's clamps: what each wiring measures of three loads.
class LoadModel {
public:
    // Which of the three measuring elements a wiring uses; the others read zero.
    static std::array<bool, 3> usedPhases(std::uint8_t wiring);
    // Voltages the meter shows for a wiring: line to line on the three-wire systems.
    static bool showsLineVoltage(std::uint8_t wiring);

    // One reading with a relative wobble of `noise` on voltages, currents and frequency.
    static LiveValues measure(std::uint8_t wiring, const std::array<PhaseLoad, 3>& loads,
                              double noise, QRandomGenerator& random);
};
