#pragma once

#include "RecordTable.h"
#include "ReportFigures.h"

#include <QString>
#include <array>
#include <vector>

// Turns a record table into the figures of the power quality report. Every cell is read by the
// program's one cell-value rule (CellValue); overloads and unreadable cells are counted and left
// out.
class ReportStatistics {
public:
    // Where the table came from, and what its power cells hold.
    using Source = TableSource;
    static constexpr double DefaultNominal = 230;

    static ReportFigures compute(const RecordTable& table, const Source& source,
                                 double nominalVoltage = DefaultNominal);

    // A quantity sample by sample in the report's units, NaN where a cell is an overload or
    // unreadable; with those counted.
    struct Column {
        std::vector<double> values;
        std::size_t overloads = 0;
        std::size_t unreadable = 0;
    };
    using Columns = std::array<Column, ReportFigures::QuantityCount>;
    // All 31 quantities, by wall index, each cell read by the one cell-value rule.
    static Columns columns(const RecordTable& table, bool powersInKilo);
    // The figures of `table` from its columns as columns() read them.
    static ReportFigures compute(const RecordTable& table, const Columns& columns,
                                 const Source& source, double nominalVoltage = DefaultNominal);

    // Name, unit and decimals of a quantity, by wall index.
    static ReportQuantity quantity(int wallIndex);
    static bool isPower(int wallIndex);

    static bool isThreePhase(const QString& wiring);
};
