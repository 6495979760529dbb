/*
 * Turns three magnitudes into an unbalance percentage by the method pct is given, and supplies
 * matching report wording. The deviation method defers to Statistics; the sequence method
 * evaluates the triangle formula directly.
 */
#include "Unbalance.h"

#include "Statistics.h"

#include <algorithm>
#include <cmath>

std::optional<double> Unbalance::deviationFromMeanPct(double a, double b, double c) {
    const auto u = Statistics::unbalancePct(a, b, c);
    // A NaN result is turned into nothing as well.
    if (!u || std::isnan(*u))
        return std::nullopt;
    return u;
}

std::optional<double> Unbalance::lineVoltageSequencePct(double u12, double u23, double u31) {
    if (!(u12 > 0 && u23 > 0 && u31 > 0))
        return std::nullopt;
    const double squares = u12 * u12 + u23 * u23 + u31 * u31;
    const double fourths = std::pow(u12, 4) + std::pow(u23, 4) + std::pow(u31, 4);
    // Equal sides give beta = 3U^4 / 9U^4 = 1/3, so root = 1 and the result is 0 %. Sides 1, 1 and
    // 2 give beta = 18 / 36 = 0.5, so root = 0 and the result is 100 %.
    const double beta = fourths / (squares * squares);
    // 3 - 6 beta is 1 for equal sides and falls to 0 as the triangle flattens.
    const double root = std::sqrt(std::max(0.0, 3 - 6 * beta));
    return std::sqrt((1 - root) / (1 + root)) * 100;
}

std::optional<double> Unbalance::pct(Method method, double a, double b, double c) {
    // Any method other than LineVoltageSequence takes the deviation path.
    return method == Method::LineVoltageSequence ? lineVoltageSequencePct(a, b, c)
                                                 : deviationFromMeanPct(a, b, c);
}

QString Unbalance::describe(Method method) {
    if (method == Method::LineVoltageSequence)
        return QStringLiteral("negative to positive sequence ratio, computed from the three "
                              "line-to-line voltage magnitudes (they close a triangle, which "
                              "fixes their angles)");
    return QStringLiteral("estimated from magnitudes only (the meter gives no angles): the "
                          "largest deviation of a phase voltage from the mean of the three, over "
                          "that mean");
}
