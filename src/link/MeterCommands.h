#pragma once

#include "CommandFrame.h"
#include "MeterClock.h"
#include "MeterLink.h"

#include <QByteArray>
#include <cstdint>

// Frames of the meter-control commands (pure: no port involved).
namespace Frames {
CommandFrame Key(std::uint32_t keyMask, std::uint8_t leaveMax); // "B" 0
CommandFrame ReadClock();                                       // "C" 1
CommandFrame SetClock(const MeterClock& bcd);                   // "C" 2
CommandFrame ReadInterval();                                    // "D" 1
CommandFrame SetInterval(std::int16_t index);                   // "D" 2
CommandFrame Live();                                            // "E" 1
CommandFrame SelectHarmonic(int order, int phase);              // "E" 2
} // namespace Frames

// Decodes a "C" 1 answer into plain decimal clock fields. Only an answer of exactly 7 bytes is
// taken; a byte that is not BCD stops the decode, and the fields before it keep their new values.
void DecodeClockAnswer(const QByteArray& answer, MeterClock& clock);

// The commands, sent through the link.
void SendKey(MeterLink& link, std::uint32_t keyMask, std::uint8_t leaveMax);
void ReadMeterClock(MeterLink& link, MeterClock& clock);
void SetMeterClock(MeterLink& link, const MeterClock& bcd);
// False when the answer is shorter than 2 bytes (the caller treats it as a failed exchange).
bool ReadMeterInterval(MeterLink& link, std::int16_t& MeterIntervalIndex);
void SetMeterInterval(MeterLink& link, std::int16_t index);
void SelectHarmonic(MeterLink& link, int order, int phase);
