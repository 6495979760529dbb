#include "ReportStatistics.h"

#include "CellValue.h"
#include "FileGraph.h"
#include "ListHeader.h"
#include "WallIndex.h"

#include <cmath>
#include <limits>

namespace {
constexpr int VoltageIndex[ReportFigures::PhaseCount] = {0, 8, 16};
constexpr int TotalKwIndex = 25;
constexpr int TotalPfIndex = 28;
constexpr int FrequencyIndex = 29;
constexpr double VoltageBand = 0.10;
constexpr double FrequencyBand = 0.01;
constexpr double PfLimit = 0.9;

// The readable values of a column, in sample order.
std::vector<double> readable(const std::vector<double>& values) {
    std::vector<double> out;
    out.reserve(values.size());
    for (const double v : values)
        if (!std::isnan(v))
            out.push_back(v);
    return out;
}

// Phases a wiring measures: one for 1P2W, two for 1P3W, three otherwise. A table that does not
// name its wiring measures the phases whose voltage was ever read above 0.
std::array<bool, ReportFigures::PhaseCount>
measuredPhases(const QString& wiring, const std::array<std::vector<double>, 3>& volts) {
    if (wiring == QLatin1String("1P2W"))
        return {true, false, false};
    if (wiring == QLatin1String("1P3W"))
        return {true, true, false};
    if (!wiring.isEmpty())
        return {true, true, true};
    std::array<bool, ReportFigures::PhaseCount> measured{};
    for (int p = 0; p < ReportFigures::PhaseCount; ++p)
        for (const double v : volts[p])
            if (v > 0) {
                measured[p] = true;
                break;
            }
    return measured;
}
} // namespace

std::optional<QDateTime> ReportFigures::timeOf(int index) const {
    if (!start || !intervalSeconds)
        return std::nullopt;
    return ListHeader::timeOf(*start, *intervalSeconds, index);
}

ReportQuantity ReportStatistics::quantity(int wallIndex) {
    static const char* const units[8] = {"V", "A", "kW", "kvar", "kVA", "", "Hz", "deg"};
    static const char* const totalUnits[7] = {"A", "kW", "kvar", "kVA", "", "Hz", "deg"};
    const FileGraph::Cell cell = FileGraph::cellOf(wallIndex);
    ReportQuantity q;
    q.name = WallIndex::label(wallIndex);
    q.unit = QString::fromLatin1(cell.page == RecordTable::UT ? totalUnits[cell.column - 1]
                                                              : units[cell.column - 1]);
    q.decimals = WallIndex::isPowerFactor(wallIndex) || isPower(wallIndex) ? 3 : 1;
    return q;
}

bool ReportStatistics::isPower(int wallIndex) {
    const FileGraph::Cell cell = FileGraph::cellOf(wallIndex);
    const int first = cell.page == RecordTable::UT ? 2 : 3;
    return cell.column >= first && cell.column <= first + 2;
}

namespace {
// One cell into its column: the value in the report's units, or NaN and a count.
void take(QByteArrayView cell, double scale, ReportStatistics::Column& out, std::size_t r) {
    const CellValue::Reading reading = CellValue::read(cell);
    double v = std::numeric_limits<double>::quiet_NaN();
    if (reading.isNumber())
        v = reading.value * scale;
    else if (reading.isOverload())
        ++out.overloads;
    else
        ++out.unreadable;
    out.values[r] = v;
}

double scaleOf(int wallIndex, bool powersInKilo) {
    return ReportStatistics::isPower(wallIndex) && !powersInKilo ? 0.001 : 1.0;
}
} // namespace

ReportStatistics::Columns ReportStatistics::columns(const RecordTable& table, bool powersInKilo) {
    // A page's cells lie record after record: reading every quantity of a record before the next
    // record walks the table's memory once instead of once per quantity.
    struct Wanted {
        int column;
        int wallIndex;
        double scale;
    };
    std::array<std::vector<Wanted>, RecordTable::PageCount> byPage;
    for (int w = 0; w < ReportFigures::QuantityCount; ++w) {
        const FileGraph::Cell cell = FileGraph::cellOf(w);
        byPage[cell.page].push_back({cell.column, w, scaleOf(w, powersInKilo)});
    }
    const int n = table.recordCount();
    Columns out;
    for (Column& c : out)
        c.values.resize(std::size_t(n));
    for (int page = 0; page < RecordTable::PageCount; ++page) {
        const TextCells& cells = table.pages[page];
        for (int r = 0; r < n; ++r)
            for (const Wanted& w : byPage[page])
                take(cells.utf8(RecordTable::cellIndex(r, w.column)), w.scale,
                     out[std::size_t(w.wallIndex)], std::size_t(r));
    }
    return out;
}

bool ReportStatistics::isThreePhase(const QString& wiring) {
    return wiring.startsWith(QLatin1String("3P"));
}

ReportFigures ReportStatistics::compute(const RecordTable& table, const Source& source,
                                        double nominalVoltage) {
    return compute(table, columns(table, source.powersInKilo()), source, nominalVoltage);
}

ReportFigures ReportStatistics::compute(const RecordTable& table, const Columns& columns,
                                        const Source& source, double nominalVoltage) {
    ReportFigures f;
    f.source = source.name;
    const ListHeader header = ListHeader::of(table);
    if (header.wiringKnown())
        f.wiring = header.wiringText;
    if (header.start.isValid())
        f.start = header.start;
    f.intervalSeconds = header.intervalSeconds;
    f.samples = table.recordCount();
    if (f.intervalSeconds)
        f.durationSeconds = *f.intervalSeconds * f.samples;
    f.nominalVoltage = nominalVoltage;

    std::array<std::vector<double>, ReportFigures::PhaseCount> volts; // sample by sample
    std::vector<double> totalKw, totalPf, frequency;
    for (int w = 0; w < ReportFigures::QuantityCount; ++w) {
        const Column& c = columns[std::size_t(w)];
        ReportQuantity& q = f.quantities[std::size_t(w)];
        q = quantity(w);
        q.overloads = c.overloads;
        q.unreadable = c.unreadable;
        f.overloadCells += c.overloads;
        f.unreadableCells += c.unreadable;
        std::vector<double> values = readable(c.values);
        // The checks below want these in sample order; the summary reorders its copy.
        for (int p = 0; p < ReportFigures::PhaseCount; ++p)
            if (w == VoltageIndex[p])
                volts[std::size_t(p)] = c.values;
        if (w == TotalKwIndex)
            totalKw = c.values;
        else if (w == TotalPfIndex)
            totalPf = values;
        else if (w == FrequencyIndex)
            frequency = values;
        q.summary = Statistics::summarise(values);
    }

    // Voltage against the nominal.
    f.phaseMeasured = measuredPhases(f.wiring, volts);
    for (int p = 0; p < ReportFigures::PhaseCount; ++p) {
        if (!f.phaseMeasured[std::size_t(p)])
            continue;
        const std::vector<double> values = readable(volts[std::size_t(p)]);
        f.voltageSamples[std::size_t(p)] = values.size();
        f.voltageWithinPct[std::size_t(p)] = Statistics::sharePct(
            values, nominalVoltage * (1 - VoltageBand), nominalVoltage * (1 + VoltageBand));
    }

    // Unbalance: three-phase wirings, or a table without a wiring that measured three phases.
    f.threePhase = f.wiring.isEmpty() ? f.phaseMeasured == std::array<bool, 3>{true, true, true}
                                      : isThreePhase(f.wiring);
    f.unbalanceApplicable = f.threePhase;
    if (f.unbalanceApplicable) {
        std::vector<double> unbalance;
        unbalance.reserve(volts[0].size());
        for (std::size_t r = 0; r < volts[0].size(); ++r) {
            const auto u = Statistics::unbalancePct(volts[0][r], volts[1][r], volts[2][r]);
            if (u && !std::isnan(*u))
                unbalance.push_back(*u);
        }
        f.unbalanceSamples = unbalance.size();
        if (const auto s = Statistics::summarise(unbalance)) {
            f.unbalanceMaxPct = s->max;
            f.unbalanceP95Pct = s->p95;
        }
    }

    // Frequency against the nearer of 50 and 60 Hz.
    if (const auto& s = f.quantities[FrequencyIndex].summary) {
        f.frequencyMin = s->min;
        f.frequencyMax = s->max;
        f.frequencyNominal = std::abs(s->mean - 60) < std::abs(s->mean - 50) ? 60 : 50;
        f.frequencySamples = frequency.size();
        f.frequencyWithinPct =
            Statistics::sharePct(frequency, f.frequencyNominal * (1 - FrequencyBand),
                                 f.frequencyNominal * (1 + FrequencyBand));
    }

    // Peak demand and energy.
    std::vector<double> kw;
    kw.reserve(totalKw.size());
    for (std::size_t r = 0; r < totalKw.size(); ++r) {
        const double v = totalKw[r];
        if (std::isnan(v))
            continue;
        kw.push_back(v);
        if (!f.peakKw || v > *f.peakKw) {
            f.peakKw = v;
            f.peakSample = int(r);
        }
    }
    if (f.peakSample)
        f.peakTime = f.timeOf(*f.peakSample);
    f.energySamples = kw.size();
    if (f.intervalSeconds && !kw.empty())
        f.energyKwh = Statistics::energyKwh(kw, *f.intervalSeconds);

    // Power factor.
    if (const auto& s = f.quantities[TotalPfIndex].summary) {
        f.pfMean = s->mean;
        f.pfSamples = totalPf.size();
        std::vector<double> size;
        size.reserve(totalPf.size());
        for (const double v : totalPf)
            size.push_back(std::abs(v));
        f.pfBelow09Pct = Statistics::shareBelowPct(size, PfLimit);
    }
    return f;
}
