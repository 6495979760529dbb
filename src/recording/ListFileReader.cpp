/*
 * Reads a list file in one go and maps each data line into the record table's four pages. After
 * one pass that counts newlines to reserve room, each line is cut at its tabs by Fields. A
 * DataList or RealTimeList mapper then copies field ranges into the pages, led by the record
 * number from RecordNumber. The first six lines are a header: the kind, three text values kept on
 * the table, and two lines that are skipped.
 */
#include "ListFileReader.h"

#include <QDir>
#include <QFile>
#include <QVarLengthArray>
#include <charconv>
#include <cstring>

namespace {

// One line cut at its tabs, as byte ranges of the file's text.
struct Fields {
    // Up to 40 fields stay inside the arrays; the 32 or 34 fields a line needs fit without a heap
    // allocation.
    QVarLengthArray<const char*, 40> begin;
    QVarLengthArray<qsizetype, 40> size;

    void split(const char* text, qsizetype length) {
        begin.clear();
        size.clear();
        // Fields are a few bytes each: a plain loop beats a library search per field.
        qsizetype start = 0;
        for (qsizetype i = 0; i < length; ++i) {
            if (text[i] == '\t') {
                begin.append(text + start);
                size.append(i - start);
                start = i + 1;
            }
        }
        // The part after the last tab is always a field, so n tabs give n + 1 fields: an empty
        // line gives 1, and "a\tb" gives 2.
        begin.append(text + start);
        size.append(length - start);
    }
    qsizetype count() const { return begin.size(); }
    // Fields first..last as one cell each (the bytes between them are tabs, so this is one copy).
    void to(TextCells& cells, qsizetype first, qsizetype last) const {
        // The copy runs from the start of field `first` to the end of field `last`; it needs first
        // <= last and both below count().
        cells.appendFieldsLatin1(begin[first], begin[last] + size[last] - begin[first]);
    }
};

// The record number written as text into a page row.
class RecordNumber {
public:
    explicit RecordNumber(int n) {
        // 16 bytes hold any int in decimal, sign included, so to_chars cannot run out of room.
        size_ = std::to_chars(text_, text_ + sizeof text_, n).ptr - text_;
    }
    void to(TextCells& cells) const { cells.appendLatin1(text_, size_); }

private:
    char text_[16];
    qsizetype size_ = 0;
};

// DataList lines: U1 complete (number included), then U2, U3 and UT without their numbers.
void mapDataList(const Fields& f, int n, RecordTable::Pages& pages) {
    const RecordNumber number(n);
    // The first page takes fields 0 to 8 (nine cells); the others take the record number and then
    // 8, 8 or 7 fields. The empty cell after the last range brings that page to nine cells like
    // the rest.
    f.to(pages[RecordTable::U1], 0, 8);
    number.to(pages[RecordTable::U2]);
    f.to(pages[RecordTable::U2], 9, 16);
    number.to(pages[RecordTable::U3]);
    f.to(pages[RecordTable::U3], 17, 24);
    number.to(pages[RecordTable::UT]);
    f.to(pages[RecordTable::UT], 25, 31);
    pages[RecordTable::UT].appendEmpty();
}

// RealTimeList lines: number, date and time, then the three phases and the totals.
void mapRealTimeList(const Fields& f, int n, RecordTable::Pages& pages) {
    const RecordNumber number(n);
    for (int page = RecordTable::U1; page <= RecordTable::U3; ++page) {
        number.to(pages[page]);
        // For page value p, the eight fields 3+8p to 10+8p; with p = 1 these are fields 11 to 18.
        // The last range, 27 to 33, reaches field 33, which is why 34 fields are needed.
        f.to(pages[page], 3 + 8 * page, 10 + 8 * page);
    }
    number.to(pages[RecordTable::UT]);
    f.to(pages[RecordTable::UT], 27, 33);
    pages[RecordTable::UT].appendEmpty();
}

} // namespace

int ListFileReader::fieldsNeeded(Kind kind) {
    // One more than the highest field index each mapper reads: 33 for RealTimeList and 31 for
    // DataList.
    return kind == Kind::RealTimeList ? 34 : 32;
}

ListFileReader::Result ListFileReader::OpenListFile(const QString& path) {
    Result result;
    const QString shownPath = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // errorLine stays 0 only when the file cannot be opened at all.
        result.error = QStringLiteral("%1 cannot be opened: %2").arg(shownPath, file.errorString());
        return result;
    }

    // List files are at most a few megabytes: one read, then the lines are cut in place.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError) {
        result.error = QStringLiteral("Reading %1 failed: %2").arg(shownPath, file.errorString());
        // A failed read sets errorLine to 1, which keeps it apart from a file that could not be
        // opened.
        result.errorLine = 1;
        return result;
    }
    const char* at = bytes.constData();
    const char* const end = at + bytes.size();
    Fields fields;
    qsizetype lines = 0;
    for (const char* nl = at;
         (nl = static_cast<const char*>(std::memchr(nl, '\n', size_t(end - nl)))); ++nl)
        ++lines;
    // Counts the newline-terminated lines minus the header; a small surplus only reserves spare
    // room. Reserving up front keeps the pages from growing again and again while rows are
    // appended.
    const qsizetype expectedRows = qMax<qsizetype>(0, lines - 5);
    for (TextCells& page : result.table.pages)
        page.reserve(expectedRows * RecordTable::ColumnCount, bytes.size() / 3 + 64);
    // The loop ends when `at` reaches `end`, so a final newline adds no empty last line, and a
    // last line without one is still read.
    for (int lineNumber = 0; at < end; ++lineNumber) {
        const char* newline = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
        const char* lineEnd = newline ? newline : end;
        const char* next = newline ? newline + 1 : end;
        // Strips "\r\n" and any trailing '\r' too, so files with Windows line endings give the
        // same fields.
        while (lineEnd > at && (lineEnd[-1] == '\r' || lineEnd[-1] == '\n'))
            --lineEnd;
        const qsizetype length = lineEnd - at;

        switch (lineNumber) {
        case 0:
            // Only an exact "RealTimeList" changes the kind; any other first line keeps DataList.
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
            // The first data line, lineNumber 6, gets record number 1.
            const int n = lineNumber - 5;
            if (result.kind == Kind::RealTimeList)
                mapRealTimeList(fields, n, result.table.pages);
            else
                mapDataList(fields, n, result.table.pages);
        }
        }
        at = next;
    }
    // Also reached by a file of six lines or fewer, which leaves the table empty.
    result.ok = true;
    return result;
}
