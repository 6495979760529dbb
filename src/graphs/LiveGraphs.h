#pragma once

#include "GraphHistory.h"
#include "RealTimeAllFrm.h"

#include <QObject>
#include <QPointer>

class Session;
class QWidget;

// The "Graph" flow: opens the live graph wall beside the main window (closing an open one, so
// every opening starts its charts and its history afresh) and keeps the history for the rest of
// the run once the wall has first opened.
class LiveGraphs : public QObject {
    Q_OBJECT
public:
    LiveGraphs(Session& session, QWidget* mainWindow, QObject* parent = nullptr);

    RealTimeAllFrm* openWall();
    // How the last polling tick ended; the wall charts gaps while the meter does not answer.
    void setMeterAnswering(bool answering);
    RealTimeAllFrm* wall() const { return wall_; }
    GraphHistory& history() { return history_; }

private:
    Session& session_;
    QWidget* mainWindow_;
    GraphHistory history_;
    QPointer<RealTimeAllFrm> wall_;
    bool meterAnswering_ = true;
};
