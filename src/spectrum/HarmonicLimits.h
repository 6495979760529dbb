#pragma once

#include "HarmonicSpectrum.h"

#include <QList>
#include <QString>
#include <optional>

// The voltage harmonic limits a user can hold a spectrum against, in percent of the fundamental.
enum class HarmonicStandard { En50160, Ieee519 };

// One value over its limit: an order of one phase's voltage, or (order 0) its THD.
struct Exceedance {
    int phase = 0; // 0..2
    int order = 0; // 2..63, or 0 for the THD
    double percent = 0;
    double limit = 0;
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

    // A value exceeds its limit only when it is above it; one exactly at the limit does not.
    // The meter reports percentages in steps of 0.01 %, so both are compared at that step, and a
    // value that reads as the limit is never called over it through a rounding error.
    static bool exceeds(double percent, double limit);

    // Every voltage order and THD of the three phases that is over its limit, THD first for each
    // phase, then by order. Missing orders exceed nothing; a THD over a gap is held against the
    // limit as it stands (the orders received can only add to it).
    static QList<Exceedance> exceedances(const HarmonicSpectrum& spectrum,
                                         HarmonicStandard standard);
};
