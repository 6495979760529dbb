#pragma once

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

    void set(int order, const HarmonicOrderValues& values);
    void clear() { orders_ = {}; }
    bool has(int order) const { return at(order).has_value(); }
    std::optional<HarmonicOrderValues> at(int order) const;
    int received() const;
    // The orders of `from`..`to` that are missing.
    QList<int> missing(int from = FirstOrder, int to = LastOrder) const;

    // One phase (0..2) of one quantity: in percent of the fundamental, or in volts / amperes.
    std::optional<double> percent(HarmonicQuantity quantity, int phase, int order) const;
    std::optional<double> magnitude(HarmonicQuantity quantity, int phase, int order) const;

private:
    std::array<std::optional<HarmonicOrderValues>, LastOrder + 1> orders_{};
};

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
