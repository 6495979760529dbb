#pragma once

#include <QRandomGenerator>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// One phase's load. Export turns the active power negative, a capacitive load the reactive
// power, power factor and angle.
struct PhaseLoad {
    double volts = 230.0; // phase to neutral
    double amps = 10.0;
    double powerFactor = 0.9; // magnitude, 0..1
    bool capacitive = false;
    bool exporting = false;
};

// How the meter's inputs sit on the installation. Input n takes conductor n's voltage and, with
// its clamp, conductor n's current, unless a hookup mistake says otherwise.
struct Hookup {
    std::array<int, 3> clampOn{0, 1, 2};  // the conductor under input n's current clamp
    std::array<bool, 3> clampReversed{};  // input n's clamp is on the wrong way round
    std::array<bool, 3> voltageMissing{}; // input n's voltage lead is not connected

    bool operator==(const Hookup&) const = default;
    bool correct() const { return *this == Hookup{}; }

    // One mistake as the simulator's switches name it, phases counted from 1: "reversed=N",
    // "swapped=N,M", "clamp-on=N,M" (phase N's clamp on phase M's conductor) or "no-voltage=N".
    // Added to `into`; false for a text that names none.
    static bool add(const QString& text, Hookup& into);
};

// One set of measurements in the live frame's units (0.1 V, 0.1 A, 0.1 W, 0.1 var, 0.1 VA,
// 0.001, 0.1 Hz, 0.1 degree), signed: the meter sends a magnitude with a sign bit.
struct LiveValues {
    std::array<double, 3> v{}, i{}, p{}, q{}, s{}, pf{}, hz{}, theta{};
    double i4 = 0, tp = 0, tq = 0, ts = 0, tpf = 0, thz = 0, ttheta = 0;
};

// The installation behind the meter's clamps: what each wiring measures of three loads.
//
// Conductors sit at 0, -120 and +120 degrees (1P3W: its two halves at 0 and 180). 3P4W, 1P2W and
// 1P3W measure each phase against the neutral. 3P3W2M is two wattmeters with line 3 as their
// common point: input 1 measures U13 with I1, input 2 U23 with I2, so each angle carries 30
// degrees of the line voltage (-30 and +30). 3P3W3M shows line voltages but takes its angles and
// powers against the star point it forms itself.
class LoadModel {
public:
    // Which of the three measuring elements a wiring uses; the others read zero.
    static std::array<bool, 3> usedPhases(std::uint8_t wiring);
    // Voltages the meter shows for a wiring: line to line on the three-wire systems.
    static bool showsLineVoltage(std::uint8_t wiring);

    // The installation at start: three loads a little apart, a capacitor bank on phase 3.
    static std::array<PhaseLoad, 3> usualLoads();
    // A site at night: little more than cables and power factor capacitors, a leading current of
    // about 1 A on each phase.
    static std::array<PhaseLoad, 3> lightCapacitiveLoads();
    // "usual" or "light-capacitive".
    static std::optional<std::array<PhaseLoad, 3>> namedLoads(const QString& name);

    // One reading with a relative wobble of `noise` on voltages, currents and frequency.
    static LiveValues measure(std::uint8_t wiring, const std::array<PhaseLoad, 3>& loads,
                              double noise, QRandomGenerator& random,
                              const Hookup& hookup = Hookup{});
};
