#pragma once

#include "RecordTable.h"

#include <QString>
#include <QVector>

// How the columns of a record table become graphs: which column a wall index plots, the overload
// substitutes of the wall, and the symmetric range of a column opened on its own.
class FileGraph {
public:
    struct Cell {
        RecordTable::Page page;
        int column; // 1..8 (0 holds the record numbers)
    };
    struct Overload {
        double upper;
        double lower;
    };
    struct Column {
        QString label;          // the column's header text ("V1", ..., "KW" on the UT page)
        QVector<double> values; // one per record
        double rangeMin = 0;
        double rangeMax = 0;
    };

    // Where a table holds the quantity of a wall index: U1 0..7, U2 8..15, U3 16..23, UT 24..30.
    static Cell cellOf(int wallIndex);
    // The values an overload text stands for on the wall, by the column's position 0..7 on its
    // page (voltage, current, active power, ... on U1..U3; I4, total power, ... on UT).
    static Overload wallOverload(int position);

    // A column as the file wall plots it: overloads at their substitutes.
    static QVector<double> wallSeries(const RecordTable& table, int wallIndex);

    // A column as the single-graph window opens it. The value range starts at 0..0 and, value by
    // value, doubles to twice a value that reaches a bound and is kept symmetric around 0
    // (100, 150, 250 give +-200, +-200, +-500). An overload text takes the bound reached so
    // far. A column that never leaves 0 (or has no records) gets the range -1..1, so the view
    // is never zero-wide.
    static Column openSeries(const RecordTable& table, int wallIndex);
    // One step of that range rule: the range after value v.
    static void widenRange(double v, double& rangeMin, double& rangeMax);
};
