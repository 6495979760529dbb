#include "WallIndex.h"

#include "DisplayRules.h"

namespace {
struct Quantity {
    const char* label;
    float LiveReading::*field;
};

// In wall index order.
constexpr Quantity Quantities[WallIndex::Count] = {
    {"V1", &LiveReading::V1},        {"I1", &LiveReading::I1},
    {"KW1", &LiveReading::KW1},      {"KVAR1", &LiveReading::KVAR1},
    {"KVA1", &LiveReading::KVA1},    {"PF1", &LiveReading::PF1},
    {"Hz1", &LiveReading::Hz1},      {"Theta1", &LiveReading::Theta1},
    {"V2", &LiveReading::V2},        {"I2", &LiveReading::I2},
    {"KW2", &LiveReading::KW2},      {"KVAR2", &LiveReading::KVAR2},
    {"KVA2", &LiveReading::KVA2},    {"PF2", &LiveReading::PF2},
    {"Hz2", &LiveReading::Hz2},      {"Theta2", &LiveReading::Theta2},
    {"V3", &LiveReading::V3},        {"I3", &LiveReading::I3},
    {"KW3", &LiveReading::KW3},      {"KVAR3", &LiveReading::KVAR3},
    {"KVA3", &LiveReading::KVA3},    {"PF3", &LiveReading::PF3},
    {"Hz3", &LiveReading::Hz3},      {"Theta3", &LiveReading::Theta3},
    {"I4", &LiveReading::I4},        {"TKW", &LiveReading::TKW},
    {"TKVAR", &LiveReading::TKVAR},  {"TKVA", &LiveReading::TKVA},
    {"PF", &LiveReading::TPF},       {"Hz", &LiveReading::Hz},
    {"Theta", &LiveReading::TTheta},
};

bool valid(int index) {
    return index >= 0 && index < WallIndex::Count;
}
} // namespace

QString WallIndex::label(int index) {
    return valid(index) ? QString::fromLatin1(Quantities[index].label) : QString();
}

bool WallIndex::isPowerFactor(int index) {
    return index == 5 || index == 13 || index == 21 || index == 28;
}

double WallIndex::raw(int index, const LiveReading& reading) {
    return valid(index) ? double(reading.*(Quantities[index].field)) : 0.0;
}

double WallIndex::value(int index, const LiveReading& reading) {
    // Through the text the panel and the recorded rows show for the count ("0.0" or "0.000"),
    // read back, so the chart and the history hold exactly the numbers shown elsewhere.
    if (index < 0 || index >= Count)
        return 0.0;
    const float count = reading.*(Quantities[index].field);
    const int divisor = isPowerFactor(index) ? 1000 : 10;
    return DisplayRules::scaled(count, divisor, decimals(index), QLocale::c()).toDouble();
}

std::array<double, WallIndex::Count> WallIndex::values(const LiveReading& reading) {
    std::array<double, Count> all{};
    for (int i = 0; i < Count; ++i)
        all[std::size_t(i)] = value(i, reading);
    return all;
}
