#pragma once

#include "GraphRules.h"

#include <QColor>
#include <QPointF>
#include <QWidget>
#include <array>
#include <optional>
#include <span>

class QCPGraph;
class QCPItemText;
class QCPItemTracer;
class QCustomPlot;
class QMouseEvent;

// The graph of every graph window: one trace on an X axis (axis 1) and a value axis (axis 2).
// It is either a strip chart that values are appended to (the walls' small graphs, 300 points in
// view) or a plotted series (the single-graph windows), drawn by QCustomPlot, which also does the
// mouse work of the track modes: its range drag pans, its selection rectangle zooms, a tracer is
// the cursor. The X axis counts samples or records, so its ticks are whole numbers.
class GraphControl : public QWidget {
    Q_OBJECT
public:
    enum class Axis { X = 1, Value = 2 };
    // In the order of the track mode list.
    enum class TrackMode { Normal, Cursor, PanXY, PanX, PanY, ZoomXY, ZoomX, ZoomY };
    static constexpr int CursorCount = 2;

    // Small: the compact look of a wall's small graphs (small fonts, thin margins).
    enum class Look { Full, Small };

    explicit GraphControl(Look look = Look::Full, QWidget* parent = nullptr);
    ~GraphControl() override;

    // Which graph of its array this is; reported by clicked().
    void setIndex(int index) { index_ = index; }
    int index() const { return index_; }

    QString xCaption() const;
    void setXCaption(const QString& caption);

    // The view shows exactly this range. A range that is zero-wide, inverted or not finite is
    // refused (false) and the axis keeps the range it had.
    bool setAxisRange(Axis axis, double min, double max);
    GraphRules::Range axisRange(Axis axis) const;

    // The value axis follows the values in view (with `decimals` deciding the band around a
    // flat line).
    void setValueAutoScale(bool on, int decimals = 1);

    // Adds the next point of the strip chart and redraws; the X axis shows the latest 300. A NaN
    // is a gap: no line is drawn to or from it.
    void appendStrip(double value);
    // Replaces the trace by `values`, point k at firstX + k * step, and redraws. A series kept
    // in two parts (a ring that has turned) is passed as `values` followed by `rest`.
    void plot(std::span<const double> values, double firstX, double step,
              std::span<const double> rest = {});

    void setTrackMode(TrackMode mode);
    TrackMode trackMode() const { return mode_; }

    // Cursors 1 and 2. Placing a cursor by program does not report a change; dragging does.
    void setCursorVisible(int cursor, bool visible);
    bool cursorVisible(int cursor) const;
    void setCursorPosition(int cursor, double x, double y);
    QPointF cursorPosition(int cursor) const;
    // Moves the cursor onto the plotted point nearest to it in X that holds a value; it stays
    // where it is when no point does.
    void snapCursor(int cursor);
    // The plotted point nearest in X to `x` that holds a value (points without one are gaps).
    std::optional<QPointF> nearestPoint(double x) const;
    // Plotted points whose X lies in the X axis range; below 50 each is drawn with a marker.
    int pointsInView() const;
    bool pointsMarked() const { return marked_; }

    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& color);

    // A note shown in the middle of the plot area (for a graph with nothing to show); empty
    // removes it.
    void setMessage(const QString& text);
    QString message() const;

signals:
    // A click (press and release without a drag) on the graph.
    void clicked(int index);
    // The user moved a cursor.
    void cursorChanged(int cursor, double x, double y);

private:
    void redraw();
    void redrawNow();
    void mousePressed(QMouseEvent* event);
    void mouseMoved(QMouseEvent* event);
    void mouseReleased(QMouseEvent* event);
    void moveCursorTo(const QPointF& pixel);
    void rescaleValueAxis();
    void updateMarkers();
    QCPItemTracer* tracer(int cursor) const;

    QCustomPlot* plot_;
    QCPGraph* graph_;
    QCPItemText* message_;
    std::array<QCPItemTracer*, CursorCount> cursors_{};
    TrackMode mode_ = TrackMode::Normal;
    QColor background_ = Qt::white;
    int index_ = 0;
    bool autoScale_ = false;
    int autoScaleDecimals_ = 1;
    quint64 stripSamples_ = 0;
    QPoint pressedAt_;
    bool pressed_ = false;
    bool draggingCursor_ = false;
    bool redrawPending_ = false;
    bool marked_ = false;
};
