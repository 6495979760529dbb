#pragma once

#include "RecordTable.h"

#include <QString>
#include <functional>

class QWidget;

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
};
