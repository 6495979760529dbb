/*
 * Builds the figures table and the verdict lines of a spectrum against an optional standard. rows
 * computes, for each shown phase with voltages first, the THD to the judged order and the THD to
 * the last order, plus TDD and K-factor for currents, and marks judged cells as over or within.
 * verdictLines lists each exceedance from HarmonicLimits, then one summary line, then notes on
 * what was not judged. Both run to judgedLastOrder, so the table's judged THD and the verdict's
 * missing orders cover the same orders.
 */
#include "SpectrumFigures.h"

#include "HarmonicSweep.h"

#include <cmath>

namespace {

QString phaseName(HarmonicQuantity q, int phase) {
    // Phase 0 of a current is named I1.
    return (q == HarmonicQuantity::Voltage ? QStringLiteral("U") : QStringLiteral("I")) +
           QString::number(phase + 1);
}

// A THD-like figure over a possibly incomplete spectrum: the value, and how many orders it lacks.
QString figureText(const ThdResult& r, int decimals, const QString& unit) {
    // With no value the cell shows a dash; a value of 4.123 with 3 orders missing shows as "4.12 %
    // (3 missing)".
    if (!r.percent)
        return QStringLiteral("-");
    QString text = QString::number(*r.percent, 'f', decimals) + unit;
    if (!r.missingOrders.isEmpty())
        text += QStringLiteral(" (%1 missing)").arg(r.missingOrders.size());
    return text;
}

// Over when the value is above the limit (more orders could only add to it); within only when
// nothing is missing. A NaN limit judges nothing.
FigureCell judgedCell(const ThdResult& r, const QString& text, double limit) {
    FigureCell cell{text};
    // Without a limit or a value both flags stay false, so the cell is neither over nor within.
    if (!std::isnan(limit) && r.percent) {
        cell.over = HarmonicLimits::exceeds(*r.percent, limit);
        cell.within = !cell.over && r.missingOrders.isEmpty();
    }
    return cell;
}

} // namespace

int SpectrumFigures::judgedLastOrder(std::optional<HarmonicStandard> standard) {
    return standard ? HarmonicLimits::thdLastOrder(*standard) : 40;
}

QString SpectrumFigures::judgedHeading(std::optional<HarmonicStandard> standard) {
    return QStringLiteral("THD 2-%1").arg(judgedLastOrder(standard));
}

QString SpectrumFigures::indicative() {
    return QStringLiteral("snapshot, indicative");
}

QString SpectrumFigures::percentText(double value) {
    return QStringLiteral("%1 %").arg(value, 0, 'f', 2);
}

QList<FigureRow> SpectrumFigures::rows(const HarmonicSpectrum& spectrum,
                                       std::optional<HarmonicStandard> standard,
                                       const std::array<bool, 3>& phases,
                                       const CurrentBasis& basis) {
    QList<FigureRow> out;
    const int last = judgedLastOrder(standard);
    // Currents are judged only under IEEE 519 with both Isc/IL and IL given; otherwise the tdd
    // cell stays empty.
    const bool judgeCurrents = standard == HarmonicStandard::Ieee519 && basis.valid();
    for (const auto q : {HarmonicQuantity::Voltage, HarmonicQuantity::Current}) {
        for (int phase = 0; phase < 3; ++phase) {
            if (!phases[std::size_t(phase)])
                continue;
            FigureRow row;
            row.name = phaseName(q, phase);
            row.quantity = q;
            row.phase = phase;
            const ThdResult judged = harmonicThd(spectrum, q, phase, last);
            // The standards set a THD limit for the voltage only.
            const double thdLimit = standard && q == HarmonicQuantity::Voltage
                                        ? HarmonicLimits::thdLimit(*standard)
                                        : std::nan("");
            row.judged = judgedCell(judged, figureText(judged, 2, QStringLiteral(" %")), thdLimit);
            const ThdResult all = harmonicThd(spectrum, q, phase, HarmonicSpectrum::LastOrder);
            // Text only: this cell's flags always stay false.
            row.thd63.text = figureText(all, 2, QStringLiteral(" %"));
            if (q == HarmonicQuantity::Current) {
                if (judgeCurrents) {
                    const ThdResult tdd = harmonicTdd(spectrum, phase, basis.loadAmps);
                    row.tdd = judgedCell(tdd, figureText(tdd, 2, QStringLiteral(" %")),
                                         HarmonicLimits::tddLimit(basis.iscOverIl));
                }
                // The K-factor is computed for every shown current, judged or not, with one
                // decimal and no unit.
                row.kFactor.text = figureText(harmonicKFactor(spectrum, phase), 1, QString());
            }
            out << row;
        }
    }
    return out;
}

QStringList SpectrumFigures::verdictLines(const HarmonicSpectrum& spectrum,
                                          std::optional<HarmonicStandard> standard,
                                          const std::array<bool, 3>& phases,
                                          const CurrentBasis& basis) {
    // The missing standard is checked before the empty sweep, so with neither, only "No limits
    // chosen." is returned.
    if (!standard)
        return {QStringLiteral("No limits chosen.")};
    if (spectrum.received() == 0)
        return {QStringLiteral("Nothing swept yet.")};
    const QString name = HarmonicLimits::name(*standard);
    const bool ieee = *standard == HarmonicStandard::Ieee519;
    QStringList lines;
    for (const Exceedance& e : HarmonicLimits::exceedances(spectrum, *standard, phases, basis)) {
        const bool voltage = e.quantity == HarmonicQuantity::Voltage;
        // Order 0 is taken as the THD for a voltage and the TDD for a current; any other order
        // names that order.
        const QString what =
            e.order != 0 ? QStringLiteral("order %1").arg(e.order)
            : voltage
                ? QStringLiteral("THD to order %1").arg(HarmonicLimits::thdLastOrder(*standard))
                : QStringLiteral("TDD");
        // For example, phase 1's current at order 5 at 9 % against a 7 % limit reads "I2 order 5:
        // 9.00 % of IL over the <name> limit of 7.00 %".
        lines << QStringLiteral("%1 %2: %3%4 over the %5 limit of %6")
                     .arg(phaseName(e.quantity, e.phase), what, percentText(e.percent),
                          voltage ? QString() : QStringLiteral(" of IL"), name,
                          percentText(e.limit));
    }
    const bool currentsJudged = ieee && basis.valid();
    // The summary names currents only when they were actually judged.
    if (lines.isEmpty())
        lines << QStringLiteral("Every %1 within the %2 limits (%3).")
                     .arg(currentsJudged ? QStringLiteral("voltage and current order")
                                         : QStringLiteral("voltage order"),
                          name, indicative());
    else
        lines << QStringLiteral("(%1: the standard judges statistics over days and weeks)")
                     .arg(indicative());
    if (ieee && !basis.valid())
        lines << QStringLiteral("Currents not judged: enter Isc/IL and IL.");
    // Gaps are reported only up to the judged order, the same range the judged THD covers.
    const QList<int> gaps = spectrum.missing(2, judgedLastOrder(standard));
    if (!gaps.isEmpty())
        lines << QStringLiteral("Not judged, missing: %1.").arg(orderRanges(gaps));
    return lines;
}
