#pragma once

#include "ListHeader.h"
#include "RecordTable.h"

#include <QFile>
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
    // comes. The file is read a part at a time as records are asked for, into one buffer made for
    // it at the start, so that the first records of a long file are shown without waiting for the
    // rest. An ASCII file (as the program writes them) is not copied: the table's cells point into
    // the file's bytes.
    class Reading {
    public:
        // Bytes read from the file at a time: a few thousand records.
        static constexpr qint64 PartBytes = 1 << 20;

        explicit Reading(const QString& path);
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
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
        // Bytes of the file gone through so far, and in all.
        qsizetype bytesRead() const { return at_; }
        qsizetype byteCount() const { return end_; }

        struct LineCut; // a table line cut at its tabs

    private:
        // Reads the next part of the file into the buffer; false when reading failed (result()
        // says why). A file that turns out shorter than it was at the start ends where it ends.
        bool fill();
        void takeHead();
        void finish();
        // Room for the places of the cells to come, reckoned from the first record's line,
        // which starts at `from`.
        void makeRoom(qsizetype from, qsizetype firstLineBytes);
        void mapLine(const LineCut& cut, int n);
        TextCells::Span numberCell(int n);

        Result result_;
        QString shownPath_;
        QFile file_;
        // The file's bytes, then an empty cell (a tab alone), then room for the record numbers'
        // texts (the pages show their own numbers), so that every cell of a shared table is a
        // place in one buffer. It is made once at its full size and never moves: the parts read
        // later are written into it through `base_` while the table's cells already share it,
        // each into bytes no cell points at yet.
        QByteArray bytes_;
        char* base_ = nullptr;
        qsizetype filled_ = 0; // bytes of the file in the buffer so far
        qsizetype at_ = 0;     // where the next line starts
        qsizetype end_ = 0;    // the file's size
        qsizetype numbersAt_ = 0;
        int numberDigits_ = 0; // the most digits a record number of this file can have
        int lineNumber_ = 0;
        int firstTableLine_ = 6; // title lines come before the header row, except in a ".mes"
        QList<QByteArrayView> head_;
        bool headTaken_ = false;
        bool shared_ = false;
        bool done_ = false;
        int records_ = 0;
        quint32 emptyAt_ = 0; // an empty cell: a tab alone
    };

    // Fields a table line needs for each layout.
    static int fieldsNeeded(Kind kind);

    // The real-time list's rows as the record table its saved "RealTimeList" file reads back as:
    // the same header texts, pages and record numbers.
    static RecordTable realTimeTable(const GridModel& list, const QString& wiringText,
                                     float pcIntervalMs);
};
