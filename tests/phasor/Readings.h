#pragma once

#include "LiveDecoder.h"
#include "LoadModel.h"
#include "MeterModel.h"

#include <QList>
#include <cmath>
#include <numbers>

// Live readings for the phasor tests: what the simulated meter reports for an installation and
// a hookup, decoded as the program decodes it, or a reading made by hand from each phase's
// voltage, current and angle.
namespace Readings {

inline LiveReading fromMeter(std::uint8_t wiring, const std::array<PhaseLoad, 3>& loads,
                             const Hookup& hookup = Hookup{}) {
    MeterModel meter;
    meter.setNoise(0);
    meter.setWiring(wiring);
    meter.setLoads(loads);
    meter.setHookup(hookup);
    LiveReading r;
    DecodeLiveFrame(meter.liveFrame(), r);
    return r;
}

inline Hookup hookup(const QString& mistake) {
    Hookup h;
    Hookup::add(mistake, h);
    return h;
}

inline std::array<PhaseLoad, 3> balanced(double powerFactor, bool capacitive) {
    const PhaseLoad load{230.0, 10.0, powerFactor, capacitive, false};
    return {load, load, load};
}

// One phase as the meter reports it: V, A, Theta in degrees; powers follow from them.
struct Phase {
    double volts, amps, theta;
};

inline LiveReading made(std::uint8_t wiring, const QList<Phase>& phases, double neutral = 0,
                        double hz = 50) {
    LiveReading r;
    r.WireType = wiring;
    float* fields[3][8] = {
        {&r.V1, &r.I1, &r.KW1, &r.KVAR1, &r.KVA1, &r.PF1, &r.Hz1, &r.Theta1},
        {&r.V2, &r.I2, &r.KW2, &r.KVAR2, &r.KVA2, &r.PF2, &r.Hz2, &r.Theta2},
        {&r.V3, &r.I3, &r.KW3, &r.KVAR3, &r.KVA3, &r.PF3, &r.Hz3, &r.Theta3},
    };
    for (int k = 0; k < phases.size(); ++k) {
        const Phase& p = phases[k];
        const double rad = p.theta * std::numbers::pi / 180;
        const double s = p.volts * p.amps;
        float** f = fields[k];
        *f[0] = float(std::round(p.volts * 10));
        *f[1] = float(std::round(p.amps * 10));
        *f[2] = float(std::round(s * std::cos(rad) * 10));
        *f[3] = float(std::round(s * std::sin(rad) * 10));
        *f[4] = float(std::round(s * 10));
        *f[5] = float(std::round((std::sin(rad) < 0 ? -1 : 1) * std::abs(std::cos(rad)) * 1000));
        *f[6] = p.volts > 0 ? float(hz * 10) : 0;
        *f[7] = float(std::round(p.theta * 10));
    }
    r.I4 = float(std::round(neutral * 10));
    r.Hz = float(hz * 10);
    return r;
}

} // namespace Readings
