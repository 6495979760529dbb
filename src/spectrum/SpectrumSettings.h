#pragma once

#include "HarmonicLimits.h"

#include <optional>

class QSettings;

// What the spectrum window remembers between runs: the limits chosen and IEEE 519's Isc/IL and
// IL. A value that does not read back as a valid one falls back to its default.
struct SpectrumSettings {
    std::optional<HarmonicStandard> standard = HarmonicStandard::En50160;
    CurrentBasis basis;

    static SpectrumSettings load(QSettings& settings);
    void save(QSettings& settings) const;
    bool operator==(const SpectrumSettings& o) const {
        return standard == o.standard && basis.iscOverIl == o.basis.iscOverIl &&
               basis.loadAmps == o.basis.loadAmps;
    }
};
