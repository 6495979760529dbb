#include "Session.h"

#include <QCoreApplication>

Session::Session(std::unique_ptr<SerialPort> port, UiServices& uiServices, QObject* parent)
    : QObject(parent), ui(uiServices), link(std::move(port)) {
    Timer1.setInterval(250);
    Timer2.setInterval(timer2IntervalMs_);
    programDir = QCoreApplication::applicationDirPath();
}

void Session::SuspendPolling() {
    timersEnabled_ = false;
    applyTimers();
}

void Session::ResumePolling() {
    timersEnabled_ = true;
    applyTimers();
}

void Session::setTimer2Interval(int ms) {
    timer2IntervalMs_ = qMax(0, ms);
    if (timer2IntervalMs_ > 0)
        Timer2.setInterval(timer2IntervalMs_);
    applyTimers();
}

void Session::applyTimers() {
    if (timersEnabled_) {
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
