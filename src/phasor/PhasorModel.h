#pragma once

#include "LiveReading.h"

#include <QList>
#include <QString>
#include <cstdint>

// One measuring element of the meter, as the phasor diagram draws it and the wiring check reads
// it. Values are scaled from the meter's counts: V, A, kW, kvar, kVA, degrees, Hz.
struct PhasorElement {
    int phase = 1;       // the live frame's phase 1..3 this element reports in
    QString voltageName; // "U1", or a line voltage such as "U13"
    QString currentName; // "I1"
    double volts = 0;
    double amps = 0;
    double kw = 0, kvar = 0, kva = 0;
    double pf = 0;
    double hz = 0;
    double theta = 0; // as the meter reports it, -180..180

    // Where the voltage is drawn (standard rotation: 0, -120, +120 for phases 1, 2, 3).
    double voltageDegrees = 0;
    // What the meter takes Theta against: the drawn voltage, except on 3P3W3M, whose angles are
    // taken against the star point the meter forms.
    double referenceDegrees = 0;
    // The phase's own voltage to neutral (or to that star point).
    double starDegrees = 0;
    // Where the current is drawn: the reference minus Theta. When Theta's quadrant contradicts
    // the sign of kW (a meter that gives the power factor's angle while power flows back), the
    // angle comes from kW and kvar instead, so the arrow shows which way the power goes.
    double currentDegrees = 0;
    bool angleFromPower = false;
    // Without a voltage there is nothing to take an angle against: the current's direction is
    // not known and is not drawn.
    bool angleKnown = true;

    // The current against its phase's voltage to neutral: on 3P3W2M, Theta without the 30
    // degrees that the line voltage adds. Comparable between the phases of any wiring.
    double loadDegrees() const;
};

// The phasor diagram of one reading, for the wiring the meter reports.
struct PhasorModel {
    std::uint8_t wireType = 4;
    QString wiring; // "3P4W" ...
    QList<PhasorElement> elements;
    double neutralAmps = 0; // I4; measured on 3P4W
    double hz = 0;

    // The longest voltage and current, for lengths scaled per kind (0 when there is none).
    double largestVolts() const;
    double largestAmps() const;
    bool threePhase() const { return wireType >= 2; }
    bool hasNeutralCurrent() const { return wireType >= 4; }

    static PhasorModel of(const LiveReading& reading);
    // What the diagram assumes for this wiring, in one line.
    QString assumption() const;
};

namespace PhasorAngles {
// Into (-180, 180].
double wrapped(double degrees);
// The smaller angle between two directions, 0..180.
double apart(double a, double b);
} // namespace PhasorAngles
