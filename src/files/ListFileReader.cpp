#include "ListFileReader.h"

#include "GridModel.h"

#include <QDir>
#include <QFile>
#include <QVarLengthArray>
#include <charconv>
#include <cstring>
#include <span>

namespace {

// One line cut at its tabs, as byte ranges of the file's text.
struct Fields {
    QVarLengthArray<const char*, 40> begin;
    QVarLengthArray<qsizetype, 40> size;
    bool ascii = true;

    // Cuts the line that starts at `text` and returns its end (the first CR or LF, or `end`).
    // One pass finds the line end, the tabs and whether every byte is ASCII: fields are a few
    // bytes each, so a plain loop beats a library search per field.
    const char* split(const char* text, const char* end) {
        begin.clear();
        size.clear();
        unsigned char any = 0;
        const char* start = text;
        const char* at = text;
        for (; at < end; ++at) {
            const auto c = static_cast<unsigned char>(*at);
            if (c == '\t') {
                begin.append(start);
                size.append(at - start);
                start = at + 1;
            } else if (c == '\n' || c == '\r') {
                break;
            }
            any |= c;
        }
        begin.append(start);
        size.append(at - start);
        ascii = any < 0x80;
        return at;
    }
    qsizetype count() const { return begin.size(); }
    // Fields first..last as one cell each (the bytes between them are tabs, so this is one copy).
    void to(TextCells& cells, qsizetype first, qsizetype last) const {
        if (ascii)
            cells.appendAsciiFields(
                begin[first], std::span(size.constData() + first, std::size_t(last - first + 1)));
        else
            cells.appendFieldsLatin1(begin[first], begin[last] + size[last] - begin[first]);
    }
};

// The record number written as text into a page row.
class RecordNumber {
public:
    explicit RecordNumber(int n) {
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
        f.to(pages[page], 3 + 8 * page, 10 + 8 * page);
    }
    number.to(pages[RecordTable::UT]);
    f.to(pages[RecordTable::UT], 27, 33);
    pages[RecordTable::UT].appendEmpty();
}

} // namespace

int ListFileReader::fieldsNeeded(Kind kind) {
    return kind == Kind::DataList ? 32 : 34;
}

namespace {
// The end of the line that starts at `at`: the first CR or LF.
const char* lineEndFrom(const char* at, const char* end) {
    while (at < end && *at != '\n' && *at != '\r')
        ++at;
    return at;
}

// Past the line end at `lineEnd`: CR LF, LF or CR.
const char* nextLineFrom(const char* lineEnd, const char* end) {
    if (lineEnd == end)
        return end;
    if (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n')
        return lineEnd + 2;
    return lineEnd + 1;
}

// How often `c` occurs in `bytes`, by memchr: many times faster than a byte loop on a file of
// megabytes with a line end every couple of hundred bytes.
qsizetype countOf(const QByteArray& bytes, char c) {
    qsizetype n = 0;
    const char* at = bytes.constData();
    const char* const end = at + bytes.size();
    while ((at = static_cast<const char*>(std::memchr(at, c, std::size_t(end - at))))) {
        ++n;
        ++at;
    }
    return n;
}

// True when nothing but blanks and line ends is left from `at` on: the empty lines an editor or
// another program leaves at the end of a file.
bool onlyBlankLinesFrom(const char* at, const char* end) {
    for (; at < end; ++at)
        if (*at != '\r' && *at != '\n' && *at != ' ' && *at != '\t')
            return false;
    return true;
}

// The lines of a file by its line ends: LF (alone or after CR), else CR.
qsizetype countLines(const QByteArray& bytes) {
    const qsizetype lf = countOf(bytes, '\n');
    return lf > 0 ? lf : countOf(bytes, '\r');
}
} // namespace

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
    if (bytes.trimmed().isEmpty()) {
        result.ok = true;
        result.empty = true;
        result.note = QStringLiteral("%1 is empty: it holds no list.").arg(shownPath);
        return result;
    }
    Fields fields;
    // Line 0 and the title lines, or for a ".mes" file its header row and first record: what the
    // header reader needs, and the texts the table carries.
    QList<QByteArrayView> head;
    auto takeHead = [&result, &head] {
        result.header = ListHeader::read(head);
        result.table.wireType = result.header.wireType;
        result.table.dateTime = result.header.dateTime;
        result.table.interval = result.header.interval;
    };
    const qsizetype expectedRows = qMax<qsizetype>(0, countLines(bytes) - 1);
    for (TextCells& page : result.table.pages)
        page.reserve(expectedRows * RecordTable::ColumnCount, bytes.size() / 3 + 64);
    // Title lines come before the header row, except in a ".mes" file.
    int firstTableLine = 6;
    for (int lineNumber = 0; at < end; ++lineNumber) {
        const bool tableLine = lineNumber >= firstTableLine;
        if (tableLine && onlyBlankLinesFrom(at, end))
            break;
        // A table line is cut into its fields as its end is looked for.
        const char* const lineEnd = tableLine ? fields.split(at, end) : lineEndFrom(at, end);
        const char* const next = nextLineFrom(lineEnd, end);
        const qsizetype length = lineEnd - at;

        const Kind kind = result.header.format;
        if (lineNumber == 0) {
            head << QByteArrayView(at, length);
            result.header.format = ListHeader::formatOf(head.first());
            if (result.header.format == Kind::Mes)
                firstTableLine = 1;
        } else if (lineNumber < firstTableLine) {
            // Lines 1 to 3 hold the header texts; the empty line and the header row follow.
            if (lineNumber <= 3)
                head << QByteArrayView(at, length);
        } else {
            if (fields.count() < fieldsNeeded(kind)) {
                takeHead();
                result.errorLine = lineNumber + 1;
                result.error = QStringLiteral("Line %1 of %2 has %3 fields where %4 are needed; "
                                              "the %5 records before it were read.")
                                   .arg(lineNumber + 1)
                                   .arg(shownPath)
                                   .arg(fields.count())
                                   .arg(fieldsNeeded(kind))
                                   .arg(result.table.recordCount());
                return result;
            }
            const int n = lineNumber - firstTableLine + 1;
            if (kind == Kind::DataList) {
                mapDataList(fields, n, result.table.pages);
            } else {
                if (n == 1 && kind == Kind::Mes)
                    head << QByteArrayView(at, length);
                mapRealTimeList(fields, n, result.table.pages);
            }
        }
        at = next;
    }
    takeHead();
    if (result.table.recordCount() == 0)
        result.note = QStringLiteral("%1 holds no records.").arg(shownPath);
    result.ok = true;
    return result;
}

RecordTable ListFileReader::realTimeTable(const GridModel& list, const QString& wiringText,
                                          float pcIntervalMs) {
    RecordTable table;
    const TextCells& cells = list.dataCells();
    const int columns = list.gridColumns();
    const int rows = list.gridRows() - 1;
    const ListHeader head =
        ListHeader::realTime(wiringText, list.cellText(1, 1), list.cellText(1, 2), pcIntervalMs);
    table.wireType = head.wireType;
    table.dateTime = head.dateTime;
    table.interval = head.interval;
    if (columns < fieldsNeeded(Kind::RealTimeList))
        return table;
    for (int r = 0; r < rows; ++r) {
        const qsizetype first = qsizetype(r) * columns;
        const QString number = QString::number(r + 1);
        // As a file line is mapped: the three phases' columns, then I4 and the totals.
        for (int page = RecordTable::U1; page <= RecordTable::U3; ++page) {
            table.pages[page].append(number);
            for (int k = 1; k <= RecordTable::LastColumn; ++k)
                table.pages[page].append(cells.text(first + k + 2 + 8 * page));
        }
        table.pages[RecordTable::UT].append(number);
        for (int k = 1; k < RecordTable::LastColumn; ++k)
            table.pages[RecordTable::UT].append(cells.text(first + k + 26));
        table.pages[RecordTable::UT].appendEmpty();
    }
    return table;
}
