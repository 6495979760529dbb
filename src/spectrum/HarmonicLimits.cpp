#include "HarmonicLimits.h"

#include <QtMath>

namespace {

// Low-voltage supply, individual orders in percent of the fundamental; orders not listed have no
// limit of their own here.
std::optional<double> en50160(int order) {
    switch (order) {
    case 2:
        return 2.0;
    case 3:
        return 5.0;
    case 4:
        return 1.0;
    case 5:
        return 6.0;
    case 7:
        return 5.0;
    case 9:
        return 1.5;
    case 11:
        return 3.5;
    case 13:
        return 3.0;
    case 15:
    case 21:
        return 0.5;
    case 17:
        return 2.0;
    case 19:
    case 23:
    case 25:
        return 1.5;
    default:
        break;
    }
    if (order >= 6 && order <= 24 && order % 2 == 0)
        return 0.5;
    return std::nullopt;
}

} // namespace

QList<HarmonicStandard> HarmonicLimits::standards() {
    return {HarmonicStandard::En50160, HarmonicStandard::Ieee519};
}

QString HarmonicLimits::name(HarmonicStandard standard) {
    return standard == HarmonicStandard::En50160 ? QStringLiteral("EN 50160")
                                                 : QStringLiteral("IEEE 519");
}

QString HarmonicLimits::scope(HarmonicStandard standard) {
    return standard == HarmonicStandard::En50160
               ? QStringLiteral("public low-voltage supply; orders 2 to 25, THD to order 40")
               : QStringLiteral("bus voltage up to 1 kV; orders 2 to 50, THD to order 50");
}

std::optional<double> HarmonicLimits::individual(HarmonicStandard standard, int order) {
    if (standard == HarmonicStandard::En50160)
        return en50160(order);
    if (order >= 2 && order <= 50)
        return 5.0;
    return std::nullopt;
}

double HarmonicLimits::thdLimit(HarmonicStandard) {
    return 8.0;
}

int HarmonicLimits::thdLastOrder(HarmonicStandard standard) {
    return standard == HarmonicStandard::En50160 ? 40 : 50;
}

bool HarmonicLimits::exceeds(double percent, double limit) {
    return qRound64(percent * 100) > qRound64(limit * 100);
}

QList<Exceedance> HarmonicLimits::exceedances(const HarmonicSpectrum& spectrum,
                                              HarmonicStandard standard) {
    QList<Exceedance> over;
    for (int phase = 0; phase < 3; ++phase) {
        const ThdResult thd =
            harmonicThd(spectrum, HarmonicQuantity::Voltage, phase, thdLastOrder(standard));
        if (thd.percent && exceeds(*thd.percent, thdLimit(standard)))
            over.append({phase, 0, *thd.percent, thdLimit(standard)});
        for (int order = 2; order <= HarmonicSpectrum::LastOrder; ++order) {
            const auto limit = individual(standard, order);
            const auto pct = spectrum.percent(HarmonicQuantity::Voltage, phase, order);
            if (limit && pct && exceeds(*pct, *limit))
                over.append({phase, order, *pct, *limit});
        }
    }
    return over;
}
