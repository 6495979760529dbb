/*
 * Turns three phase loads and a hookup into one meter reading in the live frame's tenths, and
 * parses hookup mistakes from switch texts. measure first picks the elements the wiring uses. It
 * then draws random wobble only for the conductors those elements take a voltage or current from.
 * Next it builds each element's angle and powers from the conductor under its clamp, and finally
 * sums totals and, on 3P4W, the neutral current. Wirings are numbered 0 1P2W, 1 1P3W, 2 3P3W2M, 3
 * 3P3W3M, 4 3P4W.
 */
#include "LoadModel.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

// Gives a factor in [1 − noise, 1 + noise); noise 0.02 gives 0.98 up to just under 1.02.
double wobble(QRandomGenerator& random, double noise) {
    return 1.0 + noise * (2.0 * random.generateDouble() - 1.0);
}

double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Into (-180, 180].
double wrapped(double deg) {
    // fmod keeps the dividend's sign, so the value lies in (−360, 360) before folding. 190 becomes
    // −170, −180 becomes 180, and −540 becomes −180 and then 180.
    deg = std::fmod(deg, 360.0);
    if (deg > 180.0)
        deg -= 360.0;
    else if (deg <= -180.0)
        deg += 360.0;
    return deg;
}

// Where each conductor's voltage to neutral stands.
double conductorAngle(std::uint8_t wiring, int conductor) {
    if (wiring == 1)
        return conductor == 0 ? 0.0 : 180.0;
    // Gives 0, −120 and −240; −240 is the same direction as +120.
    return -120.0 * conductor;
}

std::optional<int> phaseNumber(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    // Only "1", "2" or "3" are accepted, and they become 0..2. "0", "4" or "x" give nothing.
    return ok && n >= 1 && n <= 3 ? std::optional<int>(n - 1) : std::nullopt;
}

} // namespace

// Without '=', eq is −1, left() returns the whole text and the phase list is empty, so no case
// matches. Mistakes add up in `into`, and a false return leaves it unchanged. "swapped=1,1" is
// refused, while "clamp-on=1,1" is accepted as a no-op.
bool Hookup::add(const QString& text, Hookup& into) {
    const qsizetype eq = text.indexOf(u'=');
    const QString what = text.left(eq);
    const QStringList phases = eq < 0 ? QStringList() : text.mid(eq + 1).split(u',');
    if (what == QLatin1String("reversed") && phases.size() == 1) {
        const auto n = phaseNumber(phases[0]);
        if (!n)
            return false;
        into.clampReversed[std::size_t(*n)] = true;
        return true;
    }
    if (what == QLatin1String("no-voltage") && phases.size() == 1) {
        const auto n = phaseNumber(phases[0]);
        if (!n)
            return false;
        into.voltageMissing[std::size_t(*n)] = true;
        return true;
    }
    if (what == QLatin1String("swapped") && phases.size() == 2) {
        const auto a = phaseNumber(phases[0]);
        const auto b = phaseNumber(phases[1]);
        if (!a || !b || *a == *b)
            return false;
        // Swaps whatever the two entries hold at that moment, so an earlier clamp-on moves with
        // them, and giving the same swap twice restores the first state.
        std::swap(into.clampOn[std::size_t(*a)], into.clampOn[std::size_t(*b)]);
        return true;
    }
    if (what == QLatin1String("clamp-on") && phases.size() == 2) {
        const auto a = phaseNumber(phases[0]);
        const auto b = phaseNumber(phases[1]);
        if (!a || !b)
            return false;
        into.clampOn[std::size_t(*a)] = *b;
        return true;
    }
    return false;
}

std::array<bool, 3> LoadModel::usedPhases(std::uint8_t wiring) {
    switch (wiring) {
    case 0:
        return {true, false, false};
    case 1:
    case 2: // two wattmeters, on lines 1 and 2
        return {true, true, false};
    default:
        return {true, true, true};
    }
}

bool LoadModel::showsLineVoltage(std::uint8_t wiring) {
    return wiring == 2 || wiring == 3;
}

std::array<PhaseLoad, 3> LoadModel::usualLoads() {
    return {PhaseLoad{230.4, 12.5, 0.95, false, false}, PhaseLoad{229.1, 10.8, 0.93, false, false},
            PhaseLoad{231.0, 9.6, 0.99, true, false}};
}

std::array<PhaseLoad, 3> LoadModel::lightCapacitiveLoads() {
    return {PhaseLoad{230.4, 0.9, 0.15, true, false}, PhaseLoad{229.1, 0.8, 0.18, true, false},
            PhaseLoad{231.0, 1.0, 0.12, true, false}};
}

std::optional<std::array<PhaseLoad, 3>> LoadModel::namedLoads(const QString& name) {
    if (name == QLatin1String("usual"))
        return usualLoads();
    if (name == QLatin1String("light-capacitive"))
        return lightCapacitiveLoads();
    return std::nullopt;
}

LiveValues LoadModel::measure(std::uint8_t wiring, const std::array<PhaseLoad, 3>& loads,
                              double noise, QRandomGenerator& random, const Hookup& hookup) {
    LiveValues m;
    const auto used = usedPhases(wiring);
    const double sqrt3 = std::sqrt(3.0);

    // The conductors: what their loads draw now. Only those an input takes anything from are
    // drawn, in order, so a correct hookup takes the same random numbers as it always did.
    std::array<bool, 3> needed{};
    // A used input's clamp can sit on a conductor whose own element is unused. In 1P2W with
    // clamp-on=1,3, conductors 1 and 3 both draw. Each needed conductor takes three numbers in
    // conductor order, even at noise 0.
    for (std::size_t k = 0; k < 3; ++k)
        if (used[k]) {
            needed[k] = true;
            needed[std::size_t(hookup.clampOn[k])] = true;
        }
    std::array<double, 3> volts{}, amps{}, phi{}, hz{};
    for (std::size_t c = 0; c < 3; ++c) {
        if (!needed[c])
            continue;
        const PhaseLoad& load = loads[c];
        volts[c] = load.volts * wobble(random, noise);
        amps[c] = load.amps * wobble(random, noise);
        // This is the angle by which the current lags; it is negative for a capacitive load. A
        // factor of 0.95 gives about 18.19°. The clamp maps a factor above 1 to 0°.
        phi[c] = std::acos(std::clamp(load.powerFactor, 0.0, 1.0)) * (load.capacitive ? -1.0 : 1.0);
        // The frequency wobbles by a twentieth of the noise: at noise 0.02 it stays within
        // 49.95..50.05 Hz.
        hz[c] = 50.0 * (1.0 + noise * 0.05 * (2.0 * random.generateDouble() - 1.0));
    }

    // Uses each used conductor's drawn current at its nominal angle, so clamp mistakes do not move
    // it. Three equal currents at one power factor add up to zero.
    std::complex<double> neutral;
    double hzSum = 0;
    int hzCount = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        if (!used[k])
            continue;
        // The current comes from the conductor under the clamp, while the voltage and reference
        // stay those of input k. Example: an inductive 0.95 load on conductor 2 points to −120 −
        // 18.19 = −138.19°.
        const int on = hookup.clampOn[k];
        const double current = amps[std::size_t(on)];
        const double currentAngle = conductorAngle(wiring, on) - degrees(phi[std::size_t(on)]) +
                                    (hookup.clampReversed[k] ? 180.0 : 0.0);

        // The voltage the element's angle and power are taken against, and the one it shows.
        double shownVolts = volts[k];
        double elementVolts = volts[k];
        double referenceAngle = conductorAngle(wiring, int(k));
        // 230 V phase to neutral is shown as 230 × √3 ≈ 398.4 V.
        if (showsLineVoltage(wiring))
            shownVolts = volts[k] * sqrt3;
        // Two-wattmeter elements use the line voltage as well, and the reference moves to −30° for
        // input 1 and to −120 + 30 = −90° for input 2.
        if (wiring == 2) {
            elementVolts = shownVolts;
            referenceAngle += k == 0 ? -30.0 : 30.0;
        }
        // Only the current is set. Voltage, powers, factor, angle and frequency stay zero, and
        // this element's frequency is left out of the average.
        if (hookup.voltageMissing[k]) {
            // Nothing to measure an angle or a power against.
            m.i[k] = current * 10;
            continue;
        }
        // Correct 3P4W phase 1 at 0.95 inductive: 0 − (−18.19) = 18.19°, with positive active and
        // reactive power. With the clamp reversed, 0 − 161.81 = −161.81°, and the active power
        // turns negative.
        const double theta = wrapped(referenceAngle - currentAngle);
        const double apparent = elementVolts * current;
        double active = apparent * std::cos(radians(theta));
        const double reactive = apparent * std::sin(radians(theta));
        // Export is taken from the load under the clamp and flips only the active power.
        if (loads[std::size_t(on)].exporting)
            active = -active;

        m.v[k] = shownVolts * 10;
        m.i[k] = current * 10;
        m.p[k] = active * 10;
        m.q[k] = reactive * 10;
        m.s[k] = apparent * 10;
        // The sign follows the reactive power and the size is |cos θ|; 0.95 becomes ±950.
        m.pf[k] = (reactive < 0 ? -1 : 1) * std::abs(std::cos(radians(theta))) * 1000;
        m.theta[k] = theta * 10;
        m.hz[k] = hz[k] * 10;
        hzSum += hz[k];
        ++hzCount;
    }
    // The neutral carries what the loads draw, wherever the clamps are.
    for (std::size_t c = 0; c < 3; ++c)
        if (used[c])
            neutral += std::polar(amps[c], -2.0 * std::numbers::pi / 3.0 * double(c) - phi[c]);

    m.tp = m.p[0] + m.p[1] + m.p[2];
    m.tq = m.q[0] + m.q[1] + m.q[2];
    m.ts = m.s[0] + m.s[1] + m.s[2];
    // With no apparent power the factor is 0. Example: tp 20000 and ts 25000 give 0.8, so tpf
    // becomes ±800 and ttheta ±368.7 (36.87°).
    const double totalPf = m.ts > 0 ? std::abs(m.tp) / m.ts : 0.0;
    m.tpf = (m.tq < 0 ? -1 : 1) * totalPf * 1000;
    m.ttheta = (m.tq < 0 ? -1 : 1) * degrees(std::acos(std::min(totalPf, 1.0))) * 10;
    // This is the mean over elements that have a voltage; if none has one, it is 0.
    m.thz = hzCount ? hzSum / hzCount * 10 : 0;
    // Only 3P4W reports a neutral current; every other wiring leaves i4 at 0.
    if (wiring == 4)
        m.i4 = std::abs(neutral) * 10;
    return m;
}
