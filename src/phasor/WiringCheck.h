#pragma once

#include "LiveReading.h"
#include "PhasorModel.h"
#include "WiringLimits.h"

#include <QList>
#include <QString>

// A figure a finding rests on: "V2" 0.4 "V".
struct WiringFigure {
    QString name;
    double value = 0;
    QString unit;
    bool operator==(const WiringFigure&) const = default;
};

// One thing the wiring check found.
struct WiringFinding {
    // A hookup fault (a lead or a clamp) or a notice about the supply or the load.
    enum class Kind { Fault, Notice };

    QString code;  // "voltage-missing", "current-reversed", ...
    int phase = 0; // 1..3; 0 when it concerns no single phase
    Kind kind = Kind::Fault;
    QString text; // one plain sentence, with the figures in it
    QList<WiringFigure> figures;
};

// Looks at one reading (or the median of a few) for the mistakes of a hookup: a voltage lead
// off, a clamp the wrong way round, on another phase or swapped with another, and for what the
// supply and load show beside them (unbalance, a high neutral current, the frequency). Says
// nothing about what it cannot judge: a light load's angles, a nearly pure reactive current's
// direction. Pure: no I/O, no state.
class WiringCheck {
public:
    static QList<WiringFinding> check(const LiveReading& reading,
                                      const WiringLimits& limits = WiringLimits{});
    static QList<WiringFinding> check(const PhasorModel& model,
                                      const WiringLimits& limits = WiringLimits{});

    // The codes in the order findings are listed.
    static const QStringList& codes();
};
