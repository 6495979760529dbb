#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The harmonic content of the simulated installation: for each order 2..63 the voltage and the
// current in percent of their fundamental. Odd orders dominate, as under rectifier loads; the
// named profiles stand for kinds of site, and any order can be set on its own.
class HarmonicProfile {
public:
    static constexpr int LastOrder = 63;

    // "mixed" (offices and workshops, the default), "drive" (six-pulse rectifiers: 5, 7, 11, 13
    // strong, triplens weak), "clean" (a quiet supply), "polluted" (over the supply limits at
    // order 5 and in THD, order 7 exactly at its limit).
    static QStringList names();
    static std::optional<HarmonicProfile> named(const QString& name);

    HarmonicProfile(); // "mixed"

    // Percent of the fundamental; 100 for order 1, 0 outside 1..63.
    double voltagePercent(int order) const;
    double currentPercent(int order) const;
    // False for an order outside 2..63 or a negative share.
    bool setOrder(int order, double voltagePercent, double currentPercent);

    // Total harmonic distortion over orders 2..63: of the fundamental (THD-F) or of the rms
    // (THD-R), in percent.
    double thdF(bool voltage) const;
    double thdR(bool voltage) const;
    // The fundamental's share of the rms value (a voltmeter reads the rms, the fundamental is a
    // little less).
    double fundamentalShare(bool voltage) const;

private:
    std::array<double, LastOrder + 1> volts_{};
    std::array<double, LastOrder + 1> amps_{};
};
