#include "ReportDocument.h"

#include "PrintFonts.h"
#include "Quantities.h"
#include "ReportText.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPicture>
#include <algorithm>
#include <cmath>
#include <limits>
#include <qcustomplot.h>

namespace {
const QString Family = QStringLiteral("Arial");

// Points to device units.
double pt(const QPaintDevice& device) {
    return device.logicalDpiY() / 72.0;
}

QFont font(double size, bool bold = false) {
    QFont f = PrintFonts::font(Family, size);
    f.setBold(bold);
    return f;
}

// Text from `y` down, wrapped to the width; returns the y below it.
double paragraph(QPainter& painter, double y, double width, const QString& text) {
    const QRectF box(0, y, width, 1e6);
    QRectF used;
    painter.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text, &used);
    return y + used.height();
}

double heading(QPainter& painter, const QPaintDevice& device, double y, double width,
               const QString& text, double size = 13) {
    painter.setFont(font(size, true));
    y = paragraph(painter, y, width, text);
    return y + 4 * pt(device);
}

const QColor TrendColours[3] = {QColor(200, 40, 40), QColor(40, 150, 40), QColor(40, 70, 200)};
} // namespace

ReportDocument::ReportDocument(ReportFigures figures, std::vector<Plot> plots)
    : figures_(std::move(figures)), plots_(std::move(plots)) {}

std::shared_ptr<ReportDocument> ReportDocument::of(const RecordTable& table,
                                                   const ReportStatistics::Source& source,
                                                   double nominalVoltage) {
    // The trend plots draw the very values the figures summarise.
    ReportStatistics::Columns columns = ReportStatistics::columns(table, source.powersInKilo());
    ReportFigures figures = ReportStatistics::compute(table, columns, source, nominalVoltage);
    auto trend = [&](int wallIndex) {
        return Trend{ReportStatistics::quantity(wallIndex).name,
                     std::move(columns[std::size_t(wallIndex)].values)};
    };
    std::vector<Plot> plots;
    Plot volts{QStringLiteral("Voltage (V)"), {}};
    Plot amps{QStringLiteral("Current (A)"), {}};
    for (int p = 0; p < ReportFigures::PhaseCount; ++p) {
        if (!figures.phaseMeasured[std::size_t(p)])
            continue;
        static constexpr int voltage[] = {Quantities::indexOf("V1"), Quantities::indexOf("V2"),
                                          Quantities::indexOf("V3")};
        static constexpr int current[] = {Quantities::indexOf("I1"), Quantities::indexOf("I2"),
                                          Quantities::indexOf("I3")};
        volts.trends.push_back(trend(voltage[p]));
        amps.trends.push_back(trend(current[p]));
    }
    plots.push_back(std::move(volts));
    plots.push_back(std::move(amps));
    plots.push_back(
        {QStringLiteral("Total active power TKW (kW)"), {trend(Quantities::indexOf("TKW"))}});
    plots.push_back({QStringLiteral("Total power factor PF"), {trend(Quantities::indexOf("PF"))}});
    return std::make_shared<ReportDocument>(std::move(figures), std::move(plots));
}

int ReportDocument::pageCount(const QPaintDevice&, QSizeF) const {
    return PageCount;
}

void ReportDocument::paintPage(QPainter& painter, const QPaintDevice& device, QSizeF area,
                               int page) const {
    painter.save();
    painter.setPen(Qt::black);
    switch (page) {
    case 0:
        paintChecks(painter, device, area);
        break;
    case 1:
        paintStatistics(painter, device, area);
        break;
    case 2:
        paintTrends(painter, device, area);
        break;
    default:
        break;
    }
    painter.restore();
}

void ReportDocument::paintChecks(QPainter& painter, const QPaintDevice& device, QSizeF area) const {
    const double u = pt(device);
    const double width = area.width();
    double y = heading(painter, device, 0, width, ReportText::title(), 18) + 6 * u;

    // The header as label and value.
    painter.setFont(font(10));
    const double labelWidth = 110 * u;
    for (const auto& [label, value] : ReportText::header(figures_)) {
        painter.setFont(font(10, true));
        painter.drawText(QRectF(0, y, labelWidth, 1e6), Qt::AlignLeft | Qt::AlignTop, label);
        painter.setFont(font(10));
        QRectF used;
        painter.drawText(QRectF(labelWidth, y, width - labelWidth, 1e6),
                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, value, &used);
        y += used.height() + 2 * u;
    }

    y += 14 * u;
    y = heading(painter, device, y, width, QStringLiteral("Checks"));
    painter.setFont(font(10));
    for (const QString& line : ReportText::verdicts(figures_))
        y = paragraph(painter, y, width, line) + 5 * u;

    y += 14 * u;
    y = heading(painter, device, y, width, QStringLiteral("Notes"), 11);
    painter.setFont(font(9));
    for (const QString& line : ReportText::notes(figures_))
        y = paragraph(painter, y, width, line) + 3 * u;
}

void ReportDocument::paintStatistics(QPainter& painter, const QPaintDevice& device,
                                     QSizeF area) const {
    const double u = pt(device);
    const double width = area.width();
    double y = heading(painter, device, 0, width, QStringLiteral("Statistics per quantity"));

    struct Column {
        QString title;
        double share;
        Qt::Alignment align;
    };
    const Column columns[] = {
        {QStringLiteral("Quantity"), 0.11, Qt::AlignLeft},
        {QStringLiteral("Unit"), 0.07, Qt::AlignLeft},
        {QStringLiteral("Min"), 0.115, Qt::AlignRight},
        {QStringLiteral("Mean"), 0.115, Qt::AlignRight},
        {QStringLiteral("Max"), 0.115, Qt::AlignRight},
        {QStringLiteral("P5"), 0.115, Qt::AlignRight},
        {QStringLiteral("P95"), 0.115, Qt::AlignRight},
        {QStringLiteral("Samples"), 0.09, Qt::AlignRight},
        {QStringLiteral("OL"), 0.065, Qt::AlignRight},
        {QStringLiteral("Unread."), 0.08, Qt::AlignRight},
    };
    const double rowHeight = 15 * u;
    const double padding = 3 * u;
    auto drawRow = [&](const QStringList& cells) {
        double x = 0;
        for (int c = 0; c < cells.size(); ++c) {
            const double w = columns[c].share * width;
            painter.drawText(QRectF(x + padding, y, w - 2 * padding, rowHeight),
                             columns[c].align | Qt::AlignVCenter, cells[c]);
            x += w;
        }
        y += rowHeight;
    };

    painter.setFont(font(9, true));
    QStringList titles;
    for (const Column& c : columns)
        titles << c.title;
    drawRow(titles);
    painter.setPen(QPen(Qt::black, 0.8 * u));
    painter.drawLine(QPointF(0, y), QPointF(width, y));
    painter.setFont(font(9));
    int index = 0;
    for (const ReportQuantity& q : figures_.quantities) {
        // Phase blocks alternate in shade, so a row is easy to follow across the page.
        if ((index++ / 8) % 2 == 1)
            painter.fillRect(QRectF(0, y, width, rowHeight), QColor(236, 240, 244));
        QStringList cells{q.name, q.unit};
        const auto& s = q.summary;
        for (const auto value :
             {s ? std::optional(s->min) : std::nullopt, s ? std::optional(s->mean) : std::nullopt,
              s ? std::optional(s->max) : std::nullopt, s ? std::optional(s->p5) : std::nullopt,
              s ? std::optional(s->p95) : std::nullopt})
            cells << ReportText::number(value, q.decimals);
        cells << QString::number(s ? s->count : 0) << QString::number(q.overloads)
              << QString::number(q.unreadable);
        drawRow(cells);
    }
    painter.drawLine(QPointF(0, y), QPointF(width, y));
    y += 10 * u;
    painter.setFont(font(9));
    for (const QString& line : ReportText::notes(figures_))
        y = paragraph(painter, y, width, line) + 3 * u;
}

void ReportDocument::paintTrends(QPainter& painter, const QPaintDevice& device, QSizeF area) const {
    const double u = pt(device);
    double y = heading(painter, device, 0, area.width(), QStringLiteral("Trends"));
    const double gap = 8 * u;
    const double each = (area.height() - y - gap * double(plots_.size())) / double(plots_.size());
    for (const Plot& plot : plots_) {
        paintPlot(painter, device, plot, QRectF(0, y, area.width(), each));
        y += each + gap;
    }
}

namespace {
// The lowest and highest readable value of a plot's trends; 0 to 1 when none is readable.
QCPRange valueRange(const ReportDocument::Plot& plot) {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const ReportDocument::Trend& trend : plot.trends)
        for (const double v : trend.values)
            if (std::isfinite(v)) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
    if (low > high) // nothing readable to plot
        return QCPRange(0, 1);
    return QCPRange(low, high);
}
} // namespace

void ReportDocument::paintPlot(QPainter& painter, const QPaintDevice& device, const Plot& plot,
                               const QRectF& rect) const {
    // The plot is recorded as a picture of vector drawing at the picture's own resolution (a
    // screen's), so its pens and fonts keep their sizes; playing it back scales it to the device.
    QPicture picture;
    const int width = int(rect.width() * picture.logicalDpiX() / device.logicalDpiX());
    const int height = int(rect.height() * picture.logicalDpiY() / device.logicalDpiY());

    QCustomPlot chart;
    chart.resize(width, height);
    chart.plotLayout()->insertRow(0);
    auto* title = new QCPTextElement(&chart, plot.title, font(10, true));
    chart.plotLayout()->addElement(0, 0, title);
    const QFont tickFont = font(8);
    for (QCPAxis* axis : {chart.xAxis, chart.yAxis}) {
        axis->setTickLabelFont(tickFont);
        axis->setLabelFont(tickFont);
    }
    // The legend stands beside the plot, where it hides none of the lines; one width for every
    // plot keeps their time axes one under the other.
    chart.axisRect()->insetLayout()->take(chart.legend);
    auto* side = new QCPLayoutGrid;
    chart.plotLayout()->addElement(1, 1, side);
    chart.plotLayout()->setColumnStretchFactor(1, 0.001);
    side->addElement(0, 0, chart.legend);
    side->addElement(1, 0, new QCPLayoutElement(&chart)); // keeps the legend at the top
    side->setRowStretchFactor(0, 0.001);
    chart.legend->setVisible(true);
    chart.legend->setFont(tickFont);
    const QFontMetrics metrics(tickFont);
    chart.legend->setMinimumSize(metrics.horizontalAdvance(QStringLiteral("TKW")) + 60, 0);
    // Room on the left for the widest usual value labels ("-1234.5"), for the same reason.
    chart.axisRect()->setMinimumMargins(
        QMargins(metrics.horizontalAdvance(QStringLiteral("-1234.5")) + 15, 0, 0, 0));

    // Over time when the table gives its start and interval, over the sample number otherwise.
    const bool timed = figures_.start && figures_.intervalSeconds;
    const double first = timed ? double(figures_.start->toSecsSinceEpoch()) : 1.0;
    const double step = timed ? *figures_.intervalSeconds : 1.0;
    if (timed) {
        auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
        const double span = step * double(figures_.samples);
        ticker->setDateTimeFormat(span > 2 * 86400  ? QStringLiteral("dd.MM.\nHH:mm")
                                  : span > 2 * 3600 ? QStringLiteral("HH:mm")
                                                    : QStringLiteral("HH:mm:ss"));
        chart.xAxis->setTicker(ticker);
        chart.xAxis->setLabel(QStringLiteral("Local time from ") +
                              figures_.start->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    } else {
        chart.xAxis->setLabel(QStringLiteral("Sample"));
    }

    int colour = 0;
    for (const Trend& trend : plot.trends) {
        QCPGraph* graph = chart.addGraph();
        graph->setName(trend.name);
        graph->setPen(QPen(TrendColours[colour % 3], 1.2));
        // A sample between two left-out cells has no line to it: a few samples show as dots.
        if (trend.values.size() <= 200)
            graph->setScatterStyle(
                QCPScatterStyle(QCPScatterStyle::ssDisc, TrendColours[colour % 3], 4));
        ++colour;
        QVector<double> keys(qsizetype(trend.values.size()));
        QVector<double> values(qsizetype(trend.values.size()));
        for (std::size_t i = 0; i < trend.values.size(); ++i) {
            keys[qsizetype(i)] = first + step * double(i);
            values[qsizetype(i)] = trend.values[i];
        }
        // NaN leaves a gap where a cell was left out.
        graph->setData(keys, values, true);
    }
    chart.rescaleAxes();
    if (figures_.samples <= 1)
        chart.xAxis->setRange(first - step, first + step);
    // The values' own range: QCustomPlot's rescale gives a flat line the span the axis had
    // before (0 to 5) around it, which would put a steady power factor of 0.9 on a scale up to 5.
    const QCPRange range = valueRange(plot);
    // A flat line gets room above and below it.
    if (range.size() <= 0) {
        const double room = range.center() == 0 ? 1 : std::abs(range.center()) * 0.05;
        chart.yAxis->setRange(range.lower - room, range.upper + room);
    } else {
        chart.yAxis->setRange(range.lower - range.size() * 0.05, range.upper + range.size() * 0.05);
    }

    QCPPainter plotPainter(&picture);
    plotPainter.setMode(QCPPainter::pmVectorized);
    plotPainter.setMode(QCPPainter::pmNoCaching);
    chart.toPainter(&plotPainter, width, height);
    plotPainter.end();

    painter.drawPicture(rect.topLeft(), picture);
}
