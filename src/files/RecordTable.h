#pragma once

#include "TextCells.h"

#include <QDateTime>
#include <QString>
#include <array>

// A table of records as the record table windows show it: three header texts and one row per
// record, each row holding four pages (U1, U2, U3, UT) of nine text columns. Column 0 of every page
// is the record number; page UT column 8 is always empty. Each page's texts are kept row by row, as
// a page of the window holds them, so a table moves into a window without copying its cells.
struct RecordTable {
    enum Page { U1, U2, U3, UT };
    static constexpr int PageCount = 4;
    static constexpr int ColumnCount = 9;
    static constexpr int LastColumn = ColumnCount - 1;

    using PageCells = std::array<QString, ColumnCount>;
    using Row = std::array<PageCells, PageCount>;
    using Pages = std::array<TextCells, PageCount>;

    QString wireType; // header text 1
    QString dateTime; // header text 2
    QString interval; // header text 3
    Pages pages;      // pages[page]: ColumnCount cells per record, record after record
    // When each record was taken, where the table keeps it (the rows of a real-time list): the
    // row's date and time texts, "yyyy/mm/dd" and "hh:nn:ss", record after record. Empty for
    // a logger's table, whose records follow each other at its interval.
    TextCells rowTimes;

    int recordCount() const { return int(pages[0].count() / ColumnCount); }
    QString cell(int recordIndex, Page page, int column) const {
        return pages[page].text(cellIndex(recordIndex, column));
    }
    static qsizetype cellIndex(int recordIndex, int column) {
        return qsizetype(recordIndex) * ColumnCount + column;
    }
    bool hasRowTimes() const { return !rowTimes.isEmpty(); }
    // The local time record `recordIndex` was taken at; invalid where the table does not keep it
    // or its texts are no time.
    QDateTime rowTime(int recordIndex) const;
    // Appends a record given as its 36 texts.
    void addRow(const Row& row);
    // Record `recordIndex` (0 = record 1) as its 36 texts.
    Row row(int recordIndex) const;

    // The fixed header text of a page's column ("U1No.s", "V1", ... ; UT column 8 is empty).
    static QString headerText(Page page, int column);
    // Short page names as the tabs show them.
    static QString pageName(Page page);
};

// What a table's texts came from, which tells the unit of its power cells: the logger's texts
// (and files written from them) hold kilo-units; a real-time list holds units, or kilo-units
// marked " k".
enum class TableKind { Logger, RealTimeList };

// A table's origin as a report names it.
struct TableSource {
    QString name;
    TableKind kind = TableKind::Logger;
    bool powersInKilo() const { return kind == TableKind::Logger; }
};
