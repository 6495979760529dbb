/*
 * Builds a report from a record table already held in memory. Each record is turned into a
 * ReportRow and fed to a ReportBuilder, the same row form the file reader yields. headOf takes the
 * head's facts, feed reads and times every record, and report runs the builder to its result.
 * compute runs it with only a nominal voltage chosen and without plots, and keeps the figures.
 */
#include "ReportStatistics.h"

#include "CellValue.h"
#include "ListHeader.h"
#include "Quantities.h"
#include "ReportRowSource.h"

#include <cmath>
#include <limits>

std::optional<QDateTime> ReportFigures::timeOf(int index) const {
    // A time needs both the start and the interval; either one missing gives nothing.
    if (!start || !intervalSeconds)
        return std::nullopt;
    return ListHeader::timeOf(*start, *intervalSeconds, index);
}

ReportQuantity ReportStatistics::quantity(int wallIndex) {
    const Quantity& c = Quantities::all[std::size_t(wallIndex)];
    ReportQuantity q;
    q.name = QString::fromLatin1(c.label);
    q.unit = QString::fromLatin1(c.unit());
    // Powers in kilo-units to the watt.
    q.decimals = c.isPower() ? 3 : c.decimals();
    return q;
}

bool ReportStatistics::isPower(int wallIndex) {
    return Quantities::all[std::size_t(wallIndex)].isPower();
}

bool ReportStatistics::isThreePhase(const QString& wiring) {
    return wiring.startsWith(QLatin1String("3P"));
}

ReportHead ReportStatistics::headOf(const RecordTable& table, const Source& source) {
    const ListHeader header = ListHeader::of(table);
    ReportHead head;
    head.source = source.name;
    if (header.wiringKnown())
        head.wiringText = header.wiringText;
    if (header.start.isValid())
        head.start = header.start;
    head.intervalSeconds = header.intervalSeconds;
    // Rows count as timed when the table carries its own row times or the head gives an interval.
    head.rowsTimed = table.hasRowTimes() || header.intervalSeconds.has_value();
    return head;
}

void ReportStatistics::feed(const RecordTable& table, const Source& source,
                            ReportBuilder& builder) {
    struct Wanted {
        int page;
        int column;
        int wallIndex;
        double scale;
    };
    std::array<Wanted, Quantities::Count> wanted{};
    for (const Quantity& q : Quantities::all)
        wanted[std::size_t(q.index)] = {q.page, q.column, q.index,
                                        q.isPower() && !source.powersInKilo() ? 0.001 : 1.0};
    const ListHeader header = ListHeader::of(table);
    const qint64 startMs = header.start.isValid() ? header.start.toMSecsSinceEpoch() : 0;
    const double stepMs = header.intervalSeconds.value_or(1) * 1000.0;
    std::optional<qint64> lastMs;
    ReportRow row;
    for (int r = 0; r < table.recordCount(); ++r) {
        row = ReportRow();
        for (const Wanted& w : wanted) {
            const CellValue::Reading reading =
                CellValue::read(table.pages[w.page].utf8(RecordTable::cellIndex(r, w.column)));
            if (reading.isNumber())
                row.set(w.wallIndex, reading.value * w.scale);
            else if (reading.isOverload())
                row.setOverload(w.wallIndex);
            else
                row.setUnreadable(w.wallIndex);
        }
        std::optional<qint64> own;
        if (table.hasRowTimes())
            own = ReportRowSource::listTimeMs(table.rowTimes.utf8(qsizetype(r) * 2),
                                              table.rowTimes.utf8(qsizetype(r) * 2 + 1));
        if (!own)
            own = lastMs && table.hasRowTimes() ? *lastMs + qint64(std::llround(stepMs))
                                                : startMs + qint64(std::llround(stepMs * r));
        row.timeMs = *own;
        lastMs = own;
        builder.add(row);
    }
}

ReportResult ReportStatistics::report(const RecordTable& table, const Source& source,
                                      const ReportChoices& choices, bool plots) {
    // The head is built before any row is fed.
    ReportBuilder builder(headOf(table, source), choices, plots);
    feed(table, source, builder);
    return builder.finish();
}

ReportFigures ReportStatistics::compute(const RecordTable& table, const Source& source,
                                        std::optional<double> nominalVoltage) {
    ReportChoices choices;
    // Everything but the nominal voltage keeps ReportChoices' defaults.
    choices.nominalVoltage = nominalVoltage;
    return report(table, source, choices, false).figures;
}
