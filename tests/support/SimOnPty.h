#pragma once

#include "MeterModel.h"
#include "PtyMeter.h"

#include <QString>

// The simulated meter on a real pseudo-terminal, served by the test's own event loop: whatever
// pumps events (the transport's waits, QTest::qWait) lets it answer. Pacing is off unless a
// test wants the real line speed.
class SimOnPty {
public:
    explicit SimOnPty(bool pacing = false);

    // The device to open as the serial port.
    QString path() const { return meter_.slavePath(); }
    bool isOpen() const { return meter_.isOpen(); }
    // State, faults and logger contents of the simulated meter.
    MeterModel& model() { return model_; }
    PtyMeter& meter() { return meter_; }

private:
    MeterModel model_;
    PtyMeter meter_;
};
