#pragma once

#include "HarmonicLimits.h"
#include "HarmonicSpectrum.h"

#include <QWidget>
#include <array>
#include <optional>

class QCPBars;
class QCPGraph;
class QCustomPlot;

// One quantity of a spectrum as bars: orders 2..63, the phases the wiring has side by side at
// each order, in percent of the fundamental or in volts / amperes. Bars over their limit are drawn
// in red; in the percent view the voltage limits themselves are drawn as marks over the orders
// they cover. Every order is labelled, odd and even on two staggered rows, and the legend stands
// above the plot, where it covers no bar.
class SpectrumChart : public QWidget {
    Q_OBJECT
public:
    SpectrumChart(HarmonicQuantity quantity, QWidget* parent = nullptr);

    // `limits`: the standard whose marks and exceedances are shown, or none; currents are judged
    // only under IEEE 519 with a valid `basis`. `phases`: the phases the wiring has.
    void show(const HarmonicSpectrum& spectrum, bool percent,
              std::optional<HarmonicStandard> limits,
              const std::array<bool, 3>& phases = {true, true, true},
              const CurrentBasis& basis = {});

    QCustomPlot* plot() const { return plot_; }
    // The bars of a phase (0..2) and the red bars over a limit, for a look from a test.
    QCPBars* phaseBars(int phase) const { return bars_[std::size_t(phase)]; }
    QCPBars* overLimitBars() const { return over_; }
    QCPGraph* limitMarks() const { return limitMarks_; }

    // Where the bar of `phase` at `order` stands on the order axis, with all three phases shown;
    // `slot` of `shown` phases when fewer are, so that they stand centred over their order.
    static double barKey(int order, int phase);
    static double barKey(int order, int slot, int shown);

private:
    HarmonicQuantity quantity_;
    QCustomPlot* plot_;
    std::array<QCPBars*, 3> bars_{};
    QCPBars* over_;
    QCPGraph* limitMarks_;
};
