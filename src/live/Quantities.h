#pragma once

#include "LiveReading.h"

#include <QString>
#include <QStringList>
#include <array>
#include <string_view>

// What a recorded quantity measures. It fixes the unit that files and reports give it, the meter's
// counts per unit and the decimals it is shown with.
enum class QuantityKind {
    Voltage,
    Current,
    ActivePower,
    ReactivePower,
    ApparentPower,
    PowerFactor,
    Frequency,
    Angle,
};

// One of the 31 quantities the program records, charts, lists, exports and publishes. Its texts
// are the ones the files, printouts and windows have always carried; they are kept here, once.
struct Quantity {
    // The wall index 0..30: phase 1 (0..7), phase 2 (8..15), phase 3 (16..23), then I4 and the
    // totals (24..30). The order of the list's columns, the CSV's and the JSON's.
    int index;
    // "V1", "TKW", "PF": the graph's caption, the real-time list's column header, the CSV's
    // header (with the unit) and the JSON key.
    const char* label;
    QuantityKind kind;
    float LiveReading::*field; // where a live reading holds its raw count
    // Where a record table holds it: page 0..2 the phases U1..U3, page 3 the totals UT; column
    // 1..8 (0 holds the record number).
    int page;
    int column;
    const char* tableHeader;  // the record table's column header: "KW" for TKW on page UT
    const char* listPrinted;  // its part of the printed real-time list's header: "----KW1"
    const char* tablePrinted; // its part of a printed table page's heading: "-------KW1"

    constexpr bool isPower() const {
        return kind == QuantityKind::ActivePower || kind == QuantityKind::ReactivePower ||
               kind == QuantityKind::ApparentPower;
    }
    constexpr bool isPowerFactor() const { return kind == QuantityKind::PowerFactor; }

    // One count is 0.1 V, 0.1 A, 0.1 W (var, VA), 0.001 of a power factor, 0.1 Hz or 0.1 degree;
    // the panel, the list and the wall show it to that count.
    constexpr int countsPerUnit() const { return isPowerFactor() ? 1000 : 10; }
    constexpr int decimals() const { return isPowerFactor() ? 3 : 1; }

    // The unit files and reports give it. Powers are in kilo-units, so values from the live meter
    // and from the logger line up: the same digits, three places further right.
    constexpr const char* unit() const {
        switch (kind) {
        case QuantityKind::Voltage:
            return "V";
        case QuantityKind::Current:
            return "A";
        case QuantityKind::ActivePower:
            return "kW";
        case QuantityKind::ReactivePower:
            return "kvar";
        case QuantityKind::ApparentPower:
            return "kVA";
        case QuantityKind::PowerFactor:
            return "";
        case QuantityKind::Frequency:
            return "Hz";
        case QuantityKind::Angle:
            return "deg";
        }
        return "";
    }
    constexpr int csvCountsPerUnit() const { return countsPerUnit() * (isPower() ? 1000 : 1); }
    constexpr int csvDecimals() const { return decimals() + (isPower() ? 3 : 0); }

    // "V1 (V)", "KW1 (kW)", "PF": a ratio has no unit.
    QString csvHeader() const;
    // "V1", "KW1", "PF": the CSV header without its unit.
    QString jsonKey() const { return QString::fromLatin1(label); }
    // A count as the CSV and the JSON write it, in unit() with "." as decimal point and every
    // digit the count has: -10000 counts of KW1 is "-1.0000".
    QString csvText(float count) const;
};

namespace Quantities {
inline constexpr int Count = 31;
using Counts = std::array<float, Count>;

// clang-format off
inline constexpr std::array<Quantity, Count> all = {{
    // index label kind                        field                  page col table    list printed    table printed
    {0,  "V1",     QuantityKind::Voltage,       &LiveReading::V1,     0, 1, "V1",     "----------V1", "------V1"},
    {1,  "I1",     QuantityKind::Current,       &LiveReading::I1,     0, 2, "I1",     "------I1",     "---------------I1"},
    {2,  "KW1",    QuantityKind::ActivePower,   &LiveReading::KW1,    0, 3, "KW1",    "----KW1",      "-------KW1"},
    {3,  "KVAR1",  QuantityKind::ReactivePower, &LiveReading::KVAR1,  0, 4, "KVAR1",  "----KVAR1",    "---------KVAR1"},
    {4,  "KVA1",   QuantityKind::ApparentPower, &LiveReading::KVA1,   0, 5, "KVA1",   "-KVA1",        "--KVA1"},
    {5,  "PF1",    QuantityKind::PowerFactor,   &LiveReading::PF1,    0, 6, "PF1",    "--PF1",        "----PF1"},
    {6,  "Hz1",    QuantityKind::Frequency,     &LiveReading::Hz1,    0, 7, "Hz1",    "----Hz1",      "--------------Hz1"},
    {7,  "Theta1", QuantityKind::Angle,         &LiveReading::Theta1, 0, 8, "Theta1", "--Theta1",     "----Theta1"},
    {8,  "V2",     QuantityKind::Voltage,       &LiveReading::V2,     1, 1, "V2",     "---V2",        "---------------V2"},
    {9,  "I2",     QuantityKind::Current,       &LiveReading::I2,     1, 2, "I2",     "------I2",     "------I2"},
    {10, "KW2",    QuantityKind::ActivePower,   &LiveReading::KW2,    1, 3, "KW2",    "----KW2",      "-----KW2"},
    {11, "KVAR2",  QuantityKind::ReactivePower, &LiveReading::KVAR2,  1, 4, "KVAR2",  "----KVAR2",    "-KVAR2"},
    {12, "KVA2",   QuantityKind::ApparentPower, &LiveReading::KVA2,   1, 5, "KVA2",   "-KVA2",        "--KVA2"},
    {13, "PF2",    QuantityKind::PowerFactor,   &LiveReading::PF2,    1, 6, "PF2",    "--PF2",        "----PF2"},
    {14, "Hz2",    QuantityKind::Frequency,     &LiveReading::Hz2,    1, 7, "Hz2",    "----Hz2",      "--------------Hz2"},
    {15, "Theta2", QuantityKind::Angle,         &LiveReading::Theta2, 1, 8, "Theta2", "--Theta2",     "----Theta2"},
    {16, "V3",     QuantityKind::Voltage,       &LiveReading::V3,     2, 1, "V3",     "---V3",        "---------------V3"},
    {17, "I3",     QuantityKind::Current,       &LiveReading::I3,     2, 2, "I3",     "------I3",     "------I3"},
    {18, "KW3",    QuantityKind::ActivePower,   &LiveReading::KW3,    2, 3, "KW3",    "----KW3",      "-----KW3"},
    {19, "KVAR3",  QuantityKind::ReactivePower, &LiveReading::KVAR3,  2, 4, "KVAR3",  "----KVAR3",    "-KVAR3"},
    {20, "KVA3",   QuantityKind::ApparentPower, &LiveReading::KVA3,   2, 5, "KVA3",   "-KVA3",        "--KVA3"},
    {21, "PF3",    QuantityKind::PowerFactor,   &LiveReading::PF3,    2, 6, "PF3",    "--PF3",        "----PF3"},
    {22, "Hz3",    QuantityKind::Frequency,     &LiveReading::Hz3,    2, 7, "Hz3",    "----Hz3",      "--------------Hz3"},
    {23, "Theta3", QuantityKind::Angle,         &LiveReading::Theta3, 2, 8, "Theta3", "--Theta3",     "----Theta3"},
    {24, "I4",     QuantityKind::Current,       &LiveReading::I4,     3, 1, "I4",     "--------I4",   "----------------I4"},
    {25, "TKW",    QuantityKind::ActivePower,   &LiveReading::TKW,    3, 2, "KW",     "-----TKW",     "----TKW"},
    {26, "TKVAR",  QuantityKind::ReactivePower, &LiveReading::TKVAR,  3, 3, "KVAR",   "---TKVAR",     "-TKVAR"},
    {27, "TKVA",   QuantityKind::ApparentPower, &LiveReading::TKVA,   3, 4, "KVA",    "----TKVA",     "--TKVA"},
    {28, "PF",     QuantityKind::PowerFactor,   &LiveReading::TPF,    3, 5, "PF",     "---TPF",       "---TPF"},
    {29, "Hz",     QuantityKind::Frequency,     &LiveReading::Hz,     3, 6, "Hz",     "---Hz",        "----Hz"},
    {30, "Theta",  QuantityKind::Angle,         &LiveReading::TTheta, 3, 7, "Theta",  "---TTheta",    "-------------TTheta"},
}};
// clang-format on

// The wall index of the quantity with `label`; a label that names none does not compile.
consteval int indexOf(std::string_view label) {
    for (const Quantity& q : all)
        if (label == q.label)
            return q.index;
    throw "no quantity has this label";
}

// The quantity a record table holds at `page` and `column`; nullptr for the record number and
// the UT page's empty last column.
const Quantity* atCell(int page, int column);

// The raw counts of a reading, in wall index order.
Counts counts(const LiveReading& reading);

// "V1 (V)", ... "Theta (deg)": the 31 CSV headers in order.
QStringList csvHeaders();
} // namespace Quantities
