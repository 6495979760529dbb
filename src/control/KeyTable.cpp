/*
 * Holds the key panel's 26 buttons as one constant array and answers lookups into it. Each of the
 * 24 pressable meter keys owns a distinct bit of the 24-bit mask. ExitMAX and POWER both carry
 * mask 0, and ExitMAX is told apart by its leave-MAX flag. Returned pointers and references point
 * into static storage, so they stay valid for the whole run.
 */
#include "KeyTable.h"

namespace {
// One-letter aliases keep each row of the table on a single line.
constexpr KeyColour O = KeyColour::Orange;
constexpr KeyColour Y = KeyColour::Yellow;
constexpr KeyColour T = KeyColour::Teal;

// name, word, face, icon, pressable, mask, leave-MAX, left, top, width, height, colour
constexpr std::array<KeyButton, KeyTable::ButtonCount> Buttons{{
    {"WiringBtn", "wiring", "WIRING", KeyIcon::None, true, 0x800000, 0, 120, 240, 855, 495, O},
    {"RL123Btn", "rl123", "", KeyIcon::RL123, true, 0x020000, 0, 1200, 240, 855, 495, O},
    {"HoldBtn", "hold", "HOLD", KeyIcon::None, true, 0x000800, 0, 2280, 240, 855, 495, O},
    {"LightBtn", "light", "", KeyIcon::Light, true, 0x000020, 0, 3360, 240, 855, 495, O},
    {"MaxBtn", "max", "MAX", KeyIcon::None, true, 0x400000, 0, 120, 840, 855, 375, Y},
    {"ExitMax", "exitmax", "ExitMAX", KeyIcon::None, true, 0x000000, 1, 120, 1200, 855, 375, Y},
    {"LeftBtn", "left", "", KeyIcon::ArrowLeft, true, 0x200000, 0, 1320, 960, 495, 1575, T},
    {"UpBtn", "up", "", KeyIcon::ArrowUp, true, 0x000400, 0, 1800, 960, 735, 495, T},
    {"EnterBtn", "enter", "", KeyIcon::Enter, true, 0x010000, 0, 1800, 1440, 735, 495, T},
    {"DownBtn", "down", "", KeyIcon::ArrowDown, true, 0x008000, 0, 1800, 1920, 735, 615, T},
    {"RightBtn", "right", "", KeyIcon::ArrowRight, true, 0x000200, 0, 2520, 960, 495, 1575, T},
    {"PFBtn", "pf", "\xCE\xB8/PF", KeyIcon::None, true, 0x000010, 0, 3360, 960, 855, 495, Y},
    {"ThdBtn", "thd", "THD", KeyIcon::None, true, 0x100000, 0, 120, 2040, 855, 495, Y},
    {"HzBtn", "hz", "I4/Hz", KeyIcon::None, true, 0x000008, 0, 3360, 2040, 855, 495, Y},
    {"SetBtn", "set", "SET", KeyIcon::None, true, 0x080000, 0, 120, 2880, 855, 495, T},
    {"StartBtn", "start", "START", KeyIcon::None, true, 0x004000, 0, 1200, 2880, 855, 495, T},
    {"StopBtn", "stop", "STOP", KeyIcon::None, true, 0x000100, 0, 2280, 2880, 855, 495, T},
    {"TimeBtn", "time", "TIME", KeyIcon::None, true, 0x000004, 0, 3360, 2880, 855, 495, T},
    {"MemoryBtn", "memory", "MEMORY", KeyIcon::None, true, 0x040000, 0, 120, 3600, 975, 1575, T},
    {"PwUpBtn", "power-up", "", KeyIcon::ArrowUp, true, 0x002000, 0, 1200, 3600, 855, 495, Y},
    {"PowerBtn", "power", "POWER", KeyIcon::None, false, 0x000000, 0, 1200, 4080, 855, 615, Y},
    {"PwDownBtn", "power-down", "", KeyIcon::ArrowDown, true, 0x001000, 0, 1200, 4680, 855, 495, Y},
    {"EnergyBtn", "energy", "ENERGY", KeyIcon::None, true, 0x000080, 0, 2160, 3600, 975, 735, Y},
    {"MagBtn", "mag", "MAG", KeyIcon::Magnifier, true, 0x000040, 0, 2160, 4320, 975, 855, Y},
    {"ReadBtn", "read", "READ", KeyIcon::None, true, 0x000002, 0, 3360, 3720, 855, 495, T},
    {"LockBtn", "lock", "LOCK", KeyIcon::None, true, 0x000001, 0, 3360, 4560, 855, 495, T},
}};
} // namespace

// The panel creates its buttons in this array order.
const std::array<KeyButton, KeyTable::ButtonCount>& KeyTable::buttons() {
    return Buttons;
}

const KeyButton* KeyTable::find(const QString& name) {
    for (const KeyButton& key : Buttons)
        if (name == QLatin1String(key.name))
            return &key;
    return nullptr;
}

const KeyButton* KeyTable::findWord(const QString& word) {
    for (const KeyButton& key : Buttons)
        if (word.compare(QLatin1String(key.word), Qt::CaseInsensitive) == 0)
            return &key;
    return nullptr;
}

Rgb KeyTable::rgb(KeyColour colour) {
    switch (colour) {
    case KeyColour::Orange:
        return {255, 128, 0};
    case KeyColour::Yellow:
        return {255, 255, 0};
    case KeyColour::Teal:
        return {0, 192, 192};
    }
    // Grey, returned only for a value outside the three enumerators.
    return {128, 128, 128};
}
