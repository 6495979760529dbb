#pragma once

#include "RecordTable.h"
#include "ReportBuilder.h"
#include "ReportFigures.h"

#include <QString>
#include <optional>

// Turns a record table into the figures of the power quality report. Every cell is read by the
// program's one cell-value rule (CellValue); overloads and unreadable cells are counted and left
// out. The table's rows go through the same ReportBuilder as a file's rows do, one at a time.
class ReportStatistics {
public:
    // Where the table came from, and what its power cells hold.
    using Source = TableSource;
    static constexpr double DefaultNominal = 230;

    // `nominalVoltage`: nothing for the wiring's own (230 V, or 400 V line-to-line for 3P3W).
    static ReportFigures compute(const RecordTable& table, const Source& source,
                                 std::optional<double> nominalVoltage = std::nullopt);
    // Everything the report states of `table`, with its plots when asked.
    static ReportResult report(const RecordTable& table, const Source& source,
                               const ReportChoices& choices, bool plots);

    // What the table's head tells, for a builder.
    static ReportHead headOf(const RecordTable& table, const Source& source);
    // Feeds the table's records to `builder`, each with its own time where the table keeps one
    // (a real-time list), else the start plus its number of intervals.
    static void feed(const RecordTable& table, const Source& source, ReportBuilder& builder);

    // Name, unit and decimals of a quantity, by wall index.
    static ReportQuantity quantity(int wallIndex);
    static bool isPower(int wallIndex);

    static bool isThreePhase(const QString& wiring);
};
