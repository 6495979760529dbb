#pragma once

#include "LiveReading.h"

#include <QByteArray>

enum class LiveDecode {
    Accepted, // decoded into the reading
    Refused,  // a frame mark is wrong (bytes 0, 139, 140): the reading is unchanged
    Short,    // fewer than 141 bytes: an error for the caller, the reading is unchanged
};

constexpr int LiveFrameBytes = 141;

// Decodes one live answer. Steps run without pumping events, so nobody sees half a decode.
LiveDecode DecodeLiveFrame(const QByteArray& answer, LiveReading& reading);
