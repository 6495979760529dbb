#pragma once

#include "FileGraph.h"
#include "Quantities.h"
#include "RecordTable.h"

#include <QHash>
#include <QStringList>

// A record table of `samples` records whose quantity w (wall index) holds columns[w], sample by
// sample; every other value cell holds "0".
inline RecordTable
reportTable(int samples, const QHash<int, QStringList>& columns,
            const QString& wiring = QStringLiteral("Wire Type :\t3P4W"),
            const QString& start = QStringLiteral("Date & Time :\t2026/05/24  10:00:00"),
            const QString& interval = QStringLiteral("Interval :\t60sec")) {
    RecordTable table;
    table.wireType = wiring;
    table.dateTime = start;
    table.interval = interval;
    for (int r = 0; r < samples; ++r) {
        RecordTable::Row row;
        for (auto& page : row) {
            page.fill(QStringLiteral("0"));
            page[0] = QString::number(r + 1);
        }
        row[RecordTable::UT][RecordTable::LastColumn].clear();
        for (auto it = columns.begin(); it != columns.end(); ++it) {
            const FileGraph::Cell cell = FileGraph::cellOf(it.key());
            row[cell.page][cell.column] = it.value().value(r);
        }
        table.addRow(row);
    }
    return table;
}

// Wall indices of the quantities the checks read.
namespace Index {
constexpr int V1 = Quantities::indexOf("V1"), I1 = Quantities::indexOf("I1"),
              KW1 = Quantities::indexOf("KW1"), V2 = Quantities::indexOf("V2"),
              V3 = Quantities::indexOf("V3"), TKW = Quantities::indexOf("TKW"),
              PF = Quantities::indexOf("PF"), Hz = Quantities::indexOf("Hz");
}
