#pragma once

#include <QList>
#include <QString>
#include <array>

// A table of records as the record table windows show it: three header texts and one row per
// record, each row holding four pages (U1, U2, U3, UT) of nine text columns. Column 0 of every page
// is the record number; page UT column 8 is always empty.
struct RecordTable {
    enum Page { U1, U2, U3, UT };
    static constexpr int PageCount = 4;
    static constexpr int ColumnCount = 9;
    static constexpr int LastColumn = ColumnCount - 1;

    using PageCells = std::array<QString, ColumnCount>;
    using Row = std::array<PageCells, PageCount>;

    QString wireType; // header text 1
    QString dateTime; // header text 2
    QString interval; // header text 3
    QList<Row> rows;  // rows[0] is record 1

    int recordCount() const { return int(rows.size()); }
    const QString& cell(int recordIndex, Page page, int column) const {
        return rows[recordIndex][page][column];
    }

    // The fixed header text of a page's column ("U1No.s", "V1", ... ; UT column 8 is empty).
    static QString headerText(Page page, int column);
    // Short page names as the tabs show them.
    static QString pageName(Page page);
};
