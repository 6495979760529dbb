/*
 * Builds the whole report from a stream of rows. Each row goes first to the PowerQualityEngine and
 * then into the Tally, which keeps today's statistics as running counts: voltage within 10 % of
 * the engine's nominal, frequency within 1 % of both 50 and 60 Hz, the peak kW with its row, and
 * power factors below 0.9. When plots are asked for, the Tally also feeds eight TrendReducers.
 * finish() closes the engine first and reads its result: the nominal frequency chooses which
 * frequency count is reported, the counted phases choose which voltages and trends appear, and the
 * demand result supplies the energy. The time steps between rows decide where plotted lines break.
 */
#include "ReportBuilder.h"

#include "ReportStatistics.h"
#include "WiringPhases.h"

#include <cmath>
#include <limits>

namespace {
constexpr double VoltageBand = 0.10;
constexpr double FrequencyBand = 0.01;
constexpr double PfLimit = 0.9;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Only a positive head interval is passed on, rounded to whole milliseconds (0.5 s gives 500 ms);
// otherwise intervalMs stays as ReportSetup has it. The nominal frequency and the percentiles are
// not set here.
ReportSetup setupOf(const ReportHead& head, const ReportChoices& choices) {
    ReportSetup s;
    s.wiring = WiringPhases::parse(head.wiringText);
    s.nominalVoltage = choices.nominalVoltage;
    s.demandBlockMinutes = choices.demandBlockMinutes;
    s.targetPf = choices.targetPf;
    if (head.intervalSeconds && *head.intervalSeconds > 0)
        s.intervalMs = qint64(std::llround(*head.intervalSeconds * 1000));
    return s;
}

// One trend, kept in stretches of `stride` rows: the lowest and the highest reading of each, so
// the plot of a million rows shows the same peaks as the rows themselves in a few thousand points.
// When there are too many stretches, neighbours are merged and the stride doubles.
class TrendReducer {
public:
    void add(double seconds, double value, bool breakBefore) {
        // A break before this row, or a NaN reading, closes the open stretch and marks a break
        // after the last finished one, so the line never bridges the missing cell.
        if (breakBefore)
            breakHere();
        if (std::isnan(value)) {
            breakHere();
            return;
        }
        Stretch& s = open_;
        // The first row of a stretch sets both extremes; on a tie, the earlier time is kept.
        if (s.rows == 0 || value < s.low)
            s.low = value, s.lowAt = seconds;
        if (s.rows == 0 || value > s.high)
            s.high = value, s.highAt = seconds;
        // A stretch closes after stride_ rows. Each merge doubles the stride, so stretches cover
        // 1, then 2, then 4 rows and so on.
        if (++s.rows >= stride_)
            close();
    }

    // Each stretch gives the extreme reached first, then the other one, keeping time order. A
    // stretch whose two extremes share one time (a single row) gives one point. A stretch ending
    // in a break adds a NaN point at its later time, which is what breaks the plotted line.
    ReportTrend finish(const QString& name) {
        close();
        ReportTrend t{name, {}, {}};
        for (const Stretch& s : done_) {
            const bool lowFirst = s.lowAt <= s.highAt;
            t.seconds.push_back(lowFirst ? s.lowAt : s.highAt);
            t.values.push_back(lowFirst ? s.low : s.high);
            if (s.lowAt != s.highAt) {
                t.seconds.push_back(lowFirst ? s.highAt : s.lowAt);
                t.values.push_back(lowFirst ? s.high : s.low);
            }
            if (s.breakAfter) {
                t.seconds.push_back(std::max(s.lowAt, s.highAt));
                t.values.push_back(NaN);
            }
        }
        return t;
    }

private:
    struct Stretch {
        int rows = 0;
        double low = 0, lowAt = 0, high = 0, highAt = 0;
        bool breakAfter = false;
    };
    void breakHere() {
        close();
        // With no stretch closed yet there is nothing to mark, so a leading NaN adds no point.
        if (!done_.empty())
            done_.back().breakAfter = true;
    }
    void close() {
        if (open_.rows == 0)
            return;
        done_.push_back(open_);
        open_ = Stretch();
        // At 2 × PlotPoints (4000) stretches, pairs are merged down to about half, which keeps
        // done_ below 4000 entries.
        if (done_.size() >= 2 * std::size_t(ReportBuilder::PlotPoints))
            merge();
    }
    void merge() {
        // A break stays where it was: a stretch that ends in one is not merged with the next.
        std::vector<Stretch> merged;
        merged.reserve(done_.size() / 2 + 1);
        // Stretch k absorbs stretch k+1 unless k ends in a break, and the merged stretch inherits
        // the break flag of k+1. Stretches A, B(break), C, D become A+B(break) and C+D.
        for (std::size_t k = 0; k < done_.size(); ++k) {
            Stretch s = done_[k];
            if (!s.breakAfter && k + 1 < done_.size()) {
                const Stretch& t = done_[++k];
                if (t.low < s.low)
                    s.low = t.low, s.lowAt = t.lowAt;
                if (t.high > s.high)
                    s.high = t.high, s.highAt = t.highAt;
                s.rows += t.rows;
                s.breakAfter = t.breakAfter;
            }
            merged.push_back(s);
        }
        done_ = std::move(merged);
        // The stride doubles even when breaks left some stretches unmerged.
        stride_ *= 2;
    }

    int stride_ = 1;
    Stretch open_;
    std::vector<Stretch> done_;
};

const int PlotVoltage[3] = {ReportRow::Voltage[0], ReportRow::Voltage[1], ReportRow::Voltage[2]};
const int PlotCurrent[3] = {ReportRow::Current[0], ReportRow::Current[1], ReportRow::Current[2]};
} // namespace

// Today's statistics as running counts, and the plots.
struct ReportBuilder::Tally {
    int rows = 0;
    std::array<std::size_t, 3> voltageWithin{}, voltageReadable{};
    std::size_t frequencyReadable = 0, within50 = 0, within60 = 0;
    std::optional<double> peakKw;
    // This is a zero-based row index, because rows is incremented only at the end of add().
    int peakRow = 0;
    qint64 peakMs = 0;
    std::size_t pfBelow = 0;
    // shortestStepMs holds the shortest forward step seen so far. It sets the threshold for
    // breaking plotted lines.
    std::optional<qint64> firstMs, lastMs, shortestStepMs;

    bool plots = false;
    // Indexes 0 to 2 hold V1 to V3 and 3 to 5 hold I1 to I3, matching the loops in add() and
    // finish().
    std::array<TrendReducer, 8> trends; // V1..V3, I1..I3, TKW, PF
};

// head_ is declared before engine_, so it has already been moved into place when setupOf reads it
// here.
ReportBuilder::ReportBuilder(ReportHead head, const ReportChoices& choices, bool plots)
    : head_(std::move(head)), choices_(choices), engine_(setupOf(head_, choices)),
      tally_(std::make_unique<Tally>()) {
    tally_->plots = plots;
}

ReportBuilder::~ReportBuilder() = default;

void ReportBuilder::add(const ReportRow& row) {
    Tally& t = *tally_;
    engine_.add(row);
    const double nominal = engine_.nominalVoltage();
    // All three voltages are tallied whatever the wiring; finish() reports only those of counted
    // phases.
    for (std::size_t p = 0; p < 3; ++p) {
        const double v = row.value(ReportRow::Voltage[p]);
        if (std::isnan(v))
            continue;
        ++t.voltageReadable[p];
        // The bounds count as within even where they carry a rounding error (230 V * 0.9).
        const double low = nominal * (1 - VoltageBand), high = nominal * (1 + VoltageBand);
        // At a 230 V nominal the band is 207 V to 253 V, and each bound is widened by 230e-9 V.
        t.voltageWithin[p] += v >= low - 1e-9 * nominal && v <= high + 1e-9 * nominal;
    }
    const double hz = row.value(ReportRow::Frequency);
    if (!std::isnan(hz)) {
        ++t.frequencyReadable;
        // Both 50 Hz and 60 Hz are counted, because which one applies is known only at finish.
        t.within50 +=
            hz >= 50 * (1 - FrequencyBand) - 1e-9 && hz <= 50 * (1 + FrequencyBand) + 1e-9;
        t.within60 +=
            hz >= 60 * (1 - FrequencyBand) - 1e-9 && hz <= 60 * (1 + FrequencyBand) + 1e-9;
    }
    const double kw = row.value(ReportRow::TotalKw);
    // Only a strictly larger kW replaces the peak, so among equal peaks the first row is kept.
    if (!std::isnan(kw) && (!t.peakKw || kw > *t.peakKw)) {
        t.peakKw = kw;
        t.peakRow = t.rows;
        t.peakMs = row.timeMs;
    }
    const double pf = row.value(ReportRow::TotalPf);
    if (!std::isnan(pf))
        t.pfBelow += std::abs(pf) < PfLimit;

    bool breakBefore = false;
    if (t.lastMs) {
        const qint64 step = row.timeMs - *t.lastMs;
        // Only a forward step can set the shortest step. A zero or backward step is itself a
        // break.
        if (step > 0 && (!t.shortestStepMs || step < *t.shortestStepMs))
            t.shortestStepMs = step;
        // A step much longer than the usual one, or back in time, is a gap the line must not
        // bridge.
        breakBefore = step <= 0 || (t.shortestStepMs && step > 2 * *t.shortestStepMs + 2000);
    }
    if (!t.firstMs)
        t.firstMs = row.timeMs;
    t.lastMs = row.timeMs;
    if (t.plots) {
        const double seconds = double(row.timeMs) / 1000.0;
        for (int p = 0; p < 3; ++p) {
            t.trends[std::size_t(p)].add(seconds, row.value(PlotVoltage[p]), breakBefore);
            t.trends[std::size_t(3 + p)].add(seconds, row.value(PlotCurrent[p]), breakBefore);
        }
        t.trends[6].add(seconds, kw, breakBefore);
        t.trends[7].add(seconds, pf, breakBefore);
    }
    ++t.rows;
}

ReportResult ReportBuilder::finish() {
    Tally& t = *tally_;
    ReportResult out;
    // The engine is finished first, because everything below reads its result.
    out.quality = engine_.finish();
    out.site = choices_.site;
    out.timed = head_.rowsTimed;
    const PowerQualityResult& q = out.quality;
    ReportFigures& f = out.figures;

    f.source = head_.source;
    if (q.wiring)
        f.wiring = WiringPhases::name(*q.wiring);
    f.start = head_.start;
    f.intervalSeconds = head_.intervalSeconds;
    // The engine's interval, given or taken as the shortest step, is used only for timed rows when
    // the head gave none.
    if (!f.intervalSeconds && head_.rowsTimed && q.intervalMs > 0)
        f.intervalSeconds = double(q.intervalMs) / 1000.0;
    f.samples = t.rows;
    // From the rows' own times: the first row to the end of the last row's interval.
    if (head_.rowsTimed && t.firstMs && f.intervalSeconds)
        f.durationSeconds = double(*t.lastMs - *t.firstMs) / 1000.0 + *f.intervalSeconds;
    f.nominalVoltage = q.nominalVoltage;

    for (int w = 0; w < ReportFigures::QuantityCount; ++w) {
        ReportQuantity& rq = f.quantities[std::size_t(w)];
        const QuantityFigures& qf = q.quantities[std::size_t(w)];
        rq = ReportStatistics::quantity(w);
        rq.overloads = qf.overloads;
        rq.unreadable = qf.unreadable;
        rq.summary = qf.summary;
        f.overloadCells += qf.overloads;
        f.unreadableCells += qf.unreadable;
    }

    f.phaseMeasured = q.phases;
    for (std::size_t p = 0; p < 3; ++p) {
        // Phases that do not count keep their default sample count and share.
        if (!f.phaseMeasured[p])
            continue;
        f.voltageSamples[p] = t.voltageReadable[p];
        if (t.voltageReadable[p] > 0)
            f.voltageWithinPct[p] =
                100.0 * double(t.voltageWithin[p]) / double(t.voltageReadable[p]);
    }

    // With no wiring name, the report is three-phase only when all three phases count.
    f.threePhase = f.wiring.isEmpty() ? f.phaseMeasured == std::array<bool, 3>{true, true, true}
                                      : ReportStatistics::isThreePhase(f.wiring);
    const UnbalanceFigures& vu = q.balance.voltage;
    // Three voltages measured and a way to an unbalance from them (3P3W2M reads two).
    f.unbalanceApplicable = vu.applicable;
    f.unbalanceSamples = vu.samples;
    f.unbalanceMaxPct = vu.maxPct;
    f.unbalanceP95Pct = vu.p95Pct;

    if (const auto& s = f.quantities[std::size_t(ReportRow::Frequency)].summary) {
        f.frequencyMin = s->min;
        f.frequencyMax = s->max;
        f.frequencyNominal = q.nominalFrequency;
        f.frequencySamples = t.frequencyReadable;
        // A nominal of exactly 60 Hz picks the 60 Hz count, and any other value the 50 Hz count.
        // frequencyReadable is nonzero here, because a frequency summary exists only when some
        // frequency was read.
        f.frequencyWithinPct = 100.0 * double(q.nominalFrequency == 60 ? t.within60 : t.within50) /
                               double(t.frequencyReadable);
    }

    f.peakKw = t.peakKw;
    if (t.peakKw) {
        f.peakSample = t.peakRow;
        // A time for the peak is given only for timed rows whose head gave a start.
        if (head_.rowsTimed && f.start)
            f.peakTime = QDateTime::fromMSecsSinceEpoch(t.peakMs);
    }
    f.energySamples = f.quantities[std::size_t(ReportRow::TotalKw)].summary
                          ? f.quantities[std::size_t(ReportRow::TotalKw)].summary->count
                          : 0;
    // Energy is given only with timed rows, a known interval and at least one kW reading.
    if (head_.rowsTimed && f.intervalSeconds && f.energySamples > 0)
        f.energyKwh = q.demand.kwh;

    if (const auto& s = f.quantities[std::size_t(ReportRow::TotalPf)].summary) {
        f.pfMean = s->mean;
        f.pfSamples = s->count;
        // Both counts cover the same non-NaN TotalPf readings, and s->count is positive whenever a
        // summary exists.
        f.pfBelow09Pct = 100.0 * double(t.pfBelow) / double(s->count);
    }

    if (t.plots) {
        ReportPlot volts{QStringLiteral("Voltage (V)"), {}};
        ReportPlot amps{QStringLiteral("Current (A)"), {}};
        for (std::size_t p = 0; p < 3; ++p) {
            // Only counted phases get voltage and current trends. The TKW and PF plots are always
            // added.
            if (!f.phaseMeasured[p])
                continue;
            volts.trends.push_back(
                t.trends[p].finish(ReportStatistics::quantity(PlotVoltage[p]).name));
            amps.trends.push_back(
                t.trends[3 + p].finish(ReportStatistics::quantity(PlotCurrent[p]).name));
        }
        out.plots.push_back(std::move(volts));
        out.plots.push_back(std::move(amps));
        out.plots.push_back({QStringLiteral("Total active power TKW (kW)"),
                             {t.trends[6].finish(QStringLiteral("TKW"))}});
        out.plots.push_back(
            {QStringLiteral("Total power factor PF"), {t.trends[7].finish(QStringLiteral("PF"))}});
    }
    return out;
}
