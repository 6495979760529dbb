#pragma once

#include "MeterModel.h"

#include <QByteArray>
#include <QMetaType>
#include <functional>
#include <memory>

// Faults a harmonic sweep meets, switched on in the simulated meter when the sweep selects a
// given order, for a given number of live frames (0: for the rest of the run).
enum class SweepFault {
    Late,     // the frame comes after the answer window
    Garbled,  // frames without their marks
    OffPage,  // the meter leaves its harmonic page (a user pressed MAG on it)
    Silent,   // nothing comes back
    Unplugged // the meter's adapter is pulled out: `unplug` runs
};
Q_DECLARE_METATYPE(SweepFault)

inline void armSweepFault(MeterModel& meter, SweepFault fault, int atOrder, int liveFrames,
                          std::function<void()> unplug = {}) {
    const auto switchOn = [&meter, fault, unplug] {
        switch (fault) {
        case SweepFault::Late:
            meter.setFault(MeterModel::Fault::Slow);
            break;
        case SweepFault::Garbled:
            meter.setFault(MeterModel::Fault::Unmarked);
            break;
        case SweepFault::OffPage:
            meter.pressKeys(MeterModel::KeyMag, 0);
            break;
        case SweepFault::Silent:
            meter.setFault(MeterModel::Fault::Silent);
            break;
        case SweepFault::Unplugged:
            unplug();
            break;
        }
    };
    const auto switchOff = [&meter, fault] {
        if (fault == SweepFault::OffPage)
            meter.pressKeys(MeterModel::KeyMag, 0);
        else
            meter.setFault(MeterModel::Fault::None);
    };
    // Live frames answered since the fault came on; -1 before it, past the count once over.
    auto frames = std::make_shared<int>(-1);
    meter.setFrameObserver([=](const QByteArray& frame) {
        if (frame.size() < 3 || frame.at(0) != 'E')
            return;
        if (*frames < 0) {
            if (frame.at(1) == 2 && quint8(frame.at(2)) == atOrder) {
                *frames = 0;
                switchOn();
            }
            return;
        }
        if (frame.at(1) == 1 && liveFrames > 0 && ++*frames == liveFrames + 1)
            switchOff(); // before this frame is answered
    });
}
