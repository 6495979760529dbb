#pragma once

#include "LiveReading.h"

#include <QObject>

class MeterLink;
struct ExchangeResult;

// Why a poll brought no new reading.
enum class LiveFailure {
    NoAnswer,   // nothing, or fewer than 141 bytes, within the answer window
    Refused,    // 141 bytes whose three frame marks are not all right: a garbled frame
    PortFailed, // the port is closed, failed under way, or could not be opened again
};

// The live tick's one exchange, for every reader of live values: the main window, the PC
// recording, the command line's `live` and what it publishes. PollLiveReading() queues the live
// request "E" 1 on the link; the answer is decoded into the reading when all three frame marks
// are right, and the outcome is told: accepted() with the reading, or failed() with the reason.
//
// A refused frame changes nothing in the reading: its values may be anything (two programs on
// one line mix their answers), so none of them is shown, recorded or published.
class LivePoller : public QObject {
    Q_OBJECT
public:
    // Decodes into `reading`, which lives at least as long as the poller.
    LivePoller(MeterLink& link, LiveReading& reading, QObject* parent = nullptr);

    // Queues one live request (stale input dropped first). One at a time: while a poll has not
    // ended, another queues nothing and returns false; the outcome of the one under way follows.
    bool PollLiveReading();
    bool underWay() const { return underWay_; }

    const LiveReading& reading() const { return reading_; }
    // Frames refused for their marks since the poller was made.
    int refusedFrames() const { return refused_; }

signals:
    // A frame was accepted and decoded into the reading.
    void accepted(const LiveReading& reading);
    // The poll brought nothing new; the reading is as it was.
    void failed(LiveFailure why);

private:
    void answered(const ExchangeResult& result);

    MeterLink& link_;
    LiveReading& reading_;
    bool underWay_ = false;
    int refused_ = 0;
};
