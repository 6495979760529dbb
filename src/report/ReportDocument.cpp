/*
 * Paints the printed report from one ReportResult as PageCount pages, each drawn by its own paint
 * method. The cover shows site, recording, shaded verdicts and notes; then come the EN 50160 table
 * with the event list, the demand profile with the load duration curve and energy per day, the
 * statistics table, and the trends. paintPage shifts each page by its own margin and passes the
 * inner size on. Every drawing helper here takes a y running down the page and returns the y below
 * what it drew, so a page is laid out by threading y through the calls. Charts are built in an
 * off-screen QCustomPlot, recorded into a QPicture and played back onto the device. Sizes are
 * given in points and turned into device units by pt, so the layout follows the device's
 * resolution.
 */
#include "ReportDocument.h"

#include "PrintFonts.h"
#include "Quantities.h"
#include "ReportText.h"
#include "ShareText.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPicture>
#include <algorithm>
#include <cmath>
#include <limits>
#include <qcustomplot.h>

namespace {
const QString Family = QStringLiteral("Arial");

constexpr auto pt = &PrintFonts::point; // points to device units

QFont font(double size, bool bold = false) {
    return PrintFonts::font(Family, size, bold);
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
    // The bold font stays set afterwards, so callers drawing body text set their own font.
    painter.setFont(font(size, true));
    y = paragraph(painter, y, width, text);
    return y + 4 * pt(device);
}

// Series take colours in order. A fourth series reuses the first colour (index modulo 3).
const QColor TrendColours[3] = {QColor(200, 40, 40), QColor(40, 150, 40), QColor(40, 70, 200)};

// A table: titles, then rows of cells, each column its share of the width.
struct TableColumn {
    QString title;
    double share;
    Qt::Alignment align = Qt::AlignLeft;
};

// Draws the titles in bold, a rule, the rows in the regular font and a closing rule, then returns
// 6 pt below that rule. The pen stays black at 0.8 pt afterwards.
double drawTable(QPainter& painter, const QPaintDevice& device, double y, double width,
                 const std::vector<TableColumn>& columns, const QList<QStringList>& rows,
                 double size = 9) {
    const double u = pt(device);
    const double padding = 3 * u;
    // The lambda captures y by reference and moves it down by each row's height.
    auto drawRow = [&](const QStringList& cells) {
        // A row is as high as its tallest cell, so a long reason wraps instead of being cut.
        double height = (size + 5) * u;
        double x = 0;
        // Cells beyond the number of columns are ignored, and a row with fewer cells leaves the
        // remaining columns blank.
        for (int c = 0; c < cells.size() && c < int(columns.size()); ++c) {
            const double w = columns[std::size_t(c)].share * width;
            // A first pass measures and a second pass draws, so every cell in the row shares the
            // height of the tallest one.
            const QRectF used = painter.boundingRect(
                QRectF(x + padding, y, w - 2 * padding, 1e6),
                int(columns[std::size_t(c)].align) | Qt::TextWordWrap, cells[c]);
            height = std::max(height, used.height() + 4 * u);
            x += w;
        }
        x = 0;
        for (int c = 0; c < cells.size() && c < int(columns.size()); ++c) {
            const double w = columns[std::size_t(c)].share * width;
            // Text starts 2 pt below the row's top, which uses half of the 4 pt added to the
            // measured height.
            painter.drawText(QRectF(x + padding, y + 2 * u, w - 2 * padding, height),
                             int(columns[std::size_t(c)].align) | Qt::TextWordWrap, cells[c]);
            x += w;
        }
        y += height;
    };
    painter.setFont(font(size, true));
    QStringList titles;
    for (const TableColumn& c : columns)
        titles << c.title;
    drawRow(titles);
    painter.setPen(QPen(Qt::black, 0.8 * u));
    painter.drawLine(QPointF(0, y), QPointF(width, y));
    painter.setFont(font(size));
    for (const QStringList& row : rows)
        drawRow(row);
    painter.drawLine(QPointF(0, y), QPointF(width, y));
    return y + 6 * u;
}

// Label and value lines; returns the y below them.
double drawPairs(QPainter& painter, const QPaintDevice& device, double y, double width,
                 const QList<QPair<QString, QString>>& pairs, double labelWidth, double size = 10,
                 bool draw = true) {
    const double u = pt(device);
    // Each pair moves y down by its value's wrapped height plus 2 pt. The label is drawn unwrapped
    // in a box labelWidth wide.
    for (const auto& [label, value] : pairs) {
        painter.setFont(font(size, true));
        if (draw)
            painter.drawText(QRectF(0, y, labelWidth, 1e6), Qt::AlignLeft | Qt::AlignTop, label);
        painter.setFont(font(size));
        const QRectF box(labelWidth, y, width - labelWidth, 1e6);
        const int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
        QRectF used = painter.boundingRect(box, flags, value);
        // With draw false nothing is painted, yet the same y is returned, which lets a caller
        // measure a block before drawing it.
        if (draw)
            painter.drawText(box, flags, value);
        y += used.height() + 2 * u;
    }
    return y;
}

// One plot: series over time (epoch seconds) or over a plain number.
struct Series {
    QString name;
    std::vector<double> keys, values;
    // steps draws the series as a left-aligned staircase and turns off the dots.
    bool steps = false;
};
struct Chart {
    QString title;
    QString xLabel;
    // overTime gives the x axis a date-time ticker and a local-time label; otherwise xLabel is
    // shown.
    bool overTime = true;
    std::vector<Series> series;
    bool legend = true;
};

// The lowest and highest readable value of a chart's series; 0 to 1 when none is readable.
QCPRange valueRange(const Chart& chart) {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const Series& s : chart.series)
        for (const double v : s.values)
            if (std::isfinite(v)) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
    if (low > high) // nothing readable to plot
        return QCPRange(0, 1);
    return QCPRange(low, high);
}

void paintChart(QPainter& painter, const QPaintDevice& device, const Chart& plan,
                const QRectF& rect) {
    // The plot is recorded as a picture of vector drawing at the picture's own resolution (a
    // screen's), so its pens and fonts keep their sizes; playing it back scales it to the device.
    QPicture picture;
    // Converts the target rectangle into picture pixels. A rectangle 6000 units wide on a 600-dpi
    // device, with a 96-dpi picture, becomes 960 pixels.
    const int width = int(rect.width() * picture.logicalDpiX() / device.logicalDpiX());
    const int height = int(rect.height() * picture.logicalDpiY() / device.logicalDpiY());

    QCustomPlot chart;
    chart.resize(width, height);
    // Inserting row 0 for the title moves the axis rect to row 1, column 0, so the legend grid is
    // placed beside it at (1, 1).
    chart.plotLayout()->insertRow(0);
    auto* title = new QCPTextElement(&chart, plan.title, font(10, true));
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
    // The near-zero stretch factor keeps the legend column at its minimum width and gives the rest
    // to the plot.
    chart.plotLayout()->setColumnStretchFactor(1, 0.001);
    side->addElement(0, 0, chart.legend);
    // The empty element in row 1 takes the height left over, because row 0 has a near-zero
    // stretch.
    side->addElement(1, 0, new QCPLayoutElement(&chart)); // keeps the legend at the top
    side->setRowStretchFactor(0, 0.001);
    chart.legend->setVisible(plan.legend);
    chart.legend->setFont(tickFont);
    const QFontMetrics metrics(tickFont);
    // Every chart reserves the same minimum legend width, taken from the width of the label TKW.
    chart.legend->setMinimumSize(metrics.horizontalAdvance(QStringLiteral("TKW")) + 60, 0);
    // Room on the left for the widest usual value labels ("-1234.5"), for the same reason.
    chart.axisRect()->setMinimumMargins(
        QMargins(metrics.horizontalAdvance(QStringLiteral("-1234.5")) + 15, 0, 0, 0));

    // Only the first and last key of each series are read, so keys must come in ascending order.
    double first = std::numeric_limits<double>::infinity(), last = -first;
    for (const Series& s : plan.series)
        if (!s.keys.empty()) {
            first = std::min(first, s.keys.front());
            last = std::max(last, s.keys.back());
        }
    // No keys at all leave the range at 0.
    if (first > last)
        first = last = 0;
    if (plan.overTime) {
        auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
        const double span = last - first;
        // Spans over two days show date and time, spans over two hours show minutes, and shorter
        // spans show seconds, so a three-hour recording is labelled HH:mm.
        ticker->setDateTimeFormat(span > 2 * 86400  ? QStringLiteral("MM-dd\nHH:mm")
                                  : span > 2 * 3600 ? QStringLiteral("HH:mm")
                                                    : QStringLiteral("HH:mm:ss"));
        chart.xAxis->setTicker(ticker);
        chart.xAxis->setLabel(
            QStringLiteral("Local time from ") +
            QDateTime::fromMSecsSinceEpoch(qint64(first * 1000)).toString(Qt::ISODate));
    } else {
        chart.xAxis->setLabel(plan.xLabel);
    }

    int colour = 0;
    for (const Series& s : plan.series) {
        QCPGraph* graph = chart.addGraph();
        graph->setName(s.name);
        // The pen width is in picture pixels, so its size survives playback at the device's
        // resolution.
        graph->setPen(QPen(TrendColours[colour % 3], 1.2));
        if (s.steps)
            graph->setLineStyle(QCPGraph::lsStepLeft);
        // A sample between two left-out cells has no line to it: a few samples show as dots.
        if (s.values.size() <= 200 && !s.steps)
            graph->setScatterStyle(
                QCPScatterStyle(QCPScatterStyle::ssDisc, TrendColours[colour % 3], 4));
        ++colour;
        QVector<double> keys(s.keys.begin(), s.keys.end());
        QVector<double> values(s.values.begin(), s.values.end());
        // NaN leaves a gap where a cell was left out or the rows broke off.
        graph->setData(keys, values, true);
    }
    chart.rescaleAxes();
    // With one key, or none, the x axis gets 60 s on each side over time, or 1 otherwise.
    if (last - first <= 0) {
        const double room = plan.overTime ? 60 : 1;
        chart.xAxis->setRange(first - room, first + room);
    }
    // The values' own range: QCustomPlot's rescale gives a flat line the span the axis had
    // before (0 to 5) around it, which would put a steady power factor of 0.9 on a scale up to 5.
    const QCPRange range = valueRange(plan);
    if (range.size() <= 0) {
        // A flat range is widened by 5 % of its value, or by 1 around zero, so a steady 0.9 gives
        // 0.855 to 0.945.
        const double room = range.center() == 0 ? 1 : std::abs(range.center()) * 0.05;
        chart.yAxis->setRange(range.lower - room, range.upper + room);
    } else {
        // A margin of 5 % of the span goes on each side, so 200 to 250 V becomes 197.5 to 252.5 V.
        // The unit range for an empty chart gives -0.05 to 1.05.
        chart.yAxis->setRange(range.lower - range.size() * 0.05, range.upper + range.size() * 0.05);
    }

    QCPPainter plotPainter(&picture);
    plotPainter.setMode(QCPPainter::pmVectorized);
    // setMode adds each flag, so both vectorized drawing and no caching stay on.
    plotPainter.setMode(QCPPainter::pmNoCaching);
    chart.toPainter(&plotPainter, width, height);
    plotPainter.end();

    painter.drawPicture(rect.topLeft(), picture);
}

QString verdict(bool pass) {
    return pass ? QStringLiteral("PASS") : QStringLiteral("FAIL");
}
} // namespace

ReportDocument::ReportDocument(ReportResult result) : result_(std::move(result)) {}

std::shared_ptr<ReportDocument> ReportDocument::of(const RecordTable& table,
                                                   const ReportStatistics::Source& source,
                                                   const ReportChoices& choices) {
    // The report is always built with plots, which is what fills the trends page.
    return std::make_shared<ReportDocument>(ReportStatistics::report(table, source, choices, true));
}

int ReportDocument::pageCount(const QPaintDevice&, QSizeF) const {
    // The page count is fixed and does not depend on the device or the page size.
    return PageCount;
}

void ReportDocument::paintPage(QPainter& painter, const QPaintDevice& device, QSizeF area,
                               int page) const {
    // save and restore keep the margin translation, pen and font of one page from carrying over to
    // the next.
    painter.save();
    painter.setPen(Qt::black);
    // A margin of its own inside the printer's, so nothing comes nearer the edge than 15 mm.
    const double margin = MarginMm / 25.4 * device.logicalDpiX();
    painter.translate(margin, margin);
    // The inner size is kept at least 1 unit, so an area smaller than both margins still yields a
    // positive size.
    const QSizeF inner(std::max(1.0, area.width() - 2 * margin),
                       std::max(1.0, area.height() - 2 * margin));
    switch (page) {
    case CoverPage:
        paintCover(painter, device, inner);
        break;
    case SupplyPage:
        paintSupply(painter, device, inner);
        break;
    case DemandPage:
        paintDemand(painter, device, inner);
        break;
    case StatisticsPage:
        paintStatistics(painter, device, inner);
        break;
    case TrendsPage:
        paintTrends(painter, device, inner);
        break;
    default:
        break;
    }
    painter.restore();
}

void ReportDocument::paintCover(QPainter& painter, const QPaintDevice& device, QSizeF area) const {
    const double u = pt(device);
    const double width = area.width();
    double y = heading(painter, device, 0, width, ReportText::title(), 20);
    if (!result_.site.site.isEmpty()) {
        painter.setFont(font(13));
        y = paragraph(painter, y, width, result_.site.site) + 4 * u;
    }
    y += 8 * u;
    // The label column is 170 pt wide, the same for the site, the recording and, less the inset,
    // the verdicts.
    const double labelWidth = 170 * u;
    y = heading(painter, device, y, width, QStringLiteral("Site"), 12);
    y = drawPairs(painter, device, y, width, ReportText::site(result_.site), labelWidth);
    y += 10 * u;
    y = heading(painter, device, y, width, QStringLiteral("Recording"), 12);
    y = drawPairs(painter, device, y, width, ReportText::recording(result_), labelWidth);
    y += 10 * u;
    y = heading(painter, device, y, width, QStringLiteral("Verdicts"), 12);
    // The verdicts in a shaded box: what a client reads first.
    const QList<QPair<QString, QString>> verdicts = ReportText::coverVerdicts(result_);
    {
        // Measured first, so the box fits its text.
        const double top = y;
        const double inset = 6 * u;
        // The verdicts are measured with draw false, using the same width, font size and label
        // width as the drawing call below, so the shaded box ends exactly under the text.
        const double bottom = drawPairs(painter, device, top + inset, width - 2 * inset, verdicts,
                                        labelWidth - inset, 11, false);
        painter.fillRect(QRectF(0, top, width, bottom - top + inset), QColor(236, 240, 244));
        // Shifting right by the inset places the text inside the box; shifting back afterwards
        // keeps the following notes at the left edge.
        painter.translate(inset, 0);
        y = drawPairs(painter, device, top + inset, width - 2 * inset, verdicts, labelWidth - inset,
                      11) +
            inset;
        painter.translate(-inset, 0);
    }
    y += 14 * u;
    QStringList notes = result_.quality.notes;
    // The event resolution note is added only for timed rows, like the events themselves.
    if (result_.timed)
        notes << result_.quality.events.resolutionNote();
    notes << QStringLiteral("Details: supply assessment and events on page 2, demand and energy "
                            "per day on page 3, statistics on page 4, trends on page 5.");
    y = heading(painter, device, y, width, QStringLiteral("Notes"), 11);
    painter.setFont(font(9));
    for (const QString& line : notes)
        y = paragraph(painter, y, width, line) + 3 * u;
}

void ReportDocument::paintSupply(QPainter& painter, const QPaintDevice& device, QSizeF area) const {
    const double u = pt(device);
    const double width = area.width();
    const PowerQualityResult& q = result_.quality;
    const En50160Result& en = q.en50160;
    double y = heading(painter, device, 0, width,
                       QStringLiteral("Supply assessment (EN 50160, low voltage)"));
    painter.setFont(font(10));
    // For untimed rows the reason given is the missing times, even when the assessment has a
    // reason of its own.
    if (!result_.timed || !en.assessable) {
        y = paragraph(
                painter, y, width,
                QStringLiteral("Not assessable: %1.")
                    .arg(result_.timed ? en.reason : QStringLiteral("the rows carry no times"))) +
            8 * u;
    } else {
        QList<QStringList> rows;
        for (const En50160Criterion& c : en.criteria) {
            QString result = !c.applicable   ? QStringLiteral("not applicable")
                             : !c.assessable ? QStringLiteral("not assessable")
                                             : verdict(c.pass);
            if (!c.reason.isEmpty())
                result += QStringLiteral(": ") + c.reason;
            // Measured shows "-" when a criterion is not applicable or not assessable; the
            // required share is always shown.
            rows << QStringList{c.criterion, c.limit, ShareText::percent(c.requiredPct),
                                c.applicable && c.assessable ? ShareText::percent(c.sharePct)
                                                             : QStringLiteral("-"),
                                result};
        }
        // The column shares add up to the full width.
        y = drawTable(painter, device, y, width,
                      {{QStringLiteral("Criterion"), 0.27},
                       {QStringLiteral("Limit"), 0.27},
                       {QStringLiteral("Required"), 0.11, Qt::AlignRight},
                       {QStringLiteral("Measured"), 0.11, Qt::AlignRight},
                       {QStringLiteral("Verdict"), 0.24}},
                      rows);
        painter.setFont(font(9));
        QStringList method;
        method << QStringLiteral(
                      "Observed %1 to %2: %3 10-minute intervals, %4 of them with data.%5")
                      .arg(ReportText::isoTimeMs(en.periodStartMs),
                           ReportText::isoTimeMs(en.periodEndMs))
                      .arg(en.intervals)
                      .arg(ShareText::percent(en.intervalsWithData, en.intervals))
                      .arg(en.indicative
                               ? QStringLiteral(" Indicative: the shares are meant over a week.")
                               : QString());
        method << QStringLiteral("Voltage and unbalance from 10-minute means of the rows; the "
                                 "nominal is %1 V %2.")
                      .arg(QString::number(en.nominalVoltage, 'g', 6), q.nominalVoltageKind);
        if (!en.frequencySamples.isEmpty())
            method << QStringLiteral("Frequency: %1.").arg(en.frequencySamples);
        if (!en.unbalanceMethod.isEmpty())
            method << QStringLiteral("Unbalance: %1.").arg(en.unbalanceMethod);
        for (const QString& line : method)
            y = paragraph(painter, y, width, line) + 3 * u;
    }

    y += 12 * u;
    const PowerEventsResult& e = q.events;
    y = heading(painter, device, y, width,
                QStringLiteral("Events: dips below 90 %, swells above 110 %, interruptions below "
                               "5 % of the nominal"),
                12);
    painter.setFont(font(9));
    // The events section checks for timed rows on its own and returns early, leaving the rest of
    // the page blank.
    if (!result_.timed) {
        y = paragraph(painter, y, width, QStringLiteral("Not given: the rows carry no times."));
        return;
    }
    y = paragraph(painter, y, width, e.resolutionNote()) + 6 * u;
    if (e.events.empty()) {
        painter.setFont(font(10));
        paragraph(painter, y, width, QStringLiteral("No event was recorded."));
        return;
    }
    QList<QStringList> rows;
    // At most EventRows events are listed, and a following note counts the rest.
    for (std::size_t k = 0; k < e.events.size() && k < std::size_t(EventRows); ++k) {
        const PowerEvent& ev = e.events[k];
        rows << QStringList{PowerEvent::kindName(ev.kind), ev.phasesText(),
                            ReportText::isoTimeMs(ev.startMs),
                            ReportText::duration(double(ev.durationMs) / 1000.0) +
                                (ev.cut() ? QStringLiteral(" or more") : QString()),
                            QStringLiteral("%1 V (phase %2)")
                                .arg(ReportText::number(ev.extremeV, 1))
                                .arg(ev.extremePhase)};
    }
    y = drawTable(painter, device, y, width,
                  {{QStringLiteral("Kind"), 0.15},
                   {QStringLiteral("Phases"), 0.12},
                   {QStringLiteral("Start"), 0.33},
                   {QStringLiteral("Duration"), 0.2},
                   {QStringLiteral("Extreme"), 0.2}},
                  rows);
    if (e.events.size() > std::size_t(EventRows)) {
        painter.setFont(font(9));
        paragraph(painter, y, width,
                  QStringLiteral("%1 more events are in the report's JSON.")
                      .arg(e.events.size() - std::size_t(EventRows)));
    }
}

void ReportDocument::paintDemand(QPainter& painter, const QPaintDevice& device, QSizeF area) const {
    const double u = pt(device);
    const double width = area.width();
    const DemandResult& d = result_.quality.demand;
    double y = heading(painter, device, 0, width, QStringLiteral("Demand and energy"));
    if (!result_.timed) {
        painter.setFont(font(10));
        paragraph(painter, y, width, QStringLiteral("Not given: the rows carry no times."));
        return;
    }
    // Each chart takes 26 % of the page height, capped at 190 pt.
    const double plotHeight = std::min(area.height() * 0.26, 190 * u);
    Chart profile{
        QStringLiteral("Demand profile: mean kW of each %1-minute block").arg(d.blockMinutes),
        {},
        true,
        {},
        false};
    Series blocks{QStringLiteral("kW"), {}, {}, true};
    const double blockSeconds = d.blockMinutes * 60.0;
    for (const DemandBlock& b : d.profile) {
        const double at = double(b.startMs) / 1000.0;
        // Blocks without a reading leave a gap, not a step bridging it.
        if (!blocks.keys.empty() && at - blocks.keys.back() > blockSeconds * 1.5) {
            blocks.keys.push_back(blocks.keys.back() + blockSeconds);
            blocks.values.push_back(std::numeric_limits<double>::quiet_NaN());
        }
        blocks.keys.push_back(at);
        blocks.values.push_back(b.kw);
    }
    profile.series.push_back(std::move(blocks));
    paintChart(painter, device, profile, QRectF(0, y, width, plotHeight));
    y += plotHeight + 6 * u;

    Chart duration{QStringLiteral("Load duration curve: complete blocks, largest first"),
                   QStringLiteral("Hours at or above the demand"),
                   false,
                   {},
                   false};
    Series curve{QStringLiteral("kW"), {}, {}, true};
    for (std::size_t k = 0; k < d.loadDuration.size(); ++k) {
        // Keys are in hours: block k sits at k × blockMinutes / 60, which gives 0, 0.25, 0.5 and
        // so on for 15-minute blocks.
        curve.keys.push_back(double(k) * d.blockMinutes / 60.0);
        curve.values.push_back(d.loadDuration[k]);
    }
    duration.series.push_back(std::move(curve));
    paintChart(painter, device, duration, QRectF(0, y, width, plotHeight));
    y += plotHeight + 10 * u;

    y = heading(painter, device, y, width, QStringLiteral("Energy per day"), 12);
    QList<QStringList> rows;
    // Rows are counted at 14 pt each for the height left, less 3, with at least one row. Any
    // further days are counted in the note below.
    const int fit = std::max(1, int((area.height() - y) / (14 * u)) - 3);
    for (std::size_t k = 0; k < d.days.size() && k < std::size_t(fit); ++k) {
        const DayEnergy& day = d.days[k];
        rows << QStringList{
            day.date.toString(Qt::ISODate),   ReportText::number(day.kwh, 3),
            ReportText::number(day.kvarh, 3), ReportText::number(day.peakDemandKw, 3),
            ReportText::number(day.pf, 3),    ReportText::number(day.minV, 1),
            ReportText::number(day.maxV, 1)};
    }
    y = drawTable(painter, device, y, width,
                  {{QStringLiteral("Date"), 0.16},
                   {QStringLiteral("kWh"), 0.14, Qt::AlignRight},
                   {QStringLiteral("kvarh"), 0.14, Qt::AlignRight},
                   {QStringLiteral("Peak demand kW"), 0.18, Qt::AlignRight},
                   {QStringLiteral("PF"), 0.12, Qt::AlignRight},
                   {QStringLiteral("Min V"), 0.13, Qt::AlignRight},
                   {QStringLiteral("Max V"), 0.13, Qt::AlignRight}},
                  rows);
    if (d.days.size() > std::size_t(fit)) {
        painter.setFont(font(9));
        paragraph(painter, y, width,
                  QStringLiteral("%1 more days are in the report's JSON.")
                      .arg(d.days.size() - std::size_t(fit)));
    }
}

void ReportDocument::paintStatistics(QPainter& painter, const QPaintDevice& device,
                                     QSizeF area) const {
    const double u = pt(device);
    const double width = area.width();
    const ReportFigures& f = result_.figures;
    double y = heading(painter, device, 0, width, QStringLiteral("Checks"));
    painter.setFont(font(9));
    for (const QString& line : ReportText::verdicts(f))
        y = paragraph(painter, y, width, line) + 2 * u;
    for (const QString& line : ReportText::moreChecks(result_))
        y = paragraph(painter, y, width, line) + 2 * u;
    y += 8 * u;
    y = heading(painter, device, y, width, QStringLiteral("Statistics per quantity"), 12);

    // Unlike drawTable, these rows have a fixed height of 12 pt and their text does not wrap.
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
    const double rowHeight = 12 * u;
    const double padding = 3 * u;
    auto drawRow = [&](const QStringList& cells) {
        double x = 0;
        // columns is indexed without a bound, so a row must not have more cells than the ten
        // columns; every row here has exactly ten.
        for (int c = 0; c < cells.size(); ++c) {
            const double w = columns[c].share * width;
            painter.drawText(QRectF(x + padding, y, w - 2 * padding, rowHeight),
                             columns[c].align | Qt::AlignVCenter, cells[c]);
            x += w;
        }
        y += rowHeight;
    };

    painter.setFont(font(8, true));
    QStringList titles;
    for (const Column& c : columns)
        titles << c.title;
    drawRow(titles);
    painter.setPen(QPen(Qt::black, 0.8 * u));
    painter.drawLine(QPointF(0, y), QPointF(width, y));
    painter.setFont(font(8));
    int index = 0;
    for (const ReportQuantity& q : f.quantities) {
        // Phase blocks alternate in shade, so a row is easy to follow across the page.
        if ((index++ / 8) % 2 == 1)
            painter.fillRect(QRectF(0, y, width, rowHeight), QColor(236, 240, 244));
        QStringList cells{q.name, q.unit};
        const auto& s = q.summary;
        // A quantity without a summary passes five empty values, and its sample count is shown as
        // 0.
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
    y += 8 * u;
    painter.setFont(font(8));
    for (const QString& line : ReportText::notes(f))
        y = paragraph(painter, y, width, line) + 2 * u;
}

void ReportDocument::paintTrends(QPainter& painter, const QPaintDevice& device, QSizeF area) const {
    const double u = pt(device);
    const std::vector<Plot>& plots = result_.plots;
    double y = heading(painter, device, 0, area.width(), QStringLiteral("Trends"));
    if (plots.empty())
        return;
    const double gap = 8 * u;
    // The height left is shared equally after one gap per plot: 600 pt left for 4 plots with 8 pt
    // gaps gives 142 pt each.
    const double each = (area.height() - y - gap * double(plots.size())) / double(plots.size());
    for (const Plot& plot : plots) {
        Chart chart{plot.title, QStringLiteral("Sample"), result_.timed, {}, true};
        for (const Trend& t : plot.trends) {
            Series s{t.name, t.seconds, t.values, false};
            // For untimed rows the keys become sample numbers counted from 1: key / interval + 1,
            // with the interval at least 1, so a key of 10 with a 2 s interval gives 6.
            if (!result_.timed) // over the sample number, from 1
                for (std::size_t k = 0; k < s.keys.size(); ++k)
                    s.keys[k] =
                        s.keys[k] / std::max(1.0, result_.figures.intervalSeconds.value_or(1)) + 1;
            chart.series.push_back(std::move(s));
        }
        paintChart(painter, device, chart, QRectF(0, y, area.width(), each));
        y += each + gap;
    }
}
