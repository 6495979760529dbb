#include "ListFileReader.h"

#include <QDir>
#include <QFile>
#include <QVarLengthArray>
#include <cstring>

namespace {

// One line cut at its tabs, as byte ranges of the file's text.
struct Fields {
    QVarLengthArray<const char*, 40> begin;
    QVarLengthArray<qsizetype, 40> size;

    void split(const char* text, qsizetype length) {
        begin.clear();
        size.clear();
        const char* end = text + length;
        for (;;) {
            const char* tab = static_cast<const char*>(std::memchr(text, '\t', size_t(end - text)));
            begin.append(text);
            size.append((tab ? tab : end) - text);
            if (!tab)
                break;
            text = tab + 1;
        }
    }
    qsizetype count() const { return begin.size(); }
    void to(TextCells& cells, qsizetype i) const { cells.appendLatin1(begin[i], size[i]); }
};

void appendNumber(TextCells& cells, const QByteArray& number) {
    cells.appendLatin1(number.constData(), number.size());
}

void mapDataList(const Fields& f, int n, RecordTable::Columns& col) {
    for (int k = 0; k <= RecordTable::LastColumn; ++k)
        f.to(col[RecordTable::U1][k], k);
    const QByteArray number = QByteArray::number(n);
    for (RecordTable::Page page : {RecordTable::U2, RecordTable::U3, RecordTable::UT})
        appendNumber(col[page][0], number);
    for (int k = 1; k <= RecordTable::LastColumn; ++k) {
        f.to(col[RecordTable::U2][k], 8 + k);
        f.to(col[RecordTable::U3][k], 16 + k);
    }
    for (int k = 1; k < RecordTable::LastColumn; ++k)
        f.to(col[RecordTable::UT][k], 24 + k);
    col[RecordTable::UT][RecordTable::LastColumn].appendEmpty();
}

void mapRealTimeList(const Fields& f, int n, RecordTable::Columns& col) {
    const QByteArray number = QByteArray::number(n);
    for (auto& page : col)
        appendNumber(page[0], number);
    for (int k = 1; k <= RecordTable::LastColumn; ++k) {
        f.to(col[RecordTable::U1][k], k + 2);
        f.to(col[RecordTable::U2][k], k + 10);
        f.to(col[RecordTable::U3][k], k + 18);
    }
    for (int k = 1; k < RecordTable::LastColumn; ++k)
        f.to(col[RecordTable::UT][k], k + 26);
    col[RecordTable::UT][RecordTable::LastColumn].appendEmpty();
}

} // namespace

int ListFileReader::fieldsNeeded(Kind kind) {
    return kind == Kind::RealTimeList ? 34 : 32;
}

ListFileReader::Result ListFileReader::OpenListFile(const QString& path) {
    Result result;
    const QString shownPath = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("%1 cannot be opened: %2").arg(shownPath, file.errorString());
        return result;
    }

    // List files are at most a few megabytes: one read, then the lines are cut in place.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError) {
        result.error = QStringLiteral("Reading %1 failed: %2").arg(shownPath, file.errorString());
        result.errorLine = 1;
        return result;
    }
    const char* at = bytes.constData();
    const char* const end = at + bytes.size();
    Fields fields;
    const qsizetype expectedRows = qMax<qsizetype>(0, bytes.count('\n') - 5);
    for (auto& page : result.table.columns)
        for (TextCells& column : page)
            column.reserve(expectedRows, expectedRows * 8);
    for (int lineNumber = 0; at < end; ++lineNumber) {
        const char* newline = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
        const char* lineEnd = newline ? newline : end;
        const char* next = newline ? newline + 1 : end;
        while (lineEnd > at && (lineEnd[-1] == '\r' || lineEnd[-1] == '\n'))
            --lineEnd;
        const qsizetype length = lineEnd - at;

        switch (lineNumber) {
        case 0:
            if (QByteArrayView(at, length) == "RealTimeList")
                result.kind = Kind::RealTimeList;
            break;
        case 1:
            result.table.wireType = QString::fromLatin1(at, length);
            break;
        case 2:
            result.table.dateTime = QString::fromLatin1(at, length);
            break;
        case 3:
            result.table.interval = QString::fromLatin1(at, length);
            break;
        case 4:
        case 5:
            break;
        default: {
            fields.split(at, length);
            if (fields.count() < fieldsNeeded(result.kind)) {
                result.errorLine = lineNumber + 1;
                result.error = QStringLiteral("Line %1 of %2 has %3 fields where %4 are needed; "
                                              "the %5 records before it were read.")
                                   .arg(lineNumber + 1)
                                   .arg(shownPath)
                                   .arg(fields.count())
                                   .arg(fieldsNeeded(result.kind))
                                   .arg(result.table.recordCount());
                return result;
            }
            const int n = lineNumber - 5;
            if (result.kind == Kind::RealTimeList)
                mapRealTimeList(fields, n, result.table.columns);
            else
                mapDataList(fields, n, result.table.columns);
        }
        }
        at = next;
    }
    result.ok = true;
    return result;
}
