/*
 * Loads and saves the chosen standard and the current basis in QSettings; the standard is stored
 * by its display name, with "None" for no limits.
 */
#include "SpectrumSettings.h"

#include <QSettings>

namespace {
const QString StandardKey = QStringLiteral("spectrum/limits");
const QString RatioKey = QStringLiteral("spectrum/iscOverIl");
const QString LoadKey = QStringLiteral("spectrum/loadAmps");
const QString NoLimits = QStringLiteral("None");

double positive(const QSettings& settings, const QString& key) {
    bool ok = false;
    const double value = settings.value(key).toDouble(&ok);
    // A value that cannot be read, is zero or negative, or is 1e9 or more loads as 0.
    return ok && value > 0 && value < 1e9 ? value : 0;
}
} // namespace

SpectrumSettings SpectrumSettings::load(QSettings& settings) {
    SpectrumSettings s;
    const QString name = settings.value(StandardKey).toString();
    // "None" clears the standard; an absent or unknown name leaves the value a default
    // SpectrumSettings holds.
    if (name == NoLimits)
        s.standard = std::nullopt;
    for (HarmonicStandard standard : HarmonicLimits::standards())
        if (name == HarmonicLimits::name(standard))
            s.standard = standard;
    s.basis.iscOverIl = positive(settings, RatioKey);
    s.basis.loadAmps = positive(settings, LoadKey);
    return s;
}

void SpectrumSettings::save(QSettings& settings) const {
    settings.setValue(StandardKey, standard ? HarmonicLimits::name(*standard) : NoLimits);
    settings.setValue(RatioKey, basis.iscOverIl);
    settings.setValue(LoadKey, basis.loadAmps);
}
