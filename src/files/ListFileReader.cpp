#include "ListFileReader.h"

#include "GridModel.h"

#include <QDir>
#include <QFile>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>

// One table line cut at its tabs: where each of its first fields ends (at its tab or at the line
// end), and how many fields it has. One pass finds the line end and the tabs: fields are a few
// bytes each, so a plain loop beats a library search per field.
struct ListFileReader::Reading::LineCut {
    static constexpr int Kept = 34; // the most fields a layout uses
    const char* line = nullptr;
    std::array<const char*, Kept> ends{};
    int count = 0;

    // Cuts the line that starts at `text` and returns its end (the first CR or LF, or `end`).
    const char* split(const char* text, const char* end) {
        line = text;
        count = 0;
        const char* at = text;
        for (; at < end; ++at) {
            const auto c = static_cast<unsigned char>(*at);
            if (c == '\t') {
                if (count < Kept)
                    ends[std::size_t(count)] = at;
                ++count;
            } else if (c == '\n' || c == '\r') {
                break;
            }
        }
        if (count < Kept)
            ends[std::size_t(count)] = at;
        ++count;
        return at;
    }
    const char* begin(int i) const { return i == 0 ? line : ends[std::size_t(i - 1)] + 1; }
};

namespace {

using Cut = ListFileReader::Reading::LineCut;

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

// True when nothing but blanks and line ends is left from `at` on: the empty lines an editor or
// another program leaves at the end of a file.
bool onlyBlankLinesFrom(const char* at, const char* end) {
    for (; at < end; ++at)
        if (*at != '\r' && *at != '\n' && *at != ' ' && *at != '\t')
            return false;
    return true;
}

// True when the bytes hold nothing but white space (blanks, tabs, line ends), looked at without
// a copy of the file.
bool onlyBlanks(QByteArrayView bytes) {
    for (const char c : bytes)
        if (c != ' ' && (c < '\t' || c > '\r'))
            return false;
    return true;
}

bool isAscii(QByteArrayView bytes) {
    // Word by word: a file of megabytes is checked in a fraction of a millisecond.
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    quint64 any = 0;
    for (; end - at >= 8; at += 8) {
        quint64 word;
        std::memcpy(&word, at, 8);
        any |= word;
    }
    for (; at < end; ++at)
        any |= static_cast<unsigned char>(*at);
    return (any & 0x8080808080808080ULL) == 0;
}

// Fields first..last of a line as copied cells (a non-ASCII file's cells are kept as UTF-8).
void copyFields(const Cut& cut, int first, int last, TextCells& cells) {
    const char* const from = cut.begin(first);
    cells.appendFieldsLatin1(from, cut.ends[std::size_t(last)] - from);
}

void copyNumber(int n, TextCells& cells) {
    char text[16];
    const auto size = std::to_chars(text, text + sizeof text, n).ptr - text;
    cells.appendLatin1(text, size);
}

} // namespace

int ListFileReader::fieldsNeeded(Kind kind) {
    return kind == Kind::DataList ? 32 : 34;
}

ListFileReader::Result ListFileReader::OpenListFile(const QString& path) {
    Reading reading(path);
    while (reading.readMore(std::numeric_limits<int>::max())) {
    }
    return reading.result();
}

namespace {
// The shortest line a record can have: the fields a DataList line needs, empty, and a line end.
constexpr qsizetype ShortestRecordLine = 32;
} // namespace

ListFileReader::Reading::Reading(const QString& path)
    : shownPath_(QDir::toNativeSeparators(path)), file_(path) {
    done_ = true;
    if (!file_.open(QIODevice::ReadOnly)) {
        result_.error =
            QStringLiteral("%1 cannot be opened: %2").arg(shownPath_, file_.errorString());
        return;
    }
    QByteArray streamed;
    if (file_.isSequential()) {
        // A pipe or a device tells no size: it is read whole first.
        streamed = file_.readAll();
        end_ = streamed.size();
    } else {
        end_ = file_.size();
    }
    // Room for every record's number: no more records than lines long enough to be one.
    const qsizetype mostRecords = end_ / ShortestRecordLine + 2;
    numberDigits_ = int(QByteArray::number(mostRecords).size());
    const qsizetype total = end_ + 1 + mostRecords * (numberDigits_ + 1);
    // Places in the buffer are 32-bit numbers; a larger file is copied cell by cell.
    shared_ = total < qsizetype(std::numeric_limits<quint32>::max() / 2);
    // Made at its full size without being written: the parts not read yet cost no memory.
    bytes_.resize(shared_ ? total : end_ + 1);
    base_ = bytes_.data();
    base_[end_] = '\t';
    emptyAt_ = quint32(end_);
    numbersAt_ = end_ + 1;
    if (file_.isSequential()) {
        std::memcpy(base_, streamed.constData(), std::size_t(end_));
        filled_ = end_;
        if (shared_ && !isAscii(QByteArrayView(base_, end_)))
            shared_ = false;
        file_.close();
    }
    if (shared_) {
        for (TextCells& page : result_.table.pages)
            page.shareBuffer(bytes_);
        result_.table.rowTimes.shareBuffer(bytes_);
    }
    done_ = false;
    // A file of nothing but blanks holds no list.
    for (;;) {
        if (!onlyBlanks(QByteArrayView(base_, filled_)))
            return;
        if (filled_ == end_)
            break;
        if (!fill())
            return;
    }
    done_ = true;
    result_.ok = true;
    result_.empty = true;
    result_.note = QStringLiteral("%1 is empty: it holds no list.").arg(shownPath_);
}

bool ListFileReader::Reading::fill() {
    const qint64 wanted = qMin<qint64>(PartBytes, end_ - filled_);
    const qint64 got = file_.read(base_ + filled_, wanted);
    if (got < 0) {
        if (!head_.isEmpty())
            takeHead();
        result_.error =
            QStringLiteral("Reading %1 failed: %2").arg(shownPath_, file_.errorString());
        result_.errorLine = lineNumber_ + 1;
        done_ = true;
        return false;
    }
    // An ASCII part's cells are places in the buffer; from the first part that is not, cells are
    // copied (converted from Latin-1), the places taken before staying as they are.
    if (shared_ && !isAscii(QByteArrayView(base_ + filled_, got))) {
        shared_ = false;
        for (TextCells& page : result_.table.pages)
            page.keepOwnBytes();
        result_.table.rowTimes.keepOwnBytes();
    }
    filled_ += got;
    if (got == 0) { // cut short since it was opened
        end_ = filled_;
        base_[end_] = '\t';
        emptyAt_ = quint32(end_);
    }
    if (filled_ == end_)
        file_.close();
    return true;
}

void ListFileReader::Reading::makeRoom(qsizetype from, qsizetype firstLineBytes) {
    // The records the rest of the file holds if its lines are as long as the first, and an
    // eighth more: the cells' places then grow in one piece, not by copies as a long file comes.
    const qsizetype left = end_ - from;
    const qsizetype records =
        qMin(left / qMax<qsizetype>(1, firstLineBytes) * 9 / 8 + 1, left / ShortestRecordLine + 2);
    RecordTable& table = result_.table;
    // No record has been read yet: the cells start afresh, sharing the file's bytes or not.
    for (TextCells& page : table.pages) {
        page = TextCells();
        if (shared_)
            page.shareBuffer(bytes_, records * RecordTable::ColumnCount);
        else
            page.reserve(records * RecordTable::ColumnCount, left / 3 + 64);
    }
    table.rowTimes = TextCells();
    if (shared_)
        table.rowTimes.shareBuffer(bytes_, records * 2);
    else
        table.rowTimes.reserve(records * 2, records * 20);
}

TextCells::Span ListFileReader::Reading::numberCell(int n) {
    char* const out = base_ + numbersAt_;
    const auto size = std::to_chars(out, out + numberDigits_, n).ptr - out;
    out[size] = '\t';
    const TextCells::Span span{quint32(numbersAt_), quint32(size)};
    numbersAt_ += size + 1;
    return span;
}

void ListFileReader::Reading::mapLine(const LineCut& cut, int n) {
    RecordTable& table = result_.table;
    RecordTable::Pages& pages = table.pages;
    const bool dataList = result_.header.format == Kind::DataList;
    // DataList lines: U1 complete (number included), then U2, U3 and UT without their numbers.
    // RealTimeList lines: number, date and time, then the three phases and the totals.
    const int firstField = dataList ? 9 : 3;
    if (!shared_) {
        if (dataList)
            copyFields(cut, 0, 8, pages[RecordTable::U1]);
        else
            copyFields(cut, 1, 2, table.rowTimes);
        for (int page = dataList ? RecordTable::U2 : RecordTable::U1; page <= RecordTable::UT;
             ++page) {
            const int first = firstField + 8 * (page - (dataList ? 1 : 0));
            const int last = page == RecordTable::UT ? first + 6 : first + 7;
            copyNumber(n, pages[page]);
            copyFields(cut, first, last, pages[page]);
        }
        pages[RecordTable::UT].appendEmpty();
        return;
    }
    const char* const base = base_;
    const auto field = [&](int i) {
        const char* from = cut.begin(i);
        return TextCells::Span{quint32(from - base), quint32(cut.ends[std::size_t(i)] - from)};
    };
    const TextCells::Span number = numberCell(n);
    int next = firstField;
    if (dataList) {
        TextCells::Span* out = pages[RecordTable::U1].sharedSpans(RecordTable::ColumnCount);
        for (int k = 0; k < RecordTable::ColumnCount; ++k)
            out[k] = field(k);
    } else {
        TextCells::Span* out = table.rowTimes.sharedSpans(2);
        out[0] = field(1);
        out[1] = field(2);
    }
    for (int page = dataList ? RecordTable::U2 : RecordTable::U1; page <= RecordTable::UT; ++page) {
        TextCells::Span* out = pages[page].sharedSpans(RecordTable::ColumnCount);
        out[0] = number;
        const int fromFile = page == RecordTable::UT ? 7 : 8;
        for (int k = 1; k <= fromFile; ++k)
            out[k] = field(next++);
        if (page == RecordTable::UT)
            out[RecordTable::LastColumn] = {emptyAt_, 0};
    }
}

RecordTable ListFileReader::Reading::takeRecords() {
    RecordTable taken = std::move(result_.table);
    RecordTable& left = result_.table;
    left.wireType = taken.wireType;
    left.dateTime = taken.dateTime;
    left.interval = taken.interval;
    if (shared_) {
        for (TextCells& page : left.pages)
            page.shareBuffer(bytes_);
        left.rowTimes.shareBuffer(bytes_);
    } else {
        left.pages = {};
        left.rowTimes = {};
    }
    return taken;
}

void ListFileReader::Reading::takeHead() {
    if (headTaken_)
        return;
    headTaken_ = true;
    result_.header = ListHeader::read(head_);
    result_.table.wireType = result_.header.wireType;
    result_.table.dateTime = result_.header.dateTime;
    result_.table.interval = result_.header.interval;
}

void ListFileReader::Reading::finish() {
    takeHead();
    if (records_ == 0)
        result_.note = QStringLiteral("%1 holds no records.").arg(shownPath_);
    result_.ok = true;
    done_ = true;
}

bool ListFileReader::Reading::readMore(int records) {
    if (done_)
        return false;
    const char* const base = base_;
    const char* at = base + at_;
    LineCut cut;
    for (int read = 0; read < records;) {
        const char* const end = base + filled_;
        const bool whole = filled_ == end_; // the file is all in the buffer
        // A line is cut only when it is all in: its end, or the file's, has been read.
        const auto readOn = [&] {
            at_ = at - base;
            return fill();
        };
        // Nothing but blank lines up to the end of the file ends it like its end.
        const bool tableLine = lineNumber_ >= firstTableLine_;
        if (at >= end || (tableLine && onlyBlankLinesFrom(at, end))) {
            if (whole) {
                at_ = end_;
                finish();
                return false;
            }
            if (!readOn())
                return false;
            continue;
        }
        // A table line is cut into its fields as its end is looked for.
        const char* const lineEnd = tableLine ? cut.split(at, end) : lineEndFrom(at, end);
        // A CR last in the part read may be the first half of CR LF.
        if (!whole && (lineEnd == end || (*lineEnd == '\r' && lineEnd + 1 == end))) {
            if (!readOn())
                return false;
            continue;
        }
        const char* const next = nextLineFrom(lineEnd, end);
        const qsizetype length = lineEnd - at;

        const Kind kind = result_.header.format;
        if (lineNumber_ == 0) {
            head_ << QByteArrayView(at, length);
            result_.header.format = ListHeader::formatOf(head_.first());
            if (result_.header.format == Kind::Mes)
                firstTableLine_ = 1;
        } else if (lineNumber_ < firstTableLine_) {
            // Lines 1 to 3 hold the header texts; the empty line and the header row follow.
            if (lineNumber_ <= 3)
                head_ << QByteArrayView(at, length);
        } else {
            if (cut.count < fieldsNeeded(kind)) {
                takeHead();
                result_.errorLine = lineNumber_ + 1;
                result_.error = QStringLiteral("Line %1 of %2 has %3 fields where %4 are needed; "
                                               "the %5 records before it were read.")
                                    .arg(lineNumber_ + 1)
                                    .arg(shownPath_)
                                    .arg(cut.count)
                                    .arg(fieldsNeeded(kind))
                                    .arg(records_);
                at_ = lineEnd - base;
                done_ = true;
                return false;
            }
            const int n = lineNumber_ - firstTableLine_ + 1;
            if (n == 1)
                makeRoom(at - base, next - at);
            mapLine(cut, n);
            ++records_;
            // A ".mes" file's head is its header row and first record.
            if (n == 1 && kind == Kind::Mes)
                head_ << QByteArrayView(at, length);
            if (n == 1)
                takeHead();
            ++read;
        }
        at = next;
        ++lineNumber_;
    }
    at_ = at - base;
    return true;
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
        table.rowTimes.append(cells.text(first + 1));
        table.rowTimes.append(cells.text(first + 2));
    }
    return table;
}
