/*
 * Maps wall indexes to table cells through Quantities::all and turns columns into values with
 * CellValue. wallSeries substitutes fixed overload values chosen by column position. openSeries
 * instead substitutes the range bounds reached so far and widens the range value by value.
 */
#include "FileGraph.h"

#include "CellValue.h"
#include "Quantities.h"

#include <cmath>

FileGraph::Cell FileGraph::cellOf(int wallIndex) {
    const Quantity& q = Quantities::all[std::size_t(wallIndex)];
    return {RecordTable::Page(q.page), q.column};
}

FileGraph::Overload FileGraph::wallOverload(int position) {
    static constexpr Overload byPosition[8] = {
        {1000, 0}, {1000, 0}, {1000, -1000}, {1000, -1000},
        {1000, 0}, {1, -1},   {100, 0},      {270, -270},
    };
    // A position outside 0..7 gets 0 for both substitutes.
    return position >= 0 && position < 8 ? byPosition[position] : Overload{0, 0};
}

QVector<double> FileGraph::wallSeries(const RecordTable& table, int wallIndex) {
    const Cell cell = cellOf(wallIndex);
    // Columns run 1..8, so the position is one less.
    const Overload overload = wallOverload(cell.column - 1);
    const TextCells& cells = table.pages[cell.page];
    const int n = table.recordCount();
    QVector<double> values(n);
    for (int r = 0; r < n; ++r)
        values[r] = CellValue::toValue(cells.text(RecordTable::cellIndex(r, cell.column)),
                                       overload.upper, overload.lower);
    return values;
}

void FileGraph::widenRange(double v, double& rangeMin, double& rangeMax) {
    // Each bound reached is doubled, then the smaller side mirrors the larger: from 0..0, a value
    // of 100 gives -200..200, while 0 leaves 0..0 since 2*0 is 0.
    if (v >= rangeMax)
        rangeMax = 2 * v;
    if (v <= rangeMin)
        rangeMin = 2 * v;
    if (std::fabs(rangeMin) > std::fabs(rangeMax))
        rangeMax = std::fabs(rangeMin);
    else if (std::fabs(rangeMax) > std::fabs(rangeMin))
        rangeMin = -rangeMax;
}

FileGraph::Column FileGraph::openSeries(const RecordTable& table, int wallIndex) {
    const Cell cell = cellOf(wallIndex);
    const TextCells& cells = table.pages[cell.page];
    const int n = table.recordCount();
    Column column;
    column.label = RecordTable::headerText(cell.page, cell.column);
    column.values.resize(n);
    for (int r = 0; r < n; ++r) {
        const double v = CellValue::toValue(cells.text(RecordTable::cellIndex(r, cell.column)),
                                            column.rangeMax, column.rangeMin);
        column.values[r] = v;
        widenRange(v, column.rangeMin, column.rangeMax);
    }
    if (column.rangeMax <= column.rangeMin) {
        column.rangeMin = -1;
        column.rangeMax = 1;
    }
    return column;
}
