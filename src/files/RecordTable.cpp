/*
 * Gives the fixed column headers and page names, turns a record's texts into cells of the per-page
 * sequences and back, and reads per-record time texts as local times.
 */
#include "RecordTable.h"

#include "Quantities.h"

QString RecordTable::headerText(Page page, int column) {
    if (column == 0)
        return pageName(page) + QStringLiteral("No.s");
    const Quantity* q = Quantities::atCell(page, column);
    return q ? QString::fromLatin1(q->tableHeader) : QString();
}

QString RecordTable::pageName(Page page) {
    static const char* const names[] = {"U1", "U2", "U3", "UT"};
    return QString::fromLatin1(names[page]);
}

QDateTime RecordTable::rowTime(int recordIndex) const {
    // Each record has two texts in rowTimes, date then time, so record 3 uses texts 6 and 7; a
    // record without both gives an invalid time.
    const qsizetype first = qsizetype(recordIndex) * 2;
    if (recordIndex < 0 || first + 1 >= rowTimes.count())
        return {};
    return QDateTime::fromString(rowTimes.text(first) + QLatin1Char(' ') + rowTimes.text(first + 1),
                                 QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

void RecordTable::addRow(const Row& row) {
    // A record's cells go after that page's earlier records, which keeps cellIndex valid for every
    // page.
    for (int page = 0; page < PageCount; ++page)
        for (int k = 0; k < ColumnCount; ++k)
            pages[page].append(row[page][k]);
}

RecordTable::Row RecordTable::row(int recordIndex) const {
    Row r;
    for (int page = 0; page < PageCount; ++page)
        for (int k = 0; k < ColumnCount; ++k)
            r[page][k] = pages[page].text(cellIndex(recordIndex, k));
    return r;
}
