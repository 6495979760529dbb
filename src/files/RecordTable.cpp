#include "RecordTable.h"

QString RecordTable::headerText(Page page, int column) {
    static const char* const phaseColumns[] = {"V", "I", "KW", "KVAR", "KVA", "PF", "Hz", "Theta"};
    static const char* const totalColumns[] = {"I4", "KW", "KVAR", "KVA", "PF", "Hz", "Theta", ""};
    if (column < 0 || column > LastColumn)
        return {};
    if (column == 0)
        return pageName(page) + QStringLiteral("No.s");
    if (page == UT)
        return QString::fromLatin1(totalColumns[column - 1]);
    return QString::fromLatin1(phaseColumns[column - 1]) + QString::number(int(page) + 1);
}

QString RecordTable::pageName(Page page) {
    static const char* const names[] = {"U1", "U2", "U3", "UT"};
    return QString::fromLatin1(names[page]);
}

void RecordTable::addRow(const Row& row) {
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
