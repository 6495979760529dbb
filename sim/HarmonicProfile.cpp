/*
 * Holds, for one simulated site, the voltage and current of each harmonic order 2..63 as a percent
 * of the fundamental, and derives distortion figures from them. A profile is built by fill: a
 * falling tail for every order, then a table of measured low orders written over it, with a scale
 * applied to the voltages only. named picks the table and the scale, and setOrder changes one
 * order afterwards. thdF, thdR and fundamentalShare all read the same two arrays, so a change
 * shows in all three.
 */
#include "HarmonicProfile.h"

#include <cmath>

namespace {

struct Share {
    int order;
    double volts;
    double amps;
};

// Low orders as measured on typical sites; the tail above them falls off with the order.
constexpr Share Mixed[] = {
    {2, 0.30, 1.2},  {3, 1.20, 18.0}, {4, 0.15, 0.6},  {5, 2.50, 14.0}, {7, 1.60, 9.0},
    {9, 0.40, 5.0},  {11, 0.90, 4.0}, {13, 0.70, 3.0}, {15, 0.20, 2.0}, {17, 0.40, 1.6},
    {19, 0.30, 1.3}, {21, 0.10, 0.8}, {23, 0.25, 0.9}, {25, 0.20, 0.8},
};
constexpr Share Drive[] = {
    {2, 0.10, 0.5},  {3, 0.30, 1.5},  {4, 0.05, 0.3},  {5, 4.50, 32.0}, {7, 3.20, 17.0},
    {9, 0.15, 0.8},  {11, 2.00, 8.0}, {13, 1.60, 5.5}, {15, 0.10, 0.4}, {17, 0.90, 3.5},
    {19, 0.80, 2.8}, {21, 0.08, 0.3}, {23, 0.60, 2.0}, {25, 0.50, 1.8},
};
constexpr Share Polluted[] = {
    {2, 0.60, 2.0},  {3, 4.50, 30.0}, {4, 0.30, 1.0},  {5, 6.50, 35.0}, {7, 5.00, 20.0},
    {9, 1.20, 8.0},  {11, 3.80, 9.0}, {13, 2.40, 6.0}, {15, 0.40, 3.0}, {17, 1.50, 3.0},
    {19, 1.20, 2.5}, {21, 0.30, 1.5}, {23, 1.00, 2.0}, {25, 0.90, 1.8},
};

// The tail goes in first and the listed orders over it; the other way round, the tail would wipe
// out the table. Indexes 0 and 1 are never written and stay zero. Example: order 27 is not listed
// and is odd, so it gets voltage 4/27 ≈ 0.148 % times scale and current 20/27 ≈ 0.74 %. Order 26
// gets 0.05 × scale and 0.2.
template <std::size_t N>
void fill(std::array<double, 64>& volts, std::array<double, 64>& amps, const Share (&low)[N],
          double scale) {
    for (int n = 2; n <= HarmonicProfile::LastOrder; ++n) {
        // Above the listed orders: odd orders fall off as 1/n, even ones stay small.
        const bool odd = n % 2 != 0;
        volts[std::size_t(n)] = (odd ? 4.0 / n : 0.05) * scale;
        amps[std::size_t(n)] = odd ? 20.0 / n : 0.2;
    }
    for (const Share& s : low) {
        volts[std::size_t(s.order)] = s.volts * scale;
        amps[std::size_t(s.order)] = s.amps;
    }
}

} // namespace

HarmonicProfile::HarmonicProfile() {
    fill(volts_, amps_, Mixed, 1.0);
}

QStringList HarmonicProfile::names() {
    return {QStringLiteral("mixed"), QStringLiteral("drive"), QStringLiteral("clean"),
            QStringLiteral("polluted")};
}

std::optional<HarmonicProfile> HarmonicProfile::named(const QString& name) {
    HarmonicProfile p;
    if (name == QLatin1String("mixed"))
        return p;
    // Each fill rewrites every order 2..63, so none of the default mixed values survive it.
    // "clean" is Mixed with its voltages cut to a fifth; its currents stay those of Mixed.
    if (name == QLatin1String("drive"))
        fill(p.volts_, p.amps_, Drive, 1.0);
    else if (name == QLatin1String("clean"))
        fill(p.volts_, p.amps_, Mixed, 0.2);
    else if (name == QLatin1String("polluted"))
        fill(p.volts_, p.amps_, Polluted, 1.0);
    else
        return std::nullopt;
    return p;
}

double HarmonicProfile::voltagePercent(int order) const {
    if (order == 1)
        return 100.0;
    return order >= 2 && order <= LastOrder ? volts_[std::size_t(order)] : 0.0;
}

double HarmonicProfile::currentPercent(int order) const {
    if (order == 1)
        return 100.0;
    return order >= 2 && order <= LastOrder ? amps_[std::size_t(order)] : 0.0;
}

bool HarmonicProfile::setOrder(int order, double voltagePercent, double currentPercent) {
    if (order < 2 || order > LastOrder || voltagePercent < 0 || currentPercent < 0)
        return false;
    volts_[std::size_t(order)] = voltagePercent;
    amps_[std::size_t(order)] = currentPercent;
    return true;
}

// The root of the sum of squares of the percents is itself a percent. Orders 3 at 3 % and 5 at 4
// %, with nothing else, give √(9 + 16) = 5 %.
double HarmonicProfile::thdF(bool voltage) const {
    double sum = 0;
    for (int n = 2; n <= LastOrder; ++n) {
        const double pct = voltage ? voltagePercent(n) : currentPercent(n);
        sum += pct * pct;
    }
    return std::sqrt(sum);
}

double HarmonicProfile::thdR(bool voltage) const {
    return thdF(voltage) * fundamentalShare(voltage);
}

// f is THD-F as a fraction, and 1/√(1 + f²) is the fundamental over the rms. At THD-F 5 %:
// 1/√1.0025 ≈ 0.99875, so thdR gives 5 × 0.99875 ≈ 4.99 %.
double HarmonicProfile::fundamentalShare(bool voltage) const {
    const double f = thdF(voltage) / 100.0;
    return 1.0 / std::sqrt(1.0 + f * f);
}
