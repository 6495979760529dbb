#pragma once

#include "Quantities.h"
#include "RecordTable.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class QWidget;

// What the real-time list keeps of each sample beside its rounded cells: the time it was taken and
// the meter's counts, at the meter's full resolution.
struct LiveSamples {
    QList<QDateTime> times;
    QList<Quantities::Counts> counts;
};

// How a window of one subsystem opens a window of another: it asks here, and the main window's
// navigation (the app layer, which knows every window) fills these in when it starts. So no
// subsystem's window includes another's. An opener left empty opens nothing.
struct WindowOpeners {
    // "Plot" of a record table window: the table on a new file graph wall, whose windows belong
    // to `mainWindow`.
    std::function<void(QWidget& tableWindow, const RecordTable& table, QWidget* mainWindow)>
        tableGraphs;

    // "Report" of a table or list window: the report's preview beside `from`.
    std::function<void(QWidget* from, const RecordTable& table, const TableSource& source)> report;
    // "Report" of the real-time list: as `report`, its figures from `samples` where they hold
    // every row of the table.
    std::function<void(QWidget* from, const RecordTable& table, const TableSource& source,
                       const LiveSamples& samples)>
        reportLive;
};
