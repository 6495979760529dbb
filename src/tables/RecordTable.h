#pragma once

#include "TextCells.h"

#include <QString>
#include <array>

// A table of records as the record table windows show it: three header texts and one row per
// record, each row holding four pages (U1, U2, U3, UT) of nine text columns. Column 0 of every page
// is the record number; page UT column 8 is always empty. The texts are kept column by column, as
// the windows show them, so a table moves into a window without copying its cells.
struct RecordTable {
    enum Page { U1, U2, U3, UT };
    static constexpr int PageCount = 4;
    static constexpr int ColumnCount = 9;
    static constexpr int LastColumn = ColumnCount - 1;

    using PageCells = std::array<QString, ColumnCount>;
    using Row = std::array<PageCells, PageCount>;
    using Columns = std::array<std::array<TextCells, ColumnCount>, PageCount>;

    QString wireType; // header text 1
    QString dateTime; // header text 2
    QString interval; // header text 3
    Columns columns;  // columns[page][column], one cell per record

    int recordCount() const { return int(columns[0][0].count()); }
    QString cell(int recordIndex, Page page, int column) const {
        return columns[page][column].text(recordIndex);
    }
    // Appends a record given as its 36 texts.
    void addRow(const Row& row);
    // Record `recordIndex` (0 = record 1) as its 36 texts.
    Row row(int recordIndex) const;

    // The fixed header text of a page's column ("U1No.s", "V1", ... ; UT column 8 is empty).
    static QString headerText(Page page, int column);
    // Short page names as the tabs show them.
    static QString pageName(Page page);
};
