#pragma once

#include <QString>
#include <cstdint>

// The values of the latest accepted live frame. Measurements are raw meter counts with their sign
// applied; scaling happens where a value is shown or stored.
struct LiveReading {
    std::uint8_t WireType = 0;
    std::uint8_t AuxItem = 0;
    std::uint8_t ViewPhase = 0;

    float V1 = 0, I1 = 0, V2 = 0, I2 = 0, V3 = 0, I3 = 0;
    float KW1 = 0, KVAR1 = 0, KVA1 = 0, PF1 = 0, Hz1 = 0, Theta1 = 0;
    float KW2 = 0, KVAR2 = 0, KVA2 = 0, PF2 = 0, Hz2 = 0, Theta2 = 0;
    float KW3 = 0, KVAR3 = 0, KVA3 = 0, PF3 = 0, Hz3 = 0, Theta3 = 0;
    float TKW = 0, TKVAR = 0, TKVA = 0, TPF = 0, Hz = 0, TTheta = 0;
    float I4 = 0;

    std::uint8_t HarmonicOrder = 0;
    std::uint8_t HarmonicPhase = 0;

    bool MaxHold = false;
    bool ThdMode = false;
    bool HarmonicMode = false;
    bool EnergyMode = false;

    // Harmonic block (one order, the one in HarmonicOrder).
    float HarmV1 = 0, HarmVPct1 = 0, HarmI1 = 0, HarmIPct1 = 0;
    float HarmV2 = 0, HarmVPct2 = 0, HarmI2 = 0, HarmIPct2 = 0;
    float HarmV3 = 0, HarmVPct3 = 0, HarmI3 = 0, HarmIPct3 = 0;
    float HarmP = 0, HarmQ = 0, HarmS = 0, HarmPF = 0;

    // THD block, 0.01 % counts.
    float ThdrU1 = 0, ThdrU2 = 0, ThdrU3 = 0, ThdfU1 = 0, ThdfU2 = 0, ThdfU3 = 0;
    float ThdrI1 = 0, ThdrI2 = 0, ThdrI3 = 0, ThdfI1 = 0, ThdfI2 = 0, ThdfI3 = 0;

    // Energy block.
    float EnergyP = 0, EnergyQ = 0, EnergyS = 0, EnergyPF = 0;
    QString EnergyStartText;
    QString EnergyStopText;
};
