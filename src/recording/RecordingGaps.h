#pragma once

#include <QDateTime>
#include <QString>

// What the real-time list tells under its rows about the rows it does not have: the stretches of
// recording ticks that wrote no row (the meter silent, its frames refused, the port gone), how
// long the last one lasted, and how many frames were refused for a wrong mark. A row is written
// only for an answer that came since the last tick, so a gap stays a gap in the list: nothing
// fills it.
class RecordingGaps {
public:
    // Why a recording tick wrote no row.
    enum class Cause {
        NoAnswer,    // no answer, or a short one, since the last tick
        Refused,     // only frames with a wrong mark came
        PortFailed,  // the port failed or is closed
        OtherWiring, // the meter's wiring is not the list's, and the list cannot be ended yet
    };

    void rowWritten(const QDateTime& at);
    void rowSkipped(const QDateTime& at, Cause cause);
    void frameRefused() { ++refused_; }

    bool inGap() const { return gapFrom_.isValid(); }
    // Gaps so far, the one under way included.
    int gaps() const { return gaps_; }
    int refusedFrames() const { return refused_; }

    // One line per fact, empty when there is nothing to tell:
    //   "No rows since 15:30:53: the meter does not answer."
    //   "No rows from 15:30:53 to 15:31:05 (12 s): the meter did not answer."
    //   "2 frames refused for a wrong frame mark; none of them is in the list."
    QString text() const;

private:
    QDateTime gapFrom_; // first tick without a row of the gap under way; invalid outside one
    Cause cause_ = Cause::NoAnswer;
    QDateTime lastFrom_, lastTo_; // the last gap that ended
    Cause lastCause_ = Cause::NoAnswer;
    int gaps_ = 0;
    int refused_ = 0;
};
