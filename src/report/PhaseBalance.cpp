/*
 * Accumulates voltage and current unbalance over the rows in which all three phases are counted.
 * Each Running keeps a sample count, a sum and a maximum, and with `keepValues` every value for a
 * 95th percentile. add takes rows only when the wiring gives a voltage method. finish replaces the
 * method text with the reason for any figures no row made applicable, then derives the mean and
 * the percentile.
 */
#include "PhaseBalance.h"

#include "Statistics.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
void finishFigures(UnbalanceFigures& f, double sum, std::deque<double>& values, bool keep) {
    // Without samples the mean and percentile stay empty.
    if (f.samples == 0)
        return;
    f.meanPct = sum / double(f.samples);
    if (keep) {
        std::vector<double> all(values.begin(), values.end());
        // Swapping with an empty deque releases the kept values once they are copied for the
        // percentile.
        std::deque<double>().swap(values);
        f.p95Pct = Statistics::percentile(all, 95);
    }
}
} // namespace

void PhaseBalance::Running::take(double pct, bool keep) {
    ++figures.samples;
    sum += pct;
    // value_or(pct) lets the first sample set the maximum.
    figures.maxPct = std::max(figures.maxPct.value_or(pct), pct);
    if (keep)
        values.push_back(pct);
}

PhaseBalance::PhaseBalance(std::optional<Unbalance::Method> voltageMethod, QString reason,
                           bool keepValues)
    : voltageMethod_(voltageMethod), reason_(std::move(reason)), keep_(keepValues) {
    voltage_.figures.method = voltageMethod ? Unbalance::describe(*voltageMethod) : reason_;
    current_.figures.method = voltageMethod
                                  ? QStringLiteral("the largest deviation of a phase current "
                                                   "from the mean of the three, over that mean")
                                  : reason_;
}

void PhaseBalance::add(const RowView& row) {
    const bool three =
        std::all_of(row.counted.begin(), row.counted.end(), [](bool c) { return c; });
    if (!voltageMethod_ || !three)
        return;
    // A three-phase row makes both figures applicable even when none of its values can be read, so
    // a figure can apply with zero samples.
    voltage_.figures.applicable = current_.figures.applicable = true;
    voltage_.figures.leftOut.addAny(row.row, ReportRow::Voltage, row.counted);
    current_.figures.leftOut.addAny(row.row, ReportRow::Current, row.counted);
    if (row.voltageUnbalancePct)
        voltage_.take(*row.voltageUnbalancePct, keep_);
    const auto& c = ReportRow::Current;
    // A row whose currents give no deviation adds no current sample, while its voltage sample
    // still counts.
    if (const auto u = Unbalance::deviationFromMeanPct(row.row.value(c[0]), row.row.value(c[1]),
                                                       row.row.value(c[2])))
        current_.take(*u, keep_);
}

BalanceResult PhaseBalance::finish() {
    for (Running* r : {&voltage_, &current_})
        if (!r->figures.applicable)
            r->figures.method = reason_;
    finishFigures(voltage_.figures, voltage_.sum, voltage_.values, keep_);
    finishFigures(current_.figures, current_.sum, current_.values, keep_);
    return {voltage_.figures, current_.figures};
}
