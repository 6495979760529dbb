#include "SpectrumChart.h"

#include <QVBoxLayout>
#include <qcustomplot.h>

namespace {

constexpr double BarWidth = 0.28;
// The phase colours of the low-voltage wiring code: brown, black, grey.
const QColor PhaseColours[] = {QColor(140, 85, 40), QColor(45, 45, 45), QColor(150, 150, 150)};
const QColor OverLimit(215, 30, 30);
const QColor LimitMark(235, 130, 0);

} // namespace

double SpectrumChart::barKey(int order, int phase) {
    return order + (phase - 1) * BarWidth;
}

SpectrumChart::SpectrumChart(HarmonicQuantity quantity, QWidget* parent)
    : QWidget(parent), quantity_(quantity) {
    const bool voltage = quantity == HarmonicQuantity::Voltage;
    setObjectName(voltage ? QStringLiteral("VoltageChart") : QStringLiteral("CurrentChart"));
    plot_ = new QCustomPlot(this);
    plot_->setObjectName(voltage ? QStringLiteral("VoltagePlot") : QStringLiteral("CurrentPlot"));
    plot_->setAccessibleName(voltage ? QStringLiteral("Voltage harmonics")
                                     : QStringLiteral("Current harmonics"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot_);

    plot_->plotLayout()->insertRow(0);
    plot_->plotLayout()->addElement(0, 0,
                                    new QCPTextElement(plot_,
                                                       voltage
                                                           ? QStringLiteral("Voltage harmonics")
                                                           : QStringLiteral("Current harmonics"),
                                                       QFont(font().family(), 10, QFont::Bold)));

    for (std::size_t k = 0; k < 3; ++k) {
        auto* bars = new QCPBars(plot_->xAxis, plot_->yAxis);
        bars->setName((voltage ? QStringLiteral("U") : QStringLiteral("I")) +
                      QString::number(k + 1));
        bars->setWidth(BarWidth);
        bars->setPen(Qt::NoPen);
        bars->setBrush(PhaseColours[k]);
        bars_[k] = bars;
    }
    over_ = new QCPBars(plot_->xAxis, plot_->yAxis);
    over_->setName(QStringLiteral("over the limit"));
    over_->setWidth(BarWidth);
    over_->setPen(Qt::NoPen);
    over_->setBrush(OverLimit);
    limitMarks_ = plot_->addGraph();
    limitMarks_->setName(QStringLiteral("limit"));
    limitMarks_->setLineStyle(QCPGraph::lsLine);
    limitMarks_->setPen(QPen(LimitMark, 2.5));

    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    for (int order = 3; order <= HarmonicSpectrum::LastOrder; order += 2)
        ticker->addTick(order, QString::number(order));
    plot_->xAxis->setTicker(ticker);
    plot_->xAxis->setSubTicks(false);
    plot_->xAxis->setLabel(QStringLiteral("Order"));
    plot_->xAxis->setRange(1.4, HarmonicSpectrum::LastOrder + 0.6);
    plot_->legend->setVisible(true);
    plot_->legend->setFont(QFont(font().family(), 8));
    plot_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    setMinimumHeight(220);
}

void SpectrumChart::show(const HarmonicSpectrum& spectrum, bool percent,
                         std::optional<HarmonicStandard> limits) {
    const bool voltage = quantity_ == HarmonicQuantity::Voltage;
    // The tables are for the supply voltage.
    const bool withLimits = voltage && limits.has_value();
    const HarmonicStandard standard = limits.value_or(HarmonicStandard::En50160);
    QVector<double> overKeys, overValues, markKeys, markValues;
    double top = 0;
    for (int k = 0; k < 3; ++k) {
        QVector<double> keys, values;
        for (int order = 2; order <= HarmonicSpectrum::LastOrder; ++order) {
            const auto pct = spectrum.percent(quantity_, k, order);
            const auto value = percent ? pct : spectrum.magnitude(quantity_, k, order);
            if (!value)
                continue;
            const auto limit =
                withLimits ? HarmonicLimits::individual(standard, order) : std::nullopt;
            const bool over = limit && HarmonicLimits::exceeds(*pct, *limit);
            (over ? overKeys : keys) << barKey(order, k);
            (over ? overValues : values) << *value;
            top = qMax(top, *value);
        }
        bars_[std::size_t(k)]->setData(keys, values, true);
    }
    over_->setData(overKeys, overValues, true);
    over_->setVisible(!overKeys.isEmpty());
    over_->addToLegend();
    if (overKeys.isEmpty())
        over_->removeFromLegend();

    // A mark across the bars of each order the table covers, each one apart from the next.
    if (withLimits && percent) {
        for (int order = 2; order <= HarmonicSpectrum::LastOrder; ++order) {
            const auto limit = HarmonicLimits::individual(standard, order);
            if (!limit)
                continue;
            markKeys << order - 0.45 << order + 0.45 << order + 0.5;
            markValues << *limit << *limit << qQNaN();
            top = qMax(top, *limit);
        }
        limitMarks_->setName(HarmonicLimits::name(standard) + QStringLiteral(" limit"));
    }
    limitMarks_->setData(markKeys, markValues, true);
    limitMarks_->setVisible(!markKeys.isEmpty());
    if (markKeys.isEmpty())
        limitMarks_->removeFromLegend();
    else
        limitMarks_->addToLegend();

    plot_->yAxis->setLabel(percent ? QStringLiteral("% of fundamental")
                                   : (voltage ? QStringLiteral("V") : QStringLiteral("A")));
    plot_->yAxis->setRange(0, top > 0 ? top * 1.12 : 1.0);
    plot_->replot();
}
