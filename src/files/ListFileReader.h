#pragma once

#include "ListHeader.h"
#include "RecordTable.h"

#include <QString>

class GridModel;

// Reads a list data file into a RecordTable. The first line tells the layout
// (ListHeader::formatOf): "RealTimeList" is read with the real-time list's columns, "DataList" and
// anything else with the record table's. A ".mes" file (a rollover file, or the kept rows of an
// unsaved list) starts with the real-time list's header row instead and has no title lines; it is
// read with the real-time list's columns from its second line on. Lines may end in CR LF, LF or CR
// alone; empty (or blank) lines at the end of the file end it like its end. Reading stops at the
// first other line that cannot be used; the records read so far are kept and the reason names the
// line.
class ListFileReader {
public:
    using Kind = ListHeader::Format;

    struct Result {
        // The file's head: its kind, and the texts the table carries with what they tell.
        ListHeader header;
        RecordTable table;
        bool ok = false;
        QString error;     // why reading stopped, for the user
        int errorLine = 0; // 1-based line of the file where reading stopped, 0 if none
        // Set when the file was read but holds no record (empty, or title lines only), for the
        // user; `empty` when there was not even a first line.
        QString note;
        bool empty = false;
    };

    static Result OpenListFile(const QString& path);

    // Fields a table line needs for each layout.
    static int fieldsNeeded(Kind kind);

    // The real-time list's rows as the record table its saved "RealTimeList" file reads back as:
    // the same header texts, pages and record numbers.
    static RecordTable realTimeTable(const GridModel& list, const QString& wiringText,
                                     float pcIntervalMs);
};
