/*
 * Draws the names and counted phases of each wiring from the main window's wiring views, so the
 * report and the window agree. The line-to-line voltage kind and the nominal depend only on
 * whether the wiring is a 3P3W one.
 */
#include "WiringPhases.h"

#include <cstdint>

namespace {
constexpr Wiring All[] = {Wiring::P1P2W, Wiring::P1P3W, Wiring::P3P3W2M, Wiring::P3P3W3M,
                          Wiring::P3P4W};

// The main window's view of a wiring: the meter's wire type code whose picture it is.
WiringView viewOf(Wiring wiring) {
    // Tries wire codes 0 to 4 and takes the first view whose picture is this wiring. When none
    // matches, the view for code 4 is used.
    for (std::uint8_t code = 0; code < std::size(All); ++code) {
        const WiringView view = PanelRules::wiringFor(code);
        if (view.picture == wiring)
            return view;
    }
    return PanelRules::wiringFor(std::uint8_t(std::size(All) - 1));
}
} // namespace

std::optional<Wiring> WiringPhases::parse(const QString& text) {
    const QString wanted = text.trimmed();
    // The match is on trimmed text against each wiring's shown name, exactly as written.
    for (const Wiring w : All)
        if (name(w) == wanted)
            return w;
    return std::nullopt;
}

QString WiringPhases::name(Wiring wiring) {
    return viewOf(wiring).wireText;
}

std::array<bool, 3> WiringPhases::counted(Wiring wiring) {
    const WiringView view = viewOf(wiring);
    // Phase 1 always counts; phases 2 and 3 follow what the view shows.
    return {true, view.u2Shown, view.u3Shown};
}

bool WiringPhases::lineToLine(Wiring wiring) {
    return wiring == Wiring::P3P3W2M || wiring == Wiring::P3P3W3M;
}

double WiringPhases::defaultNominal(Wiring wiring) {
    return lineToLine(wiring) ? LineToLineNominal : PhaseToNeutralNominal;
}

QString WiringPhases::voltageKind(Wiring wiring) {
    return lineToLine(wiring) ? QStringLiteral("line-to-line") : QStringLiteral("phase-to-neutral");
}
