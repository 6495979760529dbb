#pragma once

#include "LiveReading.h"

#include <QByteArray>

class MeterLink;

enum class LiveDecode {
    Accepted, // decoded into the reading
    Ignored,  // none of the three frame marks: the reading is unchanged
    Short,    // fewer than 141 bytes: an error for the caller, the reading is unchanged
};

constexpr int LiveFrameBytes = 141;

// Decodes one live answer. Steps run without pumping events, so nobody sees half a decode.
LiveDecode DecodeLiveFrame(const QByteArray& answer, LiveReading& reading);

// Sends "E" 1, waits the answer window and decodes what arrived. False when the exchange failed
// (refused, no answer or a short one): the tick reports it.
bool PollLiveReading(MeterLink& link, LiveReading& reading);
