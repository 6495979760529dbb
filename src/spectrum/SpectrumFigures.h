#pragma once

#include "HarmonicLimits.h"
#include "HarmonicSpectrum.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// One figure as shown: its text, and whether it is over its limit (or known to be within it).
struct FigureCell {
    QString text;
    bool over = false;
    bool within = false;
};

// One row of the figures table: a phase's voltage or current.
struct FigureRow {
    QString name; // "U1" ... "I3"
    HarmonicQuantity quantity = HarmonicQuantity::Voltage;
    int phase = 0;
    FigureCell judged;  // THD to the chosen standard's last order (to 40 without a standard)
    FigureCell thd63;   // THD to order 63, never judged
    FigureCell tdd;     // current under IEEE 519 with Isc/IL and IL given
    FigureCell kFactor; // current
};

// The figures and the verdict of a spectrum against a standard, as the window, its printout and
// a test read them: one place that decides what is judged, so that the table and the list
// always agree. A sweep is one snapshot; the standards judge statistics over days and weeks, so
// every verdict is worded as indicative.
class SpectrumFigures {
public:
    // The order the judged THD runs to: the standard's own, or 40 without one.
    static int judgedLastOrder(std::optional<HarmonicStandard> standard);
    // "THD 2-40" or "THD 2-50".
    static QString judgedHeading(std::optional<HarmonicStandard> standard);
    // What a user must read beside every verdict.
    static QString indicative();

    // The rows of the phases the wiring has, voltages first.
    static QList<FigureRow> rows(const HarmonicSpectrum& spectrum,
                                 std::optional<HarmonicStandard> standard,
                                 const std::array<bool, 3>& phases, const CurrentBasis& basis);
    // The values over their limit, one line each; or one line saying everything judged is
    // within, then what was not judged and why.
    static QStringList verdictLines(const HarmonicSpectrum& spectrum,
                                    std::optional<HarmonicStandard> standard,
                                    const std::array<bool, 3>& phases, const CurrentBasis& basis);
    static QString percentText(double value);
};
