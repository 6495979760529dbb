/*
 * Holds the run's shared state and drives both ticks from a bit mask of hold reasons. Suspend and
 * resume set and clear bits, and applyTimers then starts or stops the timers to match the mask.
 */
#include "Session.h"

#include "AppFolders.h"

Session::Session(std::unique_ptr<SerialPort> port, UiServices& uiServices, QObject* parent)
    : QObject(parent), ui(uiServices), link(std::move(port)) {
    Timer1.setInterval(250);
    Timer2.setInterval(timer2IntervalMs_);
    const AppFolders folders = AppFolders::forThisProgram();
    dataDir = folders.dataDir;
    manualDir = folders.manualDir;
    earlierDataDir = folders.earlierDataDir;
}

void Session::SuspendPolling(PollingHold reason) {
    const bool wasEnabled = pollingEnabled();
    holds_ |= unsigned(reason);
    applyTimers();
    // Only the step from no holds to one is announced, so holding an already held reason emits
    // nothing.
    if (wasEnabled)
        emit pollingChanged(false);
}

void Session::ResumePolling(PollingHold reason) {
    const bool wasEnabled = pollingEnabled();
    holds_ &= ~unsigned(reason);
    applyTimers();
    if (!wasEnabled && pollingEnabled())
        emit pollingChanged(true);
}

void Session::setTimer2Interval(int ms) {
    // A negative interval clamps to 0. At 0 the QTimer keeps its old interval, but applyTimers
    // stops it.
    timer2IntervalMs_ = qMax(0, ms);
    if (timer2IntervalMs_ > 0)
        Timer2.setInterval(timer2IntervalMs_);
    applyTimers();
}

void Session::applyTimers() {
    if (pollingEnabled()) {
        // A timer that is already running is left alone, because start() would restart its period.
        if (!Timer1.isActive())
            Timer1.start();
        if (timer2IntervalMs_ > 0 && !Timer2.isActive())
            Timer2.start();
        if (timer2IntervalMs_ == 0)
            Timer2.stop();
    } else {
        Timer1.stop();
        Timer2.stop();
    }
}
