/*
 * Owns the sample history for the whole run and a guarded pointer to the current wall, and passes
 * the meter's answering state on to it.
 */
#include "LiveGraphs.h"

#include "RealTimeAllFrm.h"
#include "Session.h"

LiveGraphs::LiveGraphs(Session& session, QWidget* mainWindow, QObject* parent)
    : QObject(parent), session_(session), mainWindow_(mainWindow) {}

RealTimeAllFrm* LiveGraphs::openWall() {
    // wall_ is a QPointer, so it is null once a closed wall has been deleted. Closing the old wall
    // clears the session flag before the new wall sets it again.
    if (session_.flags.RealTimeAllFrmOpen && wall_)
        wall_->close();
    history_.allocate();
    wall_ = new RealTimeAllFrm(session_, history_, mainWindow_);
    // A new wall starts with the last known answering state instead of its default.
    wall_->setMeterAnswering(meterAnswering_);
    wall_->show();
    return wall_;
}

void LiveGraphs::setMeterAnswering(bool answering) {
    meterAnswering_ = answering;
    if (wall_)
        wall_->setMeterAnswering(answering);
}
