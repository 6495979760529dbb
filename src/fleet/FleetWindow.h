#pragma once

#include "PublishSettings.h"

#include <QPointer>
#include <QWidget>

class FleetModel;
class FleetSubscriber;
class QLabel;
class QTableView;
class TkwGraphWindow;

// The meters on a broker, one row each: id, status, the time and main values of the last
// reading and a small TKW trend. A row's TKW (or its trend) opens a graph of that meter's TKW
// since the window opened. Needs no meter: a control room PC watches the fleet with it alone.
// The line under the table tells whether the broker is listened to, and why not.
class FleetWindow : public QWidget {
    Q_OBJECT
public:
    // `broker` as PublishSettings::parseBroker gives it, its password already read.
    explicit FleetWindow(const PublishSettings& broker, QWidget* parent = nullptr);
    ~FleetWindow() override;

    FleetModel& model() const { return *model_; }
    QTableView& table() const { return *table_; }
    QLabel& brokerLine() const { return *brokerLine_; }
    // Opens (or brings forward) the TKW graph of the meter in `row`.
    void openTkwGraph(int row);
    TkwGraphWindow* graphOf(const QString& meter) const;

private:
    FleetSubscriber* subscriber_;
    FleetModel* model_;
    QTableView* table_;
    QLabel* brokerLine_;
    QList<QPointer<TkwGraphWindow>> graphs_;
};
