/*
 * Holds the EN 50160 and IEEE 519 limit tables and judges a harmonic spectrum against them.
 * Voltage limits are per order, in percent of the fundamental. The IEEE 519 current limits all
 * come from one row of a table chosen by Isc/IL, which currentLimit, tddLimit and ratioRow each
 * look up through currentRow. exceedances walks the chosen phases: first the voltage THD and
 * orders, then, for IEEE 519 with a valid basis, the current TDD and orders. Each value is
 * compared with its limit through exceeds, at a 0.01 % step.
 */
#include "HarmonicLimits.h"

#include <QtMath>
#include <array>
#include <iterator>
#include <limits>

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
    // The even orders 6 to 24 not listed above share 0.5 %. Order 1 and the odd orders past 25
    // fall through to no limit.
    if (order >= 6 && order <= 24 && order % 2 == 0)
        return 0.5;
    return std::nullopt;
}

// IEEE 519's current table: the limits of the odd orders 3..10, 11..16, 17..22, 23..34, 35..50
// and the TDD, one row per range of Isc/IL.
struct CurrentRow {
    double below; // Isc/IL of this row is under this
    std::array<double, 5> groups;
    double tdd;
    const char* range;
};
constexpr CurrentRow CurrentTable[] = {
    {20, {4.0, 2.0, 1.5, 0.6, 0.3}, 5.0, "below 20"},
    {50, {7.0, 3.5, 2.5, 1.0, 0.5}, 8.0, "20 to 50"},
    {100, {10.0, 4.5, 4.0, 1.5, 0.7}, 12.0, "50 to 100"},
    {1000, {12.0, 5.5, 5.0, 2.0, 1.0}, 15.0, "100 to 1000"},
    {std::numeric_limits<double>::infinity(), {15.0, 7.0, 6.0, 2.5, 1.4}, 20.0, "1000 and above"},
};

// Rows are scanned in ascending order of `below`, and the first row whose bound is above the ratio
// wins, so 20 lands in "20 to 50", not "below 20". The last bound is infinity, so the trailing
// return is reached only when the ratio is NaN.
const CurrentRow& currentRow(double iscOverIl) {
    for (const CurrentRow& row : CurrentTable)
        if (iscOverIl < row.below)
            return row;
    return CurrentTable[std::size(CurrentTable) - 1];
}

} // namespace

std::optional<double> HarmonicLimits::currentLimit(double iscOverIl, int order) {
    if (order < 2 || order > TddLastOrder)
        return std::nullopt;
    const CurrentRow& row = currentRow(iscOverIl);
    // The group index follows the odd-order ranges: order 13 gives group 1, order 2 gives group 0,
    // and order 36 gives group 4.
    const std::size_t group = order < 11 ? 0 : order < 17 ? 1 : order < 23 ? 2 : order < 35 ? 3 : 4;
    const double odd = row.groups[group];
    // An even order takes a quarter of its group's odd limit. With Isc/IL of 30, order 5 gets 7.0
    // % and order 4 gets 1.75 %.
    return order % 2 == 1 ? odd : odd / 4;
}

double HarmonicLimits::tddLimit(double iscOverIl) {
    return currentRow(iscOverIl).tdd;
}

QString HarmonicLimits::ratioRow(double iscOverIl) {
    return QString::fromLatin1(currentRow(iscOverIl).range);
}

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
               : QStringLiteral("bus voltage up to 1 kV; orders 2 to 50, THD and TDD to order "
                                "50");
}

std::optional<double> HarmonicLimits::individual(HarmonicStandard standard, int order) {
    if (standard == HarmonicStandard::En50160)
        return en50160(order);
    // For IEEE 519 the voltage limit is a flat 5 % for every order from 2 to 50, whatever the
    // order.
    if (order >= 2 && order <= 50)
        return 5.0;
    return std::nullopt;
}

// Both standards get the same 8 % THD limit.
double HarmonicLimits::thdLimit(HarmonicStandard) {
    return 8.0;
}

int HarmonicLimits::thdLastOrder(HarmonicStandard standard) {
    return standard == HarmonicStandard::En50160 ? 40 : 50;
}

bool HarmonicLimits::exceeds(double percent, double limit) {
    // Both sides are rounded to hundredths before comparing. So 5.004 % against 5 % gives 500
    // against 500, which is not over, while 5.006 % rounds to 501 and is over.
    return qRound64(percent * 100) > qRound64(limit * 100);
}

QList<Exceedance> HarmonicLimits::exceedances(const HarmonicSpectrum& spectrum,
                                              HarmonicStandard standard,
                                              const std::array<bool, 3>& phases,
                                              const CurrentBasis& basis) {
    QList<Exceedance> over;
    for (int phase = 0; phase < 3; ++phase) {
        if (!phases[std::size_t(phase)])
            continue;
        const ThdResult thd =
            harmonicThd(spectrum, HarmonicQuantity::Voltage, phase, thdLastOrder(standard));
        // The THD entry (order 0) is appended before the phase's order entries, which gives the
        // THD-first ordering.
        if (thd.percent && exceeds(*thd.percent, thdLimit(standard)))
            over.append({phase, 0, *thd.percent, thdLimit(standard)});
        // Orders up to 63 are scanned, but individual() returns none past 25 or 50, so those
        // orders never add an entry.
        for (int order = 2; order <= HarmonicSpectrum::LastOrder; ++order) {
            const auto limit = individual(standard, order);
            const auto pct = spectrum.percent(HarmonicQuantity::Voltage, phase, order);
            if (limit && pct && exceeds(*pct, *limit))
                over.append({phase, order, *pct, *limit});
        }
    }
    // The current checks need both Isc/IL and IL. Without them, or for EN 50160, only the voltage
    // results are returned.
    if (standard != HarmonicStandard::Ieee519 || !basis.valid())
        return over;
    const auto I = HarmonicQuantity::Current;
    for (int phase = 0; phase < 3; ++phase) {
        if (!phases[std::size_t(phase)])
            continue;
        const ThdResult tdd = harmonicTdd(spectrum, phase, basis.loadAmps);
        const double tddMax = tddLimit(basis.iscOverIl);
        if (tdd.percent && exceeds(*tdd.percent, tddMax))
            over.append({phase, 0, *tdd.percent, tddMax, I});
        for (int order = 2; order <= TddLastOrder; ++order) {
            const auto limit = currentLimit(basis.iscOverIl, order);
            const auto amps = spectrum.magnitude(I, phase, order);
            if (!limit || !amps)
                continue;
            // Harmonic amperes become a percent of IL, not of the fundamental. For example, 3 A at
            // order 5 with an IL of 100 A is 3 %.
            const double ofLoad = *amps / basis.loadAmps * 100;
            if (exceeds(ofLoad, *limit))
                over.append({phase, order, ofLoad, *limit, I});
        }
    }
    return over;
}
