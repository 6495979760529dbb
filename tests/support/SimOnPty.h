#pragma once

#include "MeterModel.h"
#include "PtyMeter.h"
#include "SerialPort.h"

#include <QString>
#include <memory>

// The simulated meter on a real pseudo-terminal, served by the test's own event loop: whatever
// pumps events (the transport's waits, QTest::qWait) lets it answer. Pacing is off unless a
// test wants the real line speed.
//
//     SimOnPty sim;
//     Session session(sim.portFor(1), ui);   // "COM 1" is the simulator
//     session.link.OpenPort(" 1");
class SimOnPty {
public:
    explicit SimOnPty(bool pacing = false);

    // The device to open as the serial port.
    QString path() const { return meter_.slavePath(); }
    bool isOpen() const { return meter_.isOpen(); }
    // State, faults and logger contents of the simulated meter.
    MeterModel& model() { return model_; }
    PtyMeter& meter() { return meter_; }

    // The production port factory, with "COM commPort" standing for this simulator and no other
    // port known: nothing of the machine's own serial devices leaks into a test.
    std::unique_ptr<PortFactory> portFactoryFor(int commPort) const;
    // A production (QSerialPort) port from that factory, not yet open.
    std::unique_ptr<SerialPort> portFor(int commPort) const;

private:
    MeterModel model_;
    PtyMeter meter_;
};
