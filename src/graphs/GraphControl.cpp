#include "GraphControl.h"

#include <QMouseEvent>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <cmath>
#include <optional>

namespace {
constexpr int ClickSlopPx = 4;
const QColor TraceColor(0, 70, 160);
const QColor CursorColor(200, 30, 30);
// Below this many points in view, each point is marked: a line needs two points to show, and a
// single sample or record would otherwise not show at all.
constexpr int MarkedPointsBelow = 50;
constexpr double MarkerSize = 5;

// The X axis counts samples or records: its ticks stand on whole numbers only, and so do its
// sub-ticks.
class WholeNumberTicker : public QCPAxisTicker {
protected:
    double getTickStep(const QCPRange& range) override {
        const double step = QCPAxisTicker::getTickStep(range);
        return step < 1 ? 1.0 : std::floor(step);
    }
    int getSubTickCount(double tickStep) override {
        const int count = QCPAxisTicker::getSubTickCount(tickStep);
        const double spacing = tickStep / (count + 1);
        if (spacing >= 1 && spacing == std::floor(spacing))
            return count;
        return tickStep <= 5 ? int(tickStep) - 1 : 0;
    }
};
} // namespace

GraphControl::GraphControl(Look look, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    plot_ = new QCustomPlot(this);
    plot_->setObjectName(QStringLiteral("plot"));
    layout->addWidget(plot_);

    graph_ = plot_->addGraph();
    // A cosmetic one-pixel pen: a wider one makes the painter stroke every segment as a shape,
    // which for a long series that crosses the view many times costs a hundred times more.
    QPen trace(TraceColor, 1);
    trace.setCosmetic(true);
    graph_->setPen(trace);
    graph_->setAdaptiveSampling(true);
    plot_->setNoAntialiasingOnDrag(true);
    plot_->setInteractions(QCP::Interactions());
    plot_->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new WholeNumberTicker));
    plot_->xAxis->setRange(0, 1);
    plot_->yAxis->setRange(0, 1);
    plot_->axisRect()->setRangeDragAxes(plot_->xAxis, plot_->yAxis);
    plot_->axisRect()->setRangeZoomAxes(plot_->xAxis, plot_->yAxis);

    if (look == Look::Small) {
        QFont small = font();
        small.setPointSizeF(6.5);
        for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis}) {
            axis->setTickLabelFont(small);
            axis->setLabelFont(small);
            axis->setTickLabelPadding(2);
            axis->setLabelPadding(0);
            axis->setTickLengthIn(3);
            axis->setSubTicks(false);
            axis->ticker()->setTickCount(4);
        }
        plot_->axisRect()->setMinimumMargins(QMargins(2, 2, 2, 0));
        plot_->axisRect()->setAutoMargins(QCP::msLeft | QCP::msBottom);
        plot_->axisRect()->setMargins(QMargins(0, 4, 8, 0));
    }

    for (int c = 0; c < CursorCount; ++c) {
        auto* cursor = new QCPItemTracer(plot_);
        cursor->setStyle(QCPItemTracer::tsCrosshair);
        cursor->setPen(QPen(c == 0 ? CursorColor : Qt::darkGreen, 1, Qt::DashLine));
        cursor->position->setType(QCPItemPosition::ptPlotCoords);
        cursor->setVisible(false);
        cursor->setSelectable(false);
        cursors_[std::size_t(c)] = cursor;
    }

    message_ = new QCPItemText(plot_);
    message_->position->setType(QCPItemPosition::ptAxisRectRatio);
    message_->position->setCoords(0.5, 0.5);
    message_->setPositionAlignment(Qt::AlignCenter);
    message_->setColor(Qt::darkGray);
    message_->setVisible(false);
    message_->setSelectable(false);

    setBackgroundColor(background_);
    // Zooming and panning with the mouse change the view without a redraw of ours.
    connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            &GraphControl::updateMarkers);
    connect(plot_, &QCustomPlot::afterReplot, this, [this] { redrawPending_ = false; });
    connect(plot_, &QCustomPlot::mousePress, this, &GraphControl::mousePressed);
    connect(plot_, &QCustomPlot::mouseMove, this, &GraphControl::mouseMoved);
    connect(plot_, &QCustomPlot::mouseRelease, this, &GraphControl::mouseReleased);
}

GraphControl::~GraphControl() = default;

void GraphControl::redraw() {
    // Every change only asks for a redraw, which the event loop does once for all the changes
    // made until then: an opener sets caption, ranges, message and a long series in a row, and
    // the series is drawn once. A replot QCustomPlot makes on its own (when it is resized)
    // settles what was asked before it.
    if (redrawPending_)
        return;
    redrawPending_ = true;
    QMetaObject::invokeMethod(this, &GraphControl::redrawNow, Qt::QueuedConnection);
}

void GraphControl::redrawNow() {
    if (!redrawPending_)
        return;
    redrawPending_ = false;
    plot_->replot();
}

int GraphControl::pointsInView() const {
    const QCPRange view = plot_->xAxis->range();
    const QSharedPointer<QCPGraphDataContainer> points = graph_->data();
    const auto begin = points->findBegin(view.lower, false);
    const auto end = points->findEnd(view.upper, false);
    return int(end - begin);
}

void GraphControl::updateMarkers() {
    const bool marked = pointsInView() < MarkedPointsBelow;
    if (marked == marked_)
        return;
    marked_ = marked;
    graph_->setScatterStyle(marked ? QCPScatterStyle(QCPScatterStyle::ssDisc, MarkerSize)
                                   : QCPScatterStyle());
}

QString GraphControl::xCaption() const {
    return plot_->xAxis->label();
}

void GraphControl::setXCaption(const QString& caption) {
    plot_->xAxis->setLabel(caption);
    setAccessibleName(caption);
    redraw();
}

bool GraphControl::setAxisRange(Axis axis, double min, double max) {
    if (!GraphRules::usable({min, max}))
        return false;
    (axis == Axis::X ? plot_->xAxis : plot_->yAxis)->setRange(min, max);
    redraw();
    return true;
}

GraphRules::Range GraphControl::axisRange(Axis axis) const {
    const QCPRange r = (axis == Axis::X ? plot_->xAxis : plot_->yAxis)->range();
    return {r.lower, r.upper};
}

void GraphControl::setValueAutoScale(bool on, int decimals) {
    autoScale_ = on;
    autoScaleDecimals_ = decimals;
    if (on)
        rescaleValueAxis();
}

void GraphControl::rescaleValueAxis() {
    bool found = false;
    const QCPRange values = graph_->data()->valueRange(found);
    if (!found)
        return;
    const GraphRules::Range r =
        GraphRules::autoScale(values.lower, values.upper, autoScaleDecimals_);
    if (GraphRules::usable(r))
        plot_->yAxis->setRange(r.min, r.max);
}

void GraphControl::appendStrip(double value) {
    ++stripSamples_;
    const GraphRules::Range window = GraphRules::stripWindow(stripSamples_);
    graph_->addData(double(stripSamples_), value);
    graph_->data()->removeBefore(window.min);
    plot_->xAxis->setRange(window.min, window.max);
    if (autoScale_)
        rescaleValueAxis();
    updateMarkers();
    setAccessibleDescription(std::isnan(value) ? QStringLiteral("no reading")
                                               : GraphRules::plainNumber(value, locale()));
    redraw();
}

void GraphControl::plot(std::span<const double> values, double firstX, double step,
                        std::span<const double> rest) {
    // Straight into QCustomPlot's own point list, in one pass over the values.
    QVector<QCPGraphData> points;
    points.reserve(qsizetype(values.size() + rest.size()));
    double x = firstX;
    for (std::span<const double> part : {values, rest})
        for (double v : part) {
            points.emplace_back(x, v);
            x += step;
        }
    graph_->data()->set(points, step > 0);
    stripSamples_ = 0;
    if (autoScale_)
        rescaleValueAxis();
    updateMarkers();
    redraw();
}

void GraphControl::setTrackMode(TrackMode mode) {
    mode_ = mode;
    QCPAxisRect* rect = plot_->axisRect();
    const bool pan = mode == TrackMode::PanXY || mode == TrackMode::PanX || mode == TrackMode::PanY;
    const bool zoom =
        mode == TrackMode::ZoomXY || mode == TrackMode::ZoomX || mode == TrackMode::ZoomY;
    plot_->setInteraction(QCP::iRangeDrag, pan);
    plot_->setSelectionRectMode(zoom ? QCP::srmZoom : QCP::srmNone);

    const bool x = mode == TrackMode::PanXY || mode == TrackMode::PanX ||
                   mode == TrackMode::ZoomXY || mode == TrackMode::ZoomX;
    const bool y = mode == TrackMode::PanXY || mode == TrackMode::PanY ||
                   mode == TrackMode::ZoomXY || mode == TrackMode::ZoomY;
    Qt::Orientations orientations;
    if (x)
        orientations |= Qt::Horizontal;
    if (y)
        orientations |= Qt::Vertical;
    rect->setRangeDrag(orientations);
    rect->setRangeDragAxes(x ? plot_->xAxis : nullptr, y ? plot_->yAxis : nullptr);
    rect->setRangeZoom(orientations);
    rect->setRangeZoomAxes(x ? plot_->xAxis : nullptr, y ? plot_->yAxis : nullptr);
    plot_->setCursor(mode == TrackMode::Normal ? Qt::ArrowCursor : Qt::CrossCursor);
}

QCPItemTracer* GraphControl::tracer(int cursor) const {
    return cursor >= 1 && cursor <= CursorCount ? cursors_[std::size_t(cursor - 1)] : nullptr;
}

void GraphControl::setCursorVisible(int cursor, bool visible) {
    if (QCPItemTracer* t = tracer(cursor)) {
        t->setVisible(visible);
        redraw();
    }
}

bool GraphControl::cursorVisible(int cursor) const {
    const QCPItemTracer* t = tracer(cursor);
    return t && t->visible();
}

void GraphControl::setCursorPosition(int cursor, double x, double y) {
    if (QCPItemTracer* t = tracer(cursor)) {
        t->position->setCoords(x, y);
        redraw();
    }
}

QPointF GraphControl::cursorPosition(int cursor) const {
    const QCPItemTracer* t = tracer(cursor);
    return t ? t->position->coords() : QPointF();
}

void GraphControl::setBackgroundColor(const QColor& color) {
    background_ = color;
    plot_->setBackground(QBrush(color));
    // At once, so a picture of the window taken next (for printing) has the new colour.
    plot_->replot();
}

void GraphControl::setMessage(const QString& text) {
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
    redraw();
}

QString GraphControl::message() const {
    return message_->visible() ? message_->text() : QString();
}

void GraphControl::mousePressed(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    pressedAt_ = event->pos();
    draggingCursor_ = mode_ == TrackMode::Cursor && cursorVisible(1) &&
                      plot_->axisRect()->rect().contains(event->pos());
    if (draggingCursor_)
        moveCursorTo(event->position());
}

void GraphControl::mouseMoved(QMouseEvent* event) {
    if (draggingCursor_)
        moveCursorTo(event->position());
}

void GraphControl::mouseReleased(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    if (draggingCursor_) {
        draggingCursor_ = false;
        moveCursorTo(event->position());
    }
    if ((event->pos() - pressedAt_).manhattanLength() <= ClickSlopPx)
        emit clicked(index_);
}

std::optional<QPointF> GraphControl::nearestPoint(double x) const {
    // Outwards from x to the nearest point on either side that holds a value (a gap, a sample
    // without a reading, holds none).
    const QSharedPointer<QCPGraphDataContainer> points = graph_->data();
    const auto begin = points->constBegin();
    const auto end = points->constEnd();
    const auto split = points->findBegin(x, false); // first point at or after x
    auto after = split;
    while (after != end && std::isnan(after->value))
        ++after;
    auto before = split;
    bool haveBefore = false;
    while (before != begin) {
        --before;
        if (!std::isnan(before->value)) {
            haveBefore = true;
            break;
        }
    }
    if (!haveBefore && after == end)
        return std::nullopt;
    auto nearest = after;
    if (haveBefore && (after == end || std::abs(before->key - x) <= std::abs(after->key - x)))
        nearest = before;
    return QPointF(nearest->key, nearest->value);
}

void GraphControl::snapCursor(int cursor) {
    QCPItemTracer* t = tracer(cursor);
    if (!t)
        return;
    if (const auto point = nearestPoint(t->position->coords().x())) {
        t->position->setCoords(*point);
        redraw();
    }
}

void GraphControl::moveCursorTo(const QPointF& pixel) {
    // The cursor rests on the plotted point nearest in X, so it reads a count and the value
    // recorded there; over a plot without values it follows the mouse.
    QPointF at(plot_->xAxis->pixelToCoord(pixel.x()), plot_->yAxis->pixelToCoord(pixel.y()));
    if (const auto point = nearestPoint(at.x()))
        at = *point;
    QCPItemTracer* t = tracer(1);
    t->position->setCoords(at);
    redraw();
    emit cursorChanged(1, at.x(), at.y());
}
