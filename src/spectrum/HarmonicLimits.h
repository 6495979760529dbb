#pragma once

#include "HarmonicSpectrum.h"

#include <QList>
#include <QString>
#include <optional>

// The harmonic limits a user can hold a spectrum against: the voltage in percent of the
// fundamental, and for IEEE 519 also the current in percent of the maximum demand load current.
enum class HarmonicStandard { En50160, Ieee519 };

// What IEEE 519 judges currents against: the short-circuit ratio Isc/IL at the point of common
// coupling, and the maximum demand load current IL. Currents are not judged until both are given.
struct CurrentBasis {
    double iscOverIl = 0;
    double loadAmps = 0;
    bool valid() const { return iscOverIl > 0 && loadAmps > 0; }
};

// One value over its limit: an order of one phase's voltage or current, or (order 0) the
// voltage's THD or the current's TDD.
struct Exceedance {
    int phase = 0;      // 0..2
    int order = 0;      // 2..63, or 0 for the THD / TDD
    double percent = 0; // of the fundamental (voltage), of IL (current)
    double limit = 0;
    HarmonicQuantity quantity = HarmonicQuantity::Voltage;
    bool operator==(const Exceedance&) const = default;
};

class HarmonicLimits {
public:
    static QList<HarmonicStandard> standards();
    static QString name(HarmonicStandard standard);
    // What a user reads beside the name: the network the table is for.
    static QString scope(HarmonicStandard standard);

    // The limit of one order, or none where the table sets none (EN 50160 above order 25,
    // IEEE 519 above order 50, and the fundamental in both).
    static std::optional<double> individual(HarmonicStandard standard, int order);
    static double thdLimit(HarmonicStandard standard);
    // The highest order the standard's THD counts.
    static int thdLastOrder(HarmonicStandard standard);

    // IEEE 519's current limits (its table for systems of 120 V to 69 kV), in percent of IL. The
    // row is chosen by Isc/IL: below 20, 20 to below 50, 50 to below 100, 100 to below 1000,
    // 1000 and above. Odd orders 3..50 take their group's limit; even orders a quarter of the
    // limit of the group they fall in (order 2 that of orders 3 to 10). None above order 50.
    static std::optional<double> currentLimit(double iscOverIl, int order);
    static double tddLimit(double iscOverIl);
    // "20 to 50" and so on: the table row that Isc/IL falls in, as the user reads it.
    static QString ratioRow(double iscOverIl);
    static constexpr int TddLastOrder = 50;

    // A value exceeds its limit only when it is above it; one exactly at the limit does not.
    // The meter reports percentages in steps of 0.01 %, so both are compared at that step, and a
    // value that reads as the limit is never called over it through a rounding error.
    static bool exceeds(double percent, double limit);

    // Every voltage order and THD of the phases asked for that is over its limit, THD first for
    // each phase, then by order; for IEEE 519 with a valid basis then the currents likewise, TDD
    // first. Missing orders exceed nothing; a THD over a gap is held against the limit as it
    // stands (the orders received can only add to it).
    static QList<Exceedance> exceedances(const HarmonicSpectrum& spectrum,
                                         HarmonicStandard standard,
                                         const std::array<bool, 3>& phases = {true, true, true},
                                         const CurrentBasis& basis = {});
};
