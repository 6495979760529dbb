#pragma once

#include "PanelRules.h"

#include <QString>
#include <array>
#include <optional>

// What a wiring means for the report: which of the three phases it measures, and which nominal
// voltage its voltages are read against. A phase the wiring does not measure takes part in no
// figure.
class WiringPhases {
public:
    static constexpr double PhaseToNeutralNominal = 230;
    static constexpr double LineToLineNominal = 400;

    // "1P2W", "1P3W", "3P3W2M", "3P3W3M" or "3P4W"; nothing for anything else.
    static std::optional<Wiring> parse(const QString& text);
    static QString name(Wiring wiring);

    // The phases the main window shows a voltage for: 1 for 1P2W, 1 and 2 for 1P3W and 3P3W2M
    // (the two-meter method leaves phase 3 unmeasured), all three otherwise.
    static std::array<bool, 3> counted(Wiring wiring);
    // The 3P3W wirings measure line-to-line voltages; the others phase-to-neutral.
    static bool lineToLine(Wiring wiring);
    static double defaultNominal(Wiring wiring);
    // "phase-to-neutral" or "line-to-line".
    static QString voltageKind(Wiring wiring);
};
