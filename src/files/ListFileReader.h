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

    // A file read a number of records at a time, for a window that shows a long list as it
    // comes. The whole file is read into memory at once; its records are then cut out step by
    // step. An ASCII file (as the program writes them) is not copied: the table's cells point into
    // the file's bytes.
    class Reading {
    public:
        explicit Reading(const QString& path);
        // Reads up to `records` more records into result().table; false once the file has been
        // read to its end or reading stopped (result() then says how).
        bool readMore(int records);
        // The table of the records read since the last call (all of them the first time), with
        // the header texts; they leave result().table, so that a window showing a long file
        // holds the only copy of its cells' places.
        RecordTable takeRecords();
        int recordsRead() const { return records_; }
        bool done() const { return done_; }
        // The header texts are in result().table once the head has been read (at the latest
        // with the first record).
        bool headRead() const { return headTaken_; }
        const Result& result() const { return result_; }
        // Bytes of the file read so far, and in all.
        qsizetype bytesRead() const { return at_; }
        qsizetype byteCount() const { return end_; }
        // Lines of the file, by its line ends.
        qsizetype lineCount() const { return lines_; }

        struct LineCut; // a table line cut at its tabs

    private:
        void takeHead();
        void finish();
        void mapLine(const LineCut& cut, int n);

        Result result_;
        QString shownPath_;
        QByteArray bytes_; // the file, then the record numbers' texts when the file is shared
        qsizetype at_ = 0;
        qsizetype end_ = 0;
        qsizetype lines_ = 0;
        int lineNumber_ = 0;
        int firstTableLine_ = 6; // title lines come before the header row, except in a ".mes"
        QList<QByteArrayView> head_;
        bool headTaken_ = false;
        bool shared_ = false;
        bool done_ = false;
        int records_ = 0;
        QList<quint32> numberAt_; // where record number n's text starts, for n = 1, 2, ...
        quint32 emptyAt_ = 0;     // an empty cell: a tab alone
    };

    // Fields a table line needs for each layout.
    static int fieldsNeeded(Kind kind);

    // The real-time list's rows as the record table its saved "RealTimeList" file reads back as:
    // the same header texts, pages and record numbers.
    static RecordTable realTimeTable(const GridModel& list, const QString& wiringText,
                                     float pcIntervalMs);
};
