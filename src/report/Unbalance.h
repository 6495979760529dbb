#pragma once

#include <QString>
#include <optional>

// Unbalance from magnitudes. The meter gives the size of each voltage and current, never its
// angle, so the ratio of negative to positive sequence that power quality limits name can only
// be estimated, and how depends on what the three magnitudes are:
// - three line-to-line voltages always close a triangle, which fixes the angles: the ratio then
//   follows exactly from the magnitudes (beta = sum U^4 / (sum U^2)^2,
//   u2 = sqrt((1 - sqrt(3 - 6 beta)) / (1 + sqrt(3 - 6 beta))));
// - three phase-to-neutral voltages (or currents) do not: the largest deviation of one from the
//   mean of the three, over that mean, stands in for it. For a small unbalance it is of the size
//   of the sequence ratio, but it also sees what a neutral shift adds.
class Unbalance {
public:
    enum class Method { DeviationFromMean, LineVoltageSequence };

    // In %; nothing when the mean is not above 0.
    static std::optional<double> deviationFromMeanPct(double a, double b, double c);
    // In %; nothing when the voltages are not all above 0. Magnitudes that cannot close a
    // triangle (one longer than the other two together) count as 100 %.
    static std::optional<double> lineVoltageSequencePct(double u12, double u23, double u31);

    static std::optional<double> pct(Method method, double a, double b, double c);
    // How the figure was estimated, for the report's words.
    static QString describe(Method method);
};
