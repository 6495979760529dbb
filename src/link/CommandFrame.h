#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

// One request to the meter: always 8 bytes, sent as they stand.
// Byte 0 the command letter, byte 1 the sub-command, bytes 2..7 arguments (0 when unused).
struct CommandFrame {
    std::array<std::uint8_t, 8> bytes{};

    static CommandFrame make(char letter, std::uint8_t sub, std::uint8_t b2 = 0,
                             std::uint8_t b3 = 0, std::uint8_t b4 = 0, std::uint8_t b5 = 0,
                             std::uint8_t b6 = 0, std::uint8_t b7 = 0) {
        return CommandFrame{{static_cast<std::uint8_t>(letter), sub, b2, b3, b4, b5, b6, b7}};
    }

    QByteArray toByteArray() const {
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    }

    bool operator==(const CommandFrame&) const = default;
};
