#pragma once

#include "RecordTable.h"

#include <QString>

// Reads a list data file into a RecordTable. The first line tells the layout: "RealTimeList" is
// read with the real-time list's columns, "DataList" and anything else with the record table's.
// Reading stops at the first line that cannot be used; the records read so far are kept and the
// reason names the line.
class ListFileReader {
public:
    enum class Kind { DataList, RealTimeList };

    struct Result {
        Kind kind = Kind::DataList;
        RecordTable table;
        bool ok = false;
        QString error;     // why reading stopped, for the user
        int errorLine = 0; // 1-based line of the file where reading stopped, 0 if none
    };

    static Result OpenListFile(const QString& path);

    // Fields a table line needs for each layout.
    static int fieldsNeeded(Kind kind);
};
