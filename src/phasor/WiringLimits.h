#pragma once

// Every threshold of the wiring check, in one place. The values follow what hookup checks of
// power quality analysers and the usual supply standards go by; the README lists them.
struct WiringLimits {
    // A voltage below this share of the largest other voltage is missing: a loose lead reads a
    // few volts picked up from its neighbours, a live one at least 80 % of nominal.
    double voltageMissingShare = 0.10;
    // A voltage below this is missing in any case (10 % of 100 V, the lowest nominal around).
    double voltagePresentVolts = 10.0;
    // Below this a current is too small for its angle to mean anything: a light load is not
    // judged for direction, angle or balance.
    double currentPresentAmps = 0.5;
    // A phase whose current is below this share of the largest is not judged for direction or
    // angle either: next to loaded phases its angle is mostly noise.
    double currentJudgedShare = 0.05;
    // A current is only called backwards when its power factor is at least this large: a nearly
    // pure reactive current (capacitors alone, at night) sits on either side of 90 degrees.
    double directionPowerFactor = 0.25;
    // Angles between the phases' currents, each against its own voltage, this far apart or
    // more: a clamp on another phase shifts its current by 120 degrees.
    double angleSpreadDegrees = 40.0;
    // Largest deviation of a phase voltage from the mean of them, over that mean, in %: the
    // 2 % that EN 50160 and IEC 61000-2-2 allow for unbalance.
    double voltageUnbalancePercent = 2.0;
    // The same for the currents: twice the 10 % of motor practice, as single-phase loads spread
    // a building's currents; a clamp not closed or on the wrong conductor gives far more.
    double currentUnbalancePercent = 20.0;
    // A neutral carrying more than this share of the largest phase current: beyond what linear
    // loads give, so harmonics, or a clamp on the wrong conductor.
    double neutralShare = 1.0;
    // Allowed distance of the frequency from the nearer of 50 and 60 Hz: 49-51 or 59-61 Hz.
    double frequencyToleranceHz = 1.0;
};
