/*
 * Builds the 8-byte request frames of the meter-control commands and queues them on a MeterLink,
 * turning the link's ExchangeResult into the simpler callbacks callers pass in. The Frames
 * functions only pack bytes. The wrappers use SendFrame for the key command, which gets no answer,
 * and Transact for the others. Clock answers arrive as BCD; DecodeClockAnswer turns them into
 * decimal, and callers run it on the bytes that ReadMeterClock hands them.
 */
#include "MeterCommands.h"

#include <optional>

namespace {

// Keeps bits 0..7 only, so wider values are cut to one byte (0x1234 gives 0x34), and negative
// values wrap first (-1 gives 0xFF).
std::uint8_t lowByte(std::uint32_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

// The meter sends its clock as BCD. Reading the byte's two hex digits as a decimal number turns a
// BCD byte into its value (0x24 -> 24); a byte with a digit above 9 has no such reading.
std::optional<std::uint8_t> bcdValue(std::uint8_t byte) {
    const int high = byte >> 4;
    const int low = byte & 0x0F;
    if (high > 9 || low > 9)
        return std::nullopt;
    return static_cast<std::uint8_t>(high * 10 + low);
}

} // namespace

namespace Frames {

// The key mask is spread high byte first over bytes 2..4, with leaveMax in byte 5. For example,
// 0x012345 gives 0x01, 0x23, 0x45; bits above 23 are dropped.
CommandFrame Key(std::uint32_t keyMask, std::uint8_t leaveMax) {
    return CommandFrame::make('B', 0, lowByte(keyMask >> 16), lowByte(keyMask >> 8),
                              lowByte(keyMask), leaveMax);
}

CommandFrame ReadClock() {
    return CommandFrame::make('C', 1);
}

CommandFrame SetClock(const MeterClock& bcd) {
    // Only the low byte of the year goes out. Every field is sent exactly as given, so the caller
    // must already hold BCD codes in the clock.
    return CommandFrame::make('C', 2, lowByte(std::uint32_t(bcd.ClockYear)), bcd.ClockMonth,
                              bcd.ClockDay, bcd.ClockHour, bcd.ClockMinute, bcd.ClockSecond);
}

CommandFrame ReadInterval() {
    return CommandFrame::make('D', 1);
}

CommandFrame SetInterval(std::int16_t index) {
    return CommandFrame::make('D', 2, lowByte(std::uint32_t(index)));
}

CommandFrame Live() {
    return CommandFrame::make('E', 1);
}

CommandFrame SelectHarmonic(int order, int phase) {
    return CommandFrame::make('E', 2, lowByte(std::uint32_t(order)), lowByte(std::uint32_t(phase)));
}

} // namespace Frames

// Byte 0 is not read; bytes 1..6 are year, month, day, hour, minute and second. The year gets only
// its two-digit value (0x24 gives 24). On a wrong length the clock is left untouched.
void DecodeClockAnswer(const QByteArray& answer, MeterClock& clock) {
    if (answer.size() != 7)
        return;
    const auto at = [&](int i) { return static_cast<std::uint8_t>(answer.at(i)); };
    // Fields are taken in wire order; the first byte that is not BCD ends the decode.
    std::uint8_t* const fields[] = {&clock.ClockMonth, &clock.ClockDay, &clock.ClockHour,
                                    &clock.ClockMinute, &clock.ClockSecond};
    const auto year = bcdValue(at(1));
    if (!year)
        return;
    clock.ClockYear = *year;
    for (int i = 0; i < 5; ++i) {
        const auto value = bcdValue(at(i + 2));
        if (!value)
            return;
        *fields[i] = *value;
    }
}

namespace {
// An empty callback stays empty, so MeterLink::deliver skips it. Otherwise the callback is told
// only whether the exchange ended Done.
MeterLink::Handler passOk(CommandDone done) {
    if (!done)
        return {};
    return [done = std::move(done)](const ExchangeResult& r) { done(r.ok()); };
}
} // namespace

MeterLink::ExchangeId SendKey(MeterLink& link, std::uint32_t keyMask, std::uint8_t leaveMax,
                              QObject* context, CommandDone done) {
    return link.SendFrame(Frames::Key(keyMask, leaveMax), context, passOk(std::move(done)));
}

void ReadMeterClock(MeterLink& link, QObject* context,
                    std::function<void(bool ok, const QByteArray& answer)> done) {
    // The raw answer is passed on even when ok is false. Decoding is left to the caller.
    link.Transact(Frames::ReadClock(), context, [done = std::move(done)](const ExchangeResult& r) {
        if (done)
            done(r.ok(), r.answer);
    });
}

MeterLink::ExchangeId SetMeterClock(MeterLink& link, const MeterClock& bcd, QObject* context,
                                    CommandDone done) {
    return link.Transact(Frames::SetClock(bcd), context, passOk(std::move(done)));
}

void ReadMeterInterval(MeterLink& link, QObject* context,
                       std::function<void(std::optional<std::int16_t> index)> done,
                       bool drainFirst) {
    link.Transact(
        Frames::ReadInterval(), context,
        [done = std::move(done)](const ExchangeResult& r) {
            if (!done)
                return;
            // Byte 1 is read as unsigned, so the index is 0..255.
            if (!r.ok() || r.answer.size() < 2)
                done(std::nullopt);
            else
                done(std::int16_t(static_cast<std::uint8_t>(r.answer.at(1))));
        },
        MeterLink::AnswerWindowMs, drainFirst);
}

void SetMeterInterval(MeterLink& link, std::int16_t index, QObject* context, CommandDone done) {
    link.Transact(Frames::SetInterval(index), context, passOk(std::move(done)));
}

void SelectHarmonic(MeterLink& link, int order, int phase, QObject* context, CommandDone done) {
    link.Transact(Frames::SelectHarmonic(order, phase), context, passOk(std::move(done)));
}
