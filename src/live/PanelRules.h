#pragma once

#include "LiveReading.h"

#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// The panel follows the page the meter itself shows.
enum class LivePage { Normal, Thd, Harmonic };

struct PageChoice {
    LivePage page = LivePage::Normal;
    bool energyShown = false; // the energy block lies over the normal page's diagram
    bool operator==(const PageChoice&) const = default;
};

// The five connection diagrams, one per wiring the meter reports.
enum class Wiring { P1P2W, P1P3W, P3P3W2M, P3P3W3M, P3P4W };

struct WiringView {
    QString wireText; // WireLbl
    bool u2Shown = false;
    bool u3Shown = false;
    Wiring picture = Wiring::P3P4W;
};

// The three phase rows under the diagram.
struct PhaseRowTexts {
    std::array<QString, 3> volts; // U1VValLbl .. U3VValLbl
    std::array<QString, 3> amps;  // U1AValLbl .. U3AValLbl
};

// The large labels, P/Q/S and the small field for the phase the meter shows.
struct ShownPhaseTexts {
    QString UV, UA, P, Q, S;
    QString smallName;  // PFLbl
    QString smallValue; // PFValLbl
};

// The twelve THD values, each in the order U1, U2, U3, I1, I2, I3.
struct ThdTexts {
    std::array<QString, 6> thdr;
    std::array<QString, 6> thdf;
};

struct HarmonicPhaseTexts {
    QString caption; // PhaseFm: "U1", "U2" or "U3"
    QString voltage, voltPercent, current, currentPercent;
};

struct HarmonicTexts {
    QString indexCaption; // IndexFm: the order followed by "!"
    int phaseEntry = -1;  // PhaseCbx entry, -1 when the meter names no entry
    int indexEntry = -1;  // IndexCbx entry, -1 when the meter names no entry
    QString P, Q, S, PF;
    // Absent when the meter reports a phase the page has no row for: the frame keeps what it had.
    std::optional<HarmonicPhaseTexts> phase;
};

struct EnergyTexts {
    QString start, stop;
    QString P, Q, S, PF;
};

// What each control of the live pages shows for a reading. Pure: the pages only copy the texts.
class PanelRules {
public:
    static constexpr int HarmonicOrders = 63; // IndexCbx holds "1" to "63"
    static constexpr int HarmonicPhases = 3;  // PhaseCbx holds "U1", "U2", "U3"

    // THD before harmonic before normal; the energy block only over the normal page.
    static PageChoice choosePage(const LiveReading& reading);
    static WiringView wiringFor(std::uint8_t wireType);
    static QString pictureName(Wiring wiring); // objectName of the diagram: "P1P2W" ...
    static PhaseRowTexts phaseRows(const LiveReading& reading, const QLocale& locale);
    static ShownPhaseTexts shownPhase(const LiveReading& reading, const QLocale& locale);
    static ThdTexts thd(const LiveReading& reading, const QLocale& locale);
    static HarmonicTexts harmonic(const LiveReading& reading, const QLocale& locale);
    static EnergyTexts energy(const LiveReading& reading, const QLocale& locale);
};
