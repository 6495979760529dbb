#pragma once

#include "GraphWall.h"

#include <QTimer>

class GraphHistory;
class RealTimeGraphFrm;
class Session;

// The live graph wall: at every PC sampling interval (the first sample one second after it
// opens) each of the 31 quantities of the live reading, as it stands, becomes the next point of
// its strip chart and of the history. A click on a small graph opens that quantity's history in
// RealTimeGraphFrm.
class RealTimeAllFrm : public GraphWall {
    Q_OBJECT
public:
    // Starts the history afresh.
    RealTimeAllFrm(Session& session, GraphHistory& history, QWidget* mainWindow);
    ~RealTimeAllFrm() override;

    // The wall's own timer and its tick: takes the PC interval, then one sample.
    QTimer Timer1;
    void Timer1_Timer();
    // One sample of the live reading into the strip charts and the history. While the meter
    // does not answer, the sample is a gap (NaN): it keeps its number, but holds no value and
    // no line is drawn through it.
    void sample();
    // Whether the last polling tick got an answer ("COM  n") or not ("No  COM").
    void setMeterAnswering(bool answering) { meterAnswering_ = answering; }
    bool meterAnswering() const { return meterAnswering_; }

    // Opens (a fresh) RealTimeGraphFrm on quantity `index`, with every sample held so far.
    RealTimeGraphFrm* OpenLiveGraph(int index);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Session& session_;
    GraphHistory& history_;
    QWidget* mainWindow_;
    bool flagCleared_ = false;
    bool meterAnswering_ = true;
};
