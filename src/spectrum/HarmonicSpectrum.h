#pragma once

#include <QDateTime>
#include <QList>
#include <array>
#include <optional>

struct LiveReading;

// One harmonic order as the meter reports it: for each of the three phases the voltage and the
// current, in volts and amperes and in percent of the fundamental.
struct HarmonicOrderValues {
    std::array<double, 3> volts{};
    std::array<double, 3> voltPercent{};
    std::array<double, 3> amps{};
    std::array<double, 3> ampPercent{};

    // The harmonic block of a live frame, from the meter's counts (0.1 V, 0.01 %, 0.1 A).
    static HarmonicOrderValues fromReading(const LiveReading& reading);
    bool operator==(const HarmonicOrderValues&) const = default;
};

enum class HarmonicQuantity { Voltage, Current };

// The orders 1 to 63 of a sweep; an order that never arrived is missing, not zero.
class HarmonicSpectrum {
public:
    static constexpr int FirstOrder = 1;
    static constexpr int LastOrder = 63;

    // `readAt` and `wiring` (the meter's wiring code) say when and how the order was read.
    void set(int order, const HarmonicOrderValues& values, const QDateTime& readAt = {},
             int wiring = -1);
    void clear() { *this = HarmonicSpectrum(); }
    bool has(int order) const { return at(order).has_value(); }
    std::optional<HarmonicOrderValues> at(int order) const;
    QDateTime readAt(int order) const;
    int wiring(int order) const; // -1 when not known
    int received() const;
    // The orders of `from`..`to` that are missing.
    QList<int> missing(int from = FirstOrder, int to = LastOrder) const;

    // One phase (0..2) of one quantity: in percent of the fundamental, or in volts / amperes.
    std::optional<double> percent(HarmonicQuantity quantity, int phase, int order) const;
    std::optional<double> magnitude(HarmonicQuantity quantity, int phase, int order) const;

private:
    std::array<std::optional<HarmonicOrderValues>, LastOrder + 1> orders_{};
    std::array<QDateTime, LastOrder + 1> readAt_{};
    std::array<int, LastOrder + 1> wiring_{};
};

// The phases (0..2) a wiring code has, as the main window shows them: 1P2W only the first,
// 1P3W and 3P3W2M the first two, the others all three. An unknown wiring (-1) shows all three.
std::array<bool, 3> wiringPhases(int wiring);
// "1P2W" ... "3P4W", or "unknown" for -1.
QString wiringName(int wiring);

// Total harmonic distortion of one phase, from the orders 2..lastOrder of a spectrum, in percent
// of the fundamental: the root of the sum of the squared order percentages. An order that is
// missing adds nothing and is named, so that a THD over a gap is never shown as if complete.
struct ThdResult {
    std::optional<double> percent; // none when no order of the range arrived
    QList<int> missingOrders;
    bool complete() const { return percent && missingOrders.isEmpty(); }
};

ThdResult harmonicThd(const HarmonicSpectrum& spectrum, HarmonicQuantity quantity, int phase,
                      int lastOrder);

// Total demand distortion of one phase's current, from the orders 2..50: the root of the sum of
// the squared harmonic currents in percent of the maximum demand load current `loadAmps` (IL),
// not of the fundamental. Missing orders are named as for the THD.
ThdResult harmonicTdd(const HarmonicSpectrum& spectrum, int phase, double loadAmps);

// The K-factor of one phase's current, for sizing a transformer that feeds it: the sum of
// (Ih/I1)^2 h^2 over the sum of (Ih/I1)^2, orders 1..63. None without the fundamental.
ThdResult harmonicKFactor(const HarmonicSpectrum& spectrum, int phase);
