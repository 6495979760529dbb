#pragma once

#include <QString>
#include <array>
#include <cstdint>

// The picture a key button shows in place of (or beside) its face text.
enum class KeyIcon {
    None,
    ArrowUp,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    Light,
    Enter,
    RL123,
    Magnifier
};

// The three colour groups of the key panel.
enum class KeyColour { Orange, Yellow, Teal };

struct Rgb {
    int red, green, blue;
};

// One button of the key panel: where it sits, how it looks, and what it sends.
// Places are in twips (1/15 pixel), as the panel was laid out.
struct KeyButton {
    const char* name; // control name
    const char* word; // what a command line calls it ("mag", "exitmax", "power-up")
    const char* face; // caption, UTF-8; empty for picture-only keys
    KeyIcon icon;
    bool pressable;        // false only for the power key, which the PC cannot press
    std::uint32_t mask;    // one bit of the 24-bit key mask (0 for ExitMAX)
    std::uint8_t leaveMax; // 1 only for ExitMAX
    int left, top, width, height;
    KeyColour colour;

    QString faceText() const { return QString::fromUtf8(face); }
};

class KeyTable {
public:
    static constexpr int ButtonCount = 26; // 24 meter keys, ExitMAX and the disabled POWER key

    // Every button of the panel, in the order the panel creates them.
    static const std::array<KeyButton, ButtonCount>& buttons();
    // The button with this control name, or nullptr.
    static const KeyButton* find(const QString& name);
    // The button a command line names, in any case ("MAG", "mag"), or nullptr.
    static const KeyButton* findWord(const QString& word);
    // Colour of a group as red, green, blue.
    static Rgb rgb(KeyColour colour);

    // The key panel's client area in twips.
    static constexpr int PanelWidthTwips = 4320;
    static constexpr int PanelHeightTwips = 5250;
};
