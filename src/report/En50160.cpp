/*
 * Assesses a recording against the EN 50160 limits for supply voltage, frequency and voltage
 * unbalance. add() takes rows one by one and gathers per-phase voltage sums and unbalance squares
 * into 10-minute intervals on the local clock. It also gathers frequency sums into fixed windows
 * on UTC. An interval or a window is closed when a row falls into a different one. finish() closes
 * what is still open and counts how many interval means and window means lie in each band. It then
 * builds one criterion per limit, each passing when the share within reaches its required
 * percentage. Rows with the supply absent still extend the period and count toward left-out cells,
 * but add no value.
 */
#include "En50160.h"

#include "LocalClock.h"
#include "ReportText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// A period shorter than this is reported as indicative.
constexpr double WeekMs = 7.0 * LocalClock::DayMs;
const QString PlusMinus = QStringLiteral("\u00b1");

// The bounds count as within even where a mean carries a rounding error (2070 / 10).
bool within(double v, double low, double high) {
    // The slack scales with the bounds: for 207 to 253 V it is 2.53e-7 V.
    const double slack = 1e-9 * std::max(std::abs(low), std::abs(high));
    return v >= low - slack && v <= high + slack;
}

// At least `requiredPct` of `values` within, decided on the counts: no rounding of a share.
bool kept(std::size_t inside, std::size_t values, double requiredPct) {
    // The required percentage becomes tenths of a percent: 99.5 gives 995, and 995 within of 1000
    // passes since 995000 >= 995000; zero values never pass.
    const auto permille = (unsigned long long)std::llround(requiredPct * 10);
    return values > 0 && (unsigned long long)inside * 1000ULL >= permille * values;
}

std::optional<double> share(std::size_t inside, std::size_t values) {
    if (values == 0)
        return std::nullopt;
    // No share at all, rather than 0 %, when nothing was counted.
    return double(inside) * 100.0 / double(values);
}

// Fills in the counts, the share and pass from the required percentage already set on the
// criterion.
void judge(En50160Criterion& c, std::size_t inside, std::size_t values) {
    c.within = inside;
    c.values = values;
    c.sharePct = share(inside, values);
    c.pass = kept(inside, values, c.requiredPct);
}

QString band(double nominal, const QString& unit, int decimals, double low, double high,
             const QString& tolerance) {
    // The nominal shows with up to 6 significant digits, followed by the unit, the tolerance and
    // then the low and high bounds formatted by ReportText::number.
    return QStringLiteral("%1 %2 %3: %4 to %5 %2")
        .arg(QString::number(nominal, 'g', 6), unit, tolerance, ReportText::number(low, decimals),
             ReportText::number(high, decimals));
}

En50160Criterion criterion(En50160Criterion::Id id, const char* key, const QString& title,
                           double requiredPct) {
    En50160Criterion c;
    c.id = id;
    c.key = QString::fromLatin1(key);
    c.criterion = title;
    c.requiredPct = requiredPct;
    return c;
}

QString interval(qint64 ms) {
    return ReportText::duration(double(ms) / 1000);
}
} // namespace

// A criterion marked not applicable is passed over; every other one must be assessable and pass,
// and a result that is not assessable or has no criteria never passes.
bool En50160Result::pass() const {
    return assessable && !criteria.empty() &&
           std::all_of(criteria.begin(), criteria.end(), [](const En50160Criterion& c) {
               return !c.applicable || (c.assessable && c.pass);
           });
}

En50160Assessment::En50160Assessment(double nominalVoltage, std::optional<double> nominalFrequency,
                                     std::optional<Unbalance::Method> unbalance,
                                     bool unbalanceApplies, QString noUnbalanceReason)
    : nominalVoltage_(nominalVoltage), unbalance_(unbalance), unbalanceApplies_(unbalanceApplies),
      noUnbalanceReason_(std::move(noUnbalanceReason)) {
    // Without a set nominal frequency, window means are counted against both 50 and 60 Hz, and
    // finish() picks the one asked for.
    if (nominalFrequency)
        frequency_.push_back({*nominalFrequency});
    else
        frequency_ = {{50}, {60}};
}

void En50160Assessment::closeInterval() {
    if (!open_)
        return;
    Interval& i = *open_;
    // A phase with no readable value in the interval keeps its mean unset, so finish() does not
    // count it.
    for (std::size_t p = 0; p < i.sums.size(); ++p)
        if (i.counts[p] > 0)
            i.value.volts[p] = i.sums[p] / double(i.counts[p]);
    // The interval's unbalance is the root mean square of its rows' values: 1 % and 3 % give
    // sqrt((1 + 9) / 2) ≈ 2.24 %.
    if (i.unbalanceCount > 0)
        i.value.unbalancePct = std::sqrt(i.unbalanceSquares / double(i.unbalanceCount));
    intervals_.push_back(i.value);
    open_.reset();
}

void En50160Assessment::closeWindow() {
    if (!windowIndex_)
        return;
    if (windowCount_ > 0) {
        const double mean = windowSum_ / double(windowCount_);
        ++windows_;
        // Each window mean is checked against every candidate nominal: at 50 Hz, 49.5 to 50.5 Hz
        // counts as normal and 47 to 52 Hz as extreme.
        for (FrequencyCount& f : frequency_) {
            if (within(mean, f.nominal * 99 / 100, f.nominal * 101 / 100))
                ++f.normal;
            if (within(mean, f.nominal * 94 / 100, f.nominal * 104 / 100))
                ++f.extreme;
        }
    }
    windowIndex_.reset();
    windowSum_ = 0;
    windowCount_ = 0;
}

void En50160Assessment::add(const RowView& row) {
    const qint64 utc = row.row.timeMs;
    // The earliest time seen, not merely the first row's, along with that row's local offset,
    // which finish() uses to count the intervals.
    if (!earliestMs_ || utc < *earliestMs_) {
        earliestMs_ = utc;
        earliestOffsetMs_ = row.localMs - utc;
    }
    latestMs_ = std::max(latestMs_.value_or(utc), utc);
    // A phase counts as measured once any row counted it.
    for (std::size_t p = 0; p < everCounted_.size(); ++p)
        everCounted_[p] = everCounted_[p] || row.counted[p];

    // Intervals are cut on the local clock; the start is mapped back to UTC with this row's
    // offset, so local 10:23 opens the 10:20 interval.
    const qint64 index = LocalClock::floorDiv(row.localMs, IntervalMs);
    if (!open_ || open_->index != index) {
        closeInterval();
        open_.emplace();
        open_->index = index;
        open_->value.startMs = index * IntervalMs - (row.localMs - utc);
    }
    Interval& i = *open_;
    ++i.value.rows;

    // Left-out cells are tallied before the supply-absent return, so they cover every row.
    voltageLeftOut_.addAny(row.row, ReportRow::Voltage, row.counted);
    if (unbalance_)
        unbalanceLeftOut_.addAny(row.row, ReportRow::Voltage, row.counted);
    frequencyLeftOut_.add(row.row, ReportRow::Frequency);
    // With the supply absent, the row adds to the interval's row count but to no voltage,
    // unbalance or frequency sum.
    if (row.supplyAbsent)
        return;

    for (std::size_t p = 0; p < i.sums.size(); ++p)
        if (row.counted[p] && !std::isnan(row.volts[p])) {
            i.sums[p] += row.volts[p];
            ++i.counts[p];
        }
    if (unbalance_ && row.voltageUnbalancePct) {
        i.unbalanceSquares += *row.voltageUnbalancePct * *row.voltageUnbalancePct;
        ++i.unbalanceCount;
    }

    const double hz = row.row.value(ReportRow::Frequency);
    if (std::isnan(hz))
        return;
    // Frequency windows are cut on UTC; a row in a different window closes the current one first.
    const qint64 window = LocalClock::floorDiv(utc, FrequencyWindowMs);
    if (windowIndex_ != window) {
        closeWindow();
        windowIndex_ = window;
    }
    windowSum_ += hz;
    ++windowCount_;
}

En50160Result En50160Assessment::finish(double nominalFrequency, qint64 intervalMs) {
    closeInterval();
    closeWindow();

    En50160Result r;
    r.nominalVoltage = nominalVoltage_;
    r.nominalFrequency = nominalFrequency;
    r.tenMinute = intervals_;
    r.intervalsWithData = intervals_.size();
    if (earliestMs_) {
        r.periodStartMs = *earliestMs_;
        r.periodEndMs = *latestMs_ + std::max<qint64>(intervalMs, 0);
        // Counted on the first row's clock, so a change to or from summer time neither adds
        // nor drops an hour of intervals.
        const qint64 first = LocalClock::floorDiv(*earliestMs_ + *earliestOffsetMs_, IntervalMs);
        const qint64 last = LocalClock::floorDiv(*latestMs_ + *earliestOffsetMs_, IntervalMs);
        // Example: rows from 10:00 to 10:59 local give 6 intervals, 10:00 through 10:50, whether
        // or not each holds data.
        r.intervals = std::size_t(last - first + 1);
        // intervalsWithData can exceed intervals when a local clock change makes an index come
        // back; min keeps the share at 100 % at most.
        r.dataSharePct = std::min(100.0, share(r.intervalsWithData, r.intervals).value_or(0));
    }
    // With no rows both ends stay 0, so the result is also marked indicative.
    r.indicative = double(r.periodEndMs - r.periodStartMs) < WeekMs;
    r.unbalanceMethod = unbalance_ ? Unbalance::describe(*unbalance_) : noUnbalanceReason_;

    if (!earliestMs_) {
        r.reason = QStringLiteral("The recording holds no row.");
        return r;
    }
    // With a longer recording interval no interval could hold a real 10-minute mean, so no
    // criterion is built.
    if (intervalMs > IntervalMs) {
        r.reason = QStringLiteral("The recording interval (%1) is longer than the 10-minute "
                                  "intervals the assessment averages over.")
                       .arg(interval(intervalMs));
        return r;
    }
    std::array<std::size_t, ReportRow::PhaseCount> means{}, normal{}, wide{};
    const double un = nominalVoltage_;
    for (const TenMinuteValue& t : intervals_)
        for (std::size_t p = 0; p < t.volts.size(); ++p) {
            if (!t.volts[p])
                continue;
            ++means[p];
            // Example at 230 V: the normal band is 207 to 253 V and the wide band 195.5 to 253 V.
            normal[p] += within(*t.volts[p], un * 90 / 100, un * 110 / 100) ? 1 : 0;
            wide[p] += within(*t.volts[p], un * 85 / 100, un * 110 / 100) ? 1 : 0;
        }
    if (std::all_of(means.begin(), means.end(), [](std::size_t n) { return n == 0; })) {
        r.reason = QStringLiteral("No 10-minute interval holds a readable voltage of a measured "
                                  "phase with the supply on.");
        return r;
    }
    r.assessable = true;

    // Voltage: judged phase by phase; the line shows the phase that kept the limit worst.
    auto voltage = [&](En50160Criterion c, const std::array<std::size_t, 3>& inside, double low,
                       const QString& tolerance) {
        c.low = low;
        c.high = un * 110 / 100;
        c.limit = band(un, QStringLiteral("V"), 1, c.low, c.high, tolerance);
        c.leftOut = voltageLeftOut_;
        // pass becomes the AND over every phase ever counted, while the shown counts and share
        // come from the worst such phase.
        std::optional<std::size_t> worst;
        c.pass = true;
        for (std::size_t p = 0; p < means.size(); ++p) {
            if (!everCounted_[p])
                continue;
            c.phaseSharePct[p] = share(inside[p], means[p]);
            // A phase without a single mean cannot be said to keep the limit.
            c.pass = c.pass && kept(inside[p], means[p], c.requiredPct);
            // The worst is found by cross-multiplying counts instead of comparing shares. A phase
            // with no mean becomes the worst and stays it. On a tie the earlier phase stays: 90 of
            // 100 against 18 of 20 gives 1800 against 1800.
            if (!worst)
                worst = p;
            else if (means[*worst] > 0 &&
                     (means[p] == 0 || inside[p] * means[*worst] < inside[*worst] * means[p]))
                worst = p;
        }
        // No phase was ever counted, so the criterion fails with no values.
        if (!worst) {
            c.pass = false;
            return c;
        }
        // judge() would set pass from the worst phase alone; the result over all phases is put
        // back after it.
        const bool pass = c.pass;
        judge(c, inside[*worst], means[*worst]);
        c.pass = pass;
        return c;
    };
    r.criteria.push_back(voltage(criterion(En50160Criterion::Id::Voltage95, "voltage_95",
                                           QStringLiteral("Supply voltage (10-min means)"), 95),
                                 normal, un * 90 / 100, PlusMinus + QStringLiteral("10 %")));
    r.criteria.push_back(
        voltage(criterion(En50160Criterion::Id::VoltageAll, "voltage_all",
                          QStringLiteral("Supply voltage (10-min means), all"), 100),
                wide, un * 85 / 100, QStringLiteral("+10 % / -15 %")));

    // Frequency, against the nominal chosen (or set).
    const FrequencyCount* f = &frequency_.front();
    // The front candidate is 50 Hz when no nominal was set; a candidate equal to the requested
    // nominal replaces it.
    for (const FrequencyCount& candidate : frequency_)
        if (candidate.nominal == nominalFrequency)
            f = &candidate;
    const double fn = f->nominal;
    r.nominalFrequency = fn;
    // Readings sparser than the window mean each window holds a single reading, and the text says
    // so.
    r.frequencySamples =
        intervalMs > FrequencyWindowMs
            ? QStringLiteral("the single readings, one every %1: coarser than the 10-s means "
                             "EN 50160 names")
                  .arg(interval(intervalMs))
            : QStringLiteral("10-s means of the readings");
    auto frequency = [&](En50160Criterion c, std::size_t inside, double low, double high,
                         const QString& tolerance) {
        c.low = low;
        c.high = high;
        c.limit = band(fn, QStringLiteral("Hz"), 2, low, high, tolerance);
        c.leftOut = frequencyLeftOut_;
        // Without a single window the frequency criteria are marked not assessable, so pass()
        // fails.
        if (windows_ == 0) {
            c.assessable = false;
            c.reason = QStringLiteral("No readable frequency with the supply on.");
            return c;
        }
        judge(c, inside, windows_);
        return c;
    };
    r.criteria.push_back(frequency(criterion(En50160Criterion::Id::Frequency995, "frequency_99_5",
                                             QStringLiteral("Frequency"), 99.5),
                                   f->normal, fn * 99 / 100, fn * 101 / 100,
                                   PlusMinus + QStringLiteral("1 %")));
    r.criteria.push_back(frequency(criterion(En50160Criterion::Id::FrequencyAll, "frequency_all",
                                             QStringLiteral("Frequency, all"), 100),
                                   f->extreme, fn * 94 / 100, fn * 104 / 100,
                                   QStringLiteral("+4 % / -6 %")));

    // Unbalance.
    En50160Criterion u = criterion(En50160Criterion::Id::Unbalance95, "unbalance_95",
                                   QStringLiteral("Voltage unbalance (10-min values)"), 95);
    u.low = 0;
    u.high = 2;
    u.limit = QStringLiteral("at most 2 %");
    u.leftOut = unbalanceLeftOut_;
    std::size_t values = 0, inside = 0;
    for (const TenMinuteValue& t : intervals_)
        if (t.unbalancePct) {
            ++values;
            inside += within(*t.unbalancePct, 0, 2) ? 1 : 0;
        }
    // Unbalance is judged only when every phase was counted at some point.
    const bool threePhases =
        std::all_of(everCounted_.begin(), everCounted_.end(), [](bool c) { return c; });
    // Applies but has no method: not assessable, so pass() fails. Does not apply, or not all
    // phases were measured: not applicable, so pass() ignores it. No interval with a value: not
    // assessable.
    if (unbalanceApplies_ && !unbalance_) {
        u.assessable = false;
        u.reason = noUnbalanceReason_;
    } else if (!unbalanceApplies_ || !threePhases) {
        u.applicable = u.assessable = false;
        u.reason = noUnbalanceReason_;
    } else if (values == 0) {
        u.assessable = false;
        u.reason = QStringLiteral("No 10-minute interval holds a row with all three voltages "
                                  "readable.");
    } else {
        judge(u, inside, values);
    }
    r.criteria.push_back(u);
    return r;
}
