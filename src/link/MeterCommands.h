#pragma once

#include "CommandFrame.h"
#include "MeterClock.h"
#include "MeterLink.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <optional>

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

// The commands, queued on the link. Each returns at once; `done` runs from the event loop once
// the exchange has ended, unless `context` is gone by then. The exchange itself goes out whether
// or not anyone still waits for it.
using CommandDone = std::function<void(bool ok)>;

// "B": written without an answer. ok: the frame left. Returns the exchange, which a window may
// take back (MeterLink::Cancel) while it waits; `done` then gets false.
MeterLink::ExchangeId SendKey(MeterLink& link, std::uint32_t keyMask, std::uint8_t leaveMax,
                              QObject* context = nullptr, CommandDone done = {});
// "C" 1. ok: the answer window passed; DecodeClockAnswer takes the answer.
void ReadMeterClock(MeterLink& link, QObject* context,
                    std::function<void(bool ok, const QByteArray& answer)> done);
MeterLink::ExchangeId SetMeterClock(MeterLink& link, const MeterClock& bcd,
                                    QObject* context = nullptr, CommandDone done = {});
// "D" 1. Nothing when the exchange failed or the answer is shorter than 2 bytes (the caller
// treats that as a failed exchange). `drainFirst` drops stale input before the frame.
void ReadMeterInterval(MeterLink& link, QObject* context,
                       std::function<void(std::optional<std::int16_t> index)> done,
                       bool drainFirst = false);
void SetMeterInterval(MeterLink& link, std::int16_t index, QObject* context = nullptr,
                      CommandDone done = {});
void SelectHarmonic(MeterLink& link, int order, int phase, QObject* context = nullptr,
                    CommandDone done = {});
