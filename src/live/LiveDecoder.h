#pragma once

#include "LiveReading.h"

#include <QByteArray>
#include <functional>

class MeterLink;
class QObject;

enum class LiveDecode {
    Accepted, // decoded into the reading
    Ignored,  // none of the three frame marks: the reading is unchanged
    Short,    // fewer than 141 bytes: an error for the caller, the reading is unchanged
};

constexpr int LiveFrameBytes = 141;

// Decodes one live answer. Steps run without pumping events, so nobody sees half a decode.
LiveDecode DecodeLiveFrame(const QByteArray& answer, LiveReading& reading);

// Queues "E" 1 (stale input dropped first) and decodes what arrives within the answer window
// into `reading`, then calls `done`: false when the exchange failed (no port, the device gone, no
// answer or a short one), which the tick reports. Nothing is decoded once `context` is gone, so
// `reading` must live as long as `context`.
void PollLiveReading(MeterLink& link, LiveReading& reading, QObject* context,
                     std::function<void(bool ok)> done);
// The same exchange for a reader that keeps only new frames (the command line): `done` is true
// only when the answer was decoded into `reading`, false also for an answer without its marks.
void PollLiveAnswer(MeterLink& link, LiveReading& reading, QObject* context,
                    std::function<void(bool accepted)> done);
