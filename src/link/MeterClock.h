#pragma once

#include <cstdint>

// The meter clock fields of the "C" commands: plain decimal after a read, BCD codes before a set.
struct MeterClock {
    std::int16_t ClockYear = 0;
    std::uint8_t ClockMonth = 0, ClockDay = 0, ClockHour = 0, ClockMinute = 0, ClockSecond = 0;
};
