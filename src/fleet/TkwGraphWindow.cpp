/*
 * A top-level window that draws one meter's TKW series from FleetModel, rebuilding the whole graph
 * at construction and after every reading the model reports for this meter.
 */
#include "TkwGraphWindow.h"

#include "FleetModel.h"

#include <QVBoxLayout>
#include <qcustomplot.h>

TkwGraphWindow::TkwGraphWindow(FleetModel& model, const QString& meter, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model), meter_(meter), plot_(new QCustomPlot(this)) {
    setObjectName(QStringLiteral("TkwGraphWindow"));
    setWindowTitle(tr("TKW of %1").arg(meter));
    plot_->setAccessibleName(
        tr("TKW of %1 in kW over the time the fleet window is open").arg(meter));
    plot_->addGraph();
    plot_->graph(0)->setPen(QPen(QColor(0, 90, 170), 1.5));
    plot_->xAxis->setLabel(tr("Seconds since the fleet window opened"));
    plot_->yAxis->setLabel(tr("TKW (kW)"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(plot_);
    resize(560, 320);
    // The signal gives a row; only a row whose id is this window's meter name triggers a redraw.
    connect(&model_, &FleetModel::readingTaken, this, [this](int row) {
        if (model_.table().meters().at(row).id == meter_)
            refresh();
    });
    refresh();
}

void TkwGraphWindow::refresh() {
    const int row = model_.rowOf(meter_);
    // A meter no longer in the table leaves the last drawing in place.
    if (row < 0)
        return;
    QVector<double> x, y;
    for (const QPointF& p : model_.table().meters().at(row).tkw) {
        // Stored x values are divided by 1000 to give the seconds on the axis label.
        x << p.x() / 1000.0;
        y << p.y();
    }
    plot_->graph(0)->setData(x, y, /*alreadySorted=*/true);
    plot_->rescaleAxes();
    // A flat line still gets a band to sit in.
    if (plot_->yAxis->range().size() < 1e-9)
        plot_->yAxis->setRange(plot_->yAxis->range().center() - 1,
                               plot_->yAxis->range().center() + 1);
    plot_->replot();
}
