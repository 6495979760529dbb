#pragma once

#include <QWidget>

class FleetModel;
class QCustomPlot;

// One meter's TKW over the time the fleet window has been open, growing with every reading.
class TkwGraphWindow : public QWidget {
    Q_OBJECT
public:
    TkwGraphWindow(FleetModel& model, const QString& meter, QWidget* parent = nullptr);

    const QString& meter() const { return meter_; }
    QCustomPlot& plot() const { return *plot_; }
    // Draws the meter's readings as they stand.
    void refresh();

private:
    FleetModel& model_;
    QString meter_;
    QCustomPlot* plot_;
};
