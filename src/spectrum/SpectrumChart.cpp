/*
 * Draws one quantity's harmonic spectrum on a QCustomPlot with three phase bar series, one red
 * series for values over their limit, and a line graph of limit marks. The constructor builds the
 * plot once: a title row, a legend row, and an order axis labelled at every order. show refills
 * every series from a spectrum each time it is called. barKey places the bars side by side around
 * each integer order, centred for however many phases are shown. A value judged over its limit is
 * moved from its phase's series into the red series, so each bar is drawn once, in one colour.
 */
#include "SpectrumChart.h"

#include <QVBoxLayout>
#include <algorithm>
#include <qcustomplot.h>

namespace {

// Width of one bar in order units: three side by side take 0.84 of an order, which leaves a gap of
// 0.16 before the next order's group.
constexpr double BarWidth = 0.28;
// The phase colours of the low-voltage wiring code: brown, black, grey.
const QColor PhaseColours[] = {QColor(140, 85, 40), QColor(45, 45, 45), QColor(150, 150, 150)};
// Brush of the shared series that holds every phase's over-limit bars.
const QColor OverLimit(215, 30, 30);
const QColor LimitMark(235, 130, 0);

} // namespace

// With all three phases shown, phases 0, 1 and 2 of order 5 land at 4.72, 5.0 and 5.28.
double SpectrumChart::barKey(int order, int phase) {
    return barKey(order, phase, 3);
}

double SpectrumChart::barKey(int order, int slot, int shown) {
    // Offsets the slot from the middle of the group: with shown 2, slots 0 and 1 go to order -
    // 0.14 and order + 0.14; with shown 1, slot 0 stands on the order itself.
    return order + (slot - (shown - 1) / 2.0) * BarWidth;
}

SpectrumChart::SpectrumChart(HarmonicQuantity quantity, QWidget* parent)
    : QWidget(parent), quantity_(quantity) {
    const bool voltage = quantity == HarmonicQuantity::Voltage;
    // The object and accessible names tell the voltage and current charts apart.
    setObjectName(voltage ? QStringLiteral("VoltageChart") : QStringLiteral("CurrentChart"));
    plot_ = new QCustomPlot(this);
    plot_->setObjectName(voltage ? QStringLiteral("VoltagePlot") : QStringLiteral("CurrentPlot"));
    plot_->setAccessibleName(voltage ? QStringLiteral("Voltage harmonics")
                                     : QStringLiteral("Current harmonics"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot_);

    // Row 0 takes the title, which pushes the axis rect down to row 1; the legend row inserted
    // later pushes it on to row 2.
    plot_->plotLayout()->insertRow(0);
    plot_->plotLayout()->addElement(0, 0,
                                    new QCPTextElement(plot_,
                                                       voltage
                                                           ? QStringLiteral("Voltage harmonics")
                                                           : QStringLiteral("Current harmonics"),
                                                       QFont(font().family(), 10, QFont::Bold)));

    // bars_[k] is phase k, in the same order as PhaseColours; show clears the legend and adds back
    // only the phases it draws.
    for (std::size_t k = 0; k < 3; ++k) {
        auto* bars = new QCPBars(plot_->xAxis, plot_->yAxis);
        bars->setName((voltage ? QStringLiteral("U") : QStringLiteral("I")) +
                      QString::number(k + 1));
        bars->setWidth(BarWidth);
        bars->setPen(Qt::NoPen);
        bars->setBrush(PhaseColours[k]);
        bars_[k] = bars;
    }
    // Holds the over-limit bars of all phases, at the keys their own phase would have used.
    over_ = new QCPBars(plot_->xAxis, plot_->yAxis);
    over_->setName(QStringLiteral("over the limit"));
    over_->setWidth(BarWidth);
    over_->setPen(Qt::NoPen);
    over_->setBrush(OverLimit);
    // Drawn as a line; show breaks it between orders with NaN points, so each order gets its own
    // short segment.
    limitMarks_ = plot_->addGraph();
    limitMarks_->setName(QStringLiteral("limit"));
    limitMarks_->setLineStyle(QCPGraph::lsLine);
    limitMarks_->setPen(QPen(LimitMark, 2.5));

    // Every order labelled: odd ones on the first row, even ones under them, so that two-digit
    // numbers never run into each other.
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    for (int order = 2; order <= HarmonicSpectrum::LastOrder; ++order)
        ticker->addTick(order, order % 2 ? QString::number(order)
                                         : QStringLiteral("\n") + QString::number(order));
    plot_->xAxis->setTicker(ticker);
    plot_->xAxis->setSubTicks(false);
    plot_->xAxis->setLabel(QStringLiteral("Order"));
    // The margins of 0.6 beyond orders 2 and LastOrder leave room for the outer bars, which reach
    // order ± 0.42 (a 0.28 offset plus half a bar), and for the limit marks at ± 0.45.
    plot_->xAxis->setRange(1.4, HarmonicSpectrum::LastOrder + 0.6);
    plot_->xAxis->setTickLabelFont(QFont(font().family(), 7));
    // The legend in a row of its own between the title and the plot: it never covers a bar.
    plot_->legend->setVisible(true);
    plot_->legend->setFont(QFont(font().family(), 8));
    plot_->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    plot_->legend->setBorderPen(Qt::NoPen);
    // The legend is taken out of the axis rect's inset layout before being placed in the new row
    // 1, between the title in row 0 and the axis rect, now in row 2.
    plot_->axisRect()->insetLayout()->take(plot_->legend);
    plot_->plotLayout()->insertRow(1);
    plot_->plotLayout()->addElement(1, 0, plot_->legend);
    plot_->legend->setMargins(QMargins(4, 0, 4, 0));
    // A near-zero stretch keeps the legend row to its minimum height, so the axis rect gets the
    // rest.
    plot_->plotLayout()->setRowStretchFactor(1, 0.001);
    setMinimumHeight(240);
}

void SpectrumChart::show(const HarmonicSpectrum& spectrum, bool percent,
                         std::optional<HarmonicStandard> limits, const std::array<bool, 3>& phases,
                         const CurrentBasis& basis) {
    const bool voltage = quantity_ == HarmonicQuantity::Voltage;
    // Voltages against the chosen table; currents only against IEEE 519's, in percent of IL.
    const bool withLimits =
        limits.has_value() && (voltage || (*limits == HarmonicStandard::Ieee519 && basis.valid()));
    // The fallback never judges anything: without limits, withLimits is false, so overLimit
    // returns early and no marks are drawn.
    const HarmonicStandard standard = limits.value_or(HarmonicStandard::En50160);
    // Voltages compare their percent of the fundamental with the standard's limit for that order.
    // Currents are turned into percent of IL, so 5 A on a 50 A load is 10 %, then checked against
    // the limit for that order and Isc/IL. A missing value or an order without a limit is never
    // over.
    const auto overLimit = [&](int phase, int order) {
        if (!withLimits)
            return false;
        if (voltage) {
            const auto limit = HarmonicLimits::individual(standard, order);
            const auto pct = spectrum.percent(quantity_, phase, order);
            return limit && pct && HarmonicLimits::exceeds(*pct, *limit);
        }
        const auto limit = HarmonicLimits::currentLimit(basis.iscOverIl, order);
        const auto amps = spectrum.magnitude(quantity_, phase, order);
        return limit && amps && HarmonicLimits::exceeds(*amps / basis.loadAmps * 100, *limit);
    };
    QVector<double> overKeys, overValues, markKeys, markValues;
    double top = 0;
    // Built anew in a fixed order: the phases, then what is over the limit, then the limit.
    plot_->legend->clearItems();
    // The number of phases shown sets the centring in barKey, so shown phases close ranks instead
    // of leaving an empty slot.
    const int shown = int(std::count(phases.begin(), phases.end(), true));
    int slot = 0;
    for (int k = 0; k < 3; ++k) {
        QCPBars* bars = bars_[std::size_t(k)];
        // A phase the wiring does not have is left out, legend entry and all.
        if (!phases[std::size_t(k)]) {
            bars->data()->clear();
            bars->setVisible(false);
            continue;
        }
        bars->setVisible(true);
        // Needed on every call because the legend was cleared above.
        bars->addToLegend();
        QVector<double> keys, values;
        for (int order = 2; order <= HarmonicSpectrum::LastOrder; ++order) {
            const auto value = percent ? spectrum.percent(quantity_, k, order)
                                       : spectrum.magnitude(quantity_, k, order);
            // An order without a value gets no bar, so a gap in the sweep shows as a gap on the
            // chart.
            if (!value)
                continue;
            // An over-limit value goes to the red series at its phase's key, and its phase series
            // gets no bar there.
            const bool over = overLimit(k, order);
            (over ? overKeys : keys) << barKey(order, slot, shown);
            (over ? overValues : values) << *value;
            // top tracks the tallest bar, red or not, for the y range.
            top = qMax(top, *value);
        }
        // The keys are already ascending because orders are visited in order, which the sorted
        // flag relies on.
        bars->setData(keys, values, true);
        // slot advances only for shown phases: with phases 0 and 2 shown, they take slots 0 and 1.
        ++slot;
    }
    over_->setData(overKeys, overValues, true);
    // Hidden and kept out of the legend when nothing is over its limit.
    over_->setVisible(!overKeys.isEmpty());
    if (!overKeys.isEmpty())
        over_->addToLegend();

    // A mark across the bars of each order the table covers, each one apart from the next.
    if (withLimits && percent && voltage) {
        for (int order = 2; order <= HarmonicSpectrum::LastOrder; ++order) {
            const auto limit = HarmonicLimits::individual(standard, order);
            if (!limit)
                continue;
            // Each order adds a segment from order - 0.45 to order + 0.45, then a NaN point at
            // order + 0.5 that breaks the line before the next order's segment.
            markKeys << order - 0.45 << order + 0.45 << order + 0.5;
            markValues << *limit << *limit << qQNaN();
            // top includes every limit, so no mark falls above the visible range.
            top = qMax(top, *limit);
        }
        limitMarks_->setName(HarmonicLimits::name(standard) + QStringLiteral(" limit"));
    }
    // With no marks the vectors are empty, which also clears marks left from a previous call.
    limitMarks_->setData(markKeys, markValues, true);
    limitMarks_->setVisible(!markKeys.isEmpty());
    if (!markKeys.isEmpty())
        limitMarks_->addToLegend();

    plot_->yAxis->setLabel(percent ? QStringLiteral("% of fundamental")
                                   : (voltage ? QStringLiteral("V") : QStringLiteral("A")));
    // Adds 12 % headroom, so a tallest value of 5 gives a range of 0 to 5.6; when nothing is
    // positive, the range is 0 to 1 so that it is never empty.
    plot_->yAxis->setRange(0, top > 0 ? top * 1.12 : 1.0);
    plot_->replot();
}
