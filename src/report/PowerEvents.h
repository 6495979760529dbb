#pragma once

#include "ReportInput.h"
#include "RowView.h"

#include <QString>
#include <array>
#include <vector>

// A dip, swell or interruption of the supply voltage, as the recorded rows show it.
struct PowerEvent {
    enum class Kind { Dip, Swell, Interruption };
    // How it ended: the voltages came back, or the data broke off first (a gap, or the end of the
    // recording). An event cut short lasted at least its duration.
    enum class End { Back, Gap, EndOfData };

    Kind kind = Kind::Dip;
    std::array<bool, ReportRow::PhaseCount> phases{}; // those that crossed the threshold
    qint64 startMs = 0;                               // the first row beyond the threshold
    qint64 durationMs = 0;                            // to the first row with every phase back
    double extremeV = 0;  // lowest (dip, interruption) or highest (swell) voltage in the event
    int extremePhase = 0; // 1, 2 or 3
    End end = End::Back;

    bool cut() const { return end != End::Back; }
    // "dip", "swell", "interruption".
    static QString kindName(Kind kind);
    // "1", "1, 2, 3".
    QString phasesText() const;
};

struct PowerEventsResult {
    double nominalVoltage = 0;
    double dipBelowV = 0;           // 90 % of the nominal
    double swellAboveV = 0;         // 110 %
    double interruptionBelowV = 0;  // 5 %
    double hysteresisV = 0;         // 2 %
    qint64 resolutionMs = 0;        // the recording interval
    std::vector<PowerEvent> events; // by start
    CellsLeftOut leftOut;           // rows in which a counted phase's voltage held no number

    std::size_t count(PowerEvent::Kind kind) const;
    // That events shorter than the interval are not seen, in plain words.
    QString resolutionNote() const;
};

// Finds events row by row in the counted phases' voltages, the way power quality instruments
// aggregate several phases: an event starts at the first row in which any phase crosses its
// threshold and ends at the first row in which every phase is back beyond the threshold and a
// hysteresis of 2 % of the nominal (a dip below 90 % ends at 92 %, a swell above 110 % at 108 %).
// Dips and swells are followed apart, so they can overlap when the neutral shifts. An undervoltage
// in which, at some row, every counted phase read below 5 % of the nominal is an interruption: one
// entry from the first phase dropping to the last coming back, not a dip and an interruption
// inside it. A phase whose cell held no number in a row neither starts an event there nor is seen
// back there, so such a row cannot end one.
//
// Durations come from the rows' times. At a gap, or where the recording ends, an open event is
// cut: it ends at the last row seen plus one interval (that row's own span, as a closed event's
// last row has), and is marked as cut.
class PowerEventDetector {
public:
    explicit PowerEventDetector(double nominalVoltage);
    void add(const RowView& row);
    // Cuts what is still open; `intervalMs` is the recording interval.
    PowerEventsResult finish(qint64 intervalMs);

private:
    struct Open {
        bool active = false;
        bool supplyLost = false; // every counted phase below 5 % at some row
        qint64 lastRowMs = 0;
        PowerEvent event;
    };
    void cut(Open& open, PowerEvent::End end, qint64 intervalMs);
    void close(Open& open, qint64 atMs);
    void follow(Open& open, const RowView& row, bool over);

    PowerEventsResult result_;
    Open under_, over_;
};
