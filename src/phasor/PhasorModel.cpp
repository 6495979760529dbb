/*
 * Turns a LiveReading's integer counts into a PhasorModel. The wiring the meter reports selects a
 * list of elements, and each element carries its names and fixed angles for its voltage, for
 * Theta's reference and for the star voltage. PhasorModel::of walks that list and fills the n-th
 * element from the reading's phase-n fields. It scales each count into volts, amps, kW and
 * degrees, then works out where the current arrow points. The PhasorAngles helpers keep angles in
 * (-180, 180], so angles from different sources can be compared directly.
 */
#include "PhasorModel.h"

#include "PanelRules.h"
#include "WiringLimits.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The meter's counts: 0.1 V, 0.1 A, 0.1 W (var, VA), 0.001, 0.1 Hz, 0.1 degree.
struct PhaseCounts {
    float v, i, kw, kvar, kva, pf, hz, theta;
};

// Phase 3 and any other number read the third set of fields.
PhaseCounts counts(const LiveReading& r, int phase) {
    switch (phase) {
    case 1:
        return {r.V1, r.I1, r.KW1, r.KVAR1, r.KVA1, r.PF1, r.Hz1, r.Theta1};
    case 2:
        return {r.V2, r.I2, r.KW2, r.KVAR2, r.KVA2, r.PF2, r.Hz2, r.Theta2};
    default:
        return {r.V3, r.I3, r.KW3, r.KVAR3, r.KVA3, r.PF3, r.Hz3, r.Theta3};
    }
}

// What an element of a wiring measures: its names and where its angles stand.
struct Layout {
    const char* voltage;
    const char* current;
    double voltageDegrees, referenceDegrees, starDegrees;
};

// Entries are in phase order, and of() pairs the n-th entry with phase n's counts, so one- and
// two-element wirings leave the later phases unread.
QList<Layout> layout(Wiring wiring) {
    switch (wiring) {
    case Wiring::P1P2W:
        return {{"U1", "I1", 0, 0, 0}};
    case Wiring::P1P3W:
        // The two halves of a split phase stand opposite each other.
        return {{"U1", "I1", 0, 0, 0}, {"U2", "I2", 180, 180, 180}};
    case Wiring::P3P3W2M:
        // Two wattmeters with line 3 as their common point.
        return {{"U13", "I1", -30, -30, 0}, {"U23", "I2", -90, -90, -120}};
    // Each line voltage stands 30 degrees ahead of its own star voltage: U12 at 30 against 0, U23
    // at -90 against -120.
    case Wiring::P3P3W3M:
        // Line voltages shown; angles against the star point the meter forms.
        return {
            {"U12", "I1", 30, 0, 0}, {"U23", "I2", -90, -120, -120}, {"U31", "I3", 150, 120, 120}};
    case Wiring::P3P4W:
        // 3P4W falls through to the three-phase layout below, as does any value not listed.
        break;
    }
    return {{"U1", "I1", 0, 0, 0}, {"U2", "I2", -120, -120, -120}, {"U3", "I3", 120, 120, 120}};
}

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

double PhasorAngles::wrapped(double degrees) {
    // fmod keeps its input's sign, so the value lies in (-360, 360) before the shift: 350 becomes
    // -10, -190 becomes 170, and -180 becomes 180.
    degrees = std::fmod(degrees, 360.0);
    if (degrees > 180.0)
        degrees -= 360.0;
    else if (degrees <= -180.0)
        degrees += 360.0;
    return degrees;
}

double PhasorAngles::apart(double a, double b) {
    // apart(170, -170) wraps 340 to -20 and returns 20.
    return std::abs(wrapped(a - b));
}

double PhasorElement::loadDegrees() const {
    // On 3P3W2M's first element, a Theta of -30 draws the current at -30 - (-30) = 0, on the star
    // direction, giving a load angle of 0.
    return PhasorAngles::wrapped(starDegrees - currentDegrees);
}

double PhasorModel::largestVolts() const {
    // Starting at 0 means an empty element list gives 0.
    double most = 0;
    for (const PhasorElement& e : elements)
        most = std::max(most, e.volts);
    return most;
}

double PhasorModel::largestAmps() const {
    double most = 0;
    for (const PhasorElement& e : elements)
        most = std::max(most, e.amps);
    return most;
}

PhasorModel PhasorModel::of(const LiveReading& r) {
    PhasorModel m;
    const WiringView view = PanelRules::wiringFor(r.WireType);
    // Codes above 4 are capped to 4, so threePhase and hasNeutralCurrent treat them as 3P4W.
    m.wireType = std::min<std::uint8_t>(r.WireType, 4);
    m.wiring = view.wireText;
    // Tenths of an amp: an I4 count of 52 gives 5.2 A.
    m.neutralAmps = r.I4 / 10.0;
    m.hz = r.Hz / 10.0;
    int phase = 1;
    for (const Layout& l : layout(view.picture)) {
        const PhaseCounts c = counts(r, phase);
        PhasorElement e;
        // phase++ ties the n-th layout entry to phase n's counts.
        e.phase = phase++;
        e.voltageName = QLatin1String(l.voltage);
        e.currentName = QLatin1String(l.current);
        e.volts = c.v / 10.0;
        e.amps = c.i / 10.0;
        // Power counts are 0.1 W, so 10000 counts make 1 kW: 23000 gives 2.3 kW.
        e.kw = c.kw / 10000.0;
        e.kvar = c.kvar / 10000.0;
        e.kva = c.kva / 10000.0;
        e.pf = c.pf / 1000.0;
        e.hz = c.hz / 10.0;
        e.theta = PhasorAngles::wrapped(c.theta / 10.0);
        e.voltageDegrees = l.voltageDegrees;
        e.referenceDegrees = l.referenceDegrees;
        e.starDegrees = l.starDegrees;
        // The active power has the sign of cos(Theta); a Theta that says otherwise by more than
        // rounding is the power factor's angle, and the quadrant is kW's and kvar's.
        double drawn = e.theta;
        const double cosine = std::cos(radians(e.theta));
        // Take kW -2.0, kvar 0.5, kVA 2.06 and Theta 14°: the cosine is positive against a
        // negative kW, and 2.0 exceeds 2% of 2.06, so the angle becomes atan2(0.5, -2.0) ≈ 166°. A
        // kW within 2% of the larger of kVA and |kW| keeps Theta.
        if (e.kw * cosine < 0 && std::abs(e.kw) > 0.02 * std::max(e.kva, std::abs(e.kw))) {
            drawn = std::atan2(e.kvar, e.kw) * 180.0 / std::numbers::pi;
            e.angleFromPower = true;
        }
        // The current stands Theta behind its reference: a reference of -120 and a Theta of 30 put
        // it at -150.
        e.currentDegrees = PhasorAngles::wrapped(e.referenceDegrees - drawn);
        // Below the voltage-present level the angle is still computed but marked unknown, so it is
        // not drawn.
        e.angleKnown = e.volts >= WiringLimits{}.voltagePresentVolts;
        m.elements << e;
    }
    return m;
}

QString PhasorModel::assumption() const {
    // wireType 0 and 1 have their own wording; every other value, including the default 4, gets
    // the three-phase text.
    switch (wireType) {
    case 0:
        return QStringLiteral("The voltage is drawn at 0° and the current at minus the V–I angle "
                              "Theta the meter reports.");
    case 1:
        return QStringLiteral("The two halves are drawn opposite (0° and 180°): the meter reports "
                              "each half's V–I angle, not the angle between them.");
    default:
        return QStringLiteral("Phase voltages are taken at 0°, −120°, +120° (standard rotation): "
                              "the meter reports each phase's V–I angle, not the angles between "
                              "phases, so the phase order cannot be shown.");
    }
}
