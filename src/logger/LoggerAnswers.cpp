#include "LoggerAnswers.h"

#include "DisplayRules.h"

#include <QLocale>
#include <cmath>

namespace LoggerFrames {
CommandFrame Counts() {
    return CommandFrame::make('F', 1);
}
CommandFrame SingleRecord(std::uint8_t n) {
    return CommandFrame::make('F', 3, n, 2);
}
CommandFrame SetInfo(std::uint8_t set) {
    return CommandFrame::make('F', 4, set, 1);
}
CommandFrame SetData(std::uint8_t set) {
    return CommandFrame::make('F', 4, set, 2);
}
CommandFrame ClearSingleRecords() {
    return CommandFrame::make('F', 5);
}
CommandFrame ClearRecordSets() {
    return CommandFrame::make('F', 6);
}
CommandFrame MemorySize() {
    return CommandFrame::make('F', 7);
}
} // namespace LoggerFrames

namespace {
constexpr char EchoF = 0x46;

int byteAt(const QByteArray& a, int k) {
    return std::uint8_t(a.at(k));
}

// Bytes first..first+3 as a big-endian number; nothing when the answer is too short or the
// number does not fit a signed 32-bit value (the meter never sends one that large).
std::optional<qint32> u32(const QByteArray& a, int first) {
    if (a.size() < first + 4 || byteAt(a, first) >= 0x80)
        return std::nullopt;
    return qint32(quint32(byteAt(a, first)) << 24 | quint32(byteAt(a, first + 1)) << 16 |
                  quint32(byteAt(a, first + 2)) << 8 | quint32(byteAt(a, first + 3)));
}

QString padded(int value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}
} // namespace

namespace LoggerAnswers {

LoggerCounts counts(const QByteArray& answer) {
    LoggerCounts c;
    if (answer.isEmpty() || answer.at(0) != EchoF)
        return c;
    if (answer.size() > 1)
        c.singleRecords = std::uint8_t(answer.at(1));
    if (answer.size() > 2)
        c.recordSets = std::uint8_t(answer.at(2));
    return c;
}

MemorySizes memorySizes(const QByteArray& answer) {
    MemorySizes m;
    const auto size = u32(answer, 1);
    if (!size)
        return m;
    m.size = padded(*size, 2);
    if (const auto remain = u32(answer, 5))
        m.remain = padded(*remain, 2);
    return m;
}

SetInfo setInfo(const QByteArray& answer) {
    SetInfo info;
    const auto size = u32(answer, 1);
    if (!size)
        return info;
    info.byteSize = *size;
    if (answer.size() < 12)
        return info;
    const int year = byteAt(answer, 5) << 8 | byteAt(answer, 6);
    info.dateTime = padded(year, 4) + u'/' + padded(byteAt(answer, 7), 2) + u'/' +
                    padded(byteAt(answer, 8), 2) + u' ' + padded(byteAt(answer, 9), 2) + u':' +
                    padded(byteAt(answer, 10), 2) + u':' + padded(byteAt(answer, 11), 2);
    return info;
}

float recordCount(qint64 byteSize) {
    return (float(byteSize) - float(RecordSetHeaderBytes)) / float(LoggedRecordBytes);
}

double recordsOfLength(qint64 byteSize) {
    return double(byteSize - RecordSetHeaderBytes) / LoggedRecordBytes;
}

QString recordCountText(float records) {
    QString text = QString::number(records, 'g', 7);
    return text.replace(u'.', DisplayRules::decimalSeparator(QLocale()));
}

qsizetype expectedBytes(double records) {
    // A count that came from a byte length gives that length back (a double is exact to far
    // below a byte here); a byte more than the meter sends would never arrive.
    return qsizetype(std::llround(RecordSetHeaderBytes + LoggedRecordBytes * records));
}

int wholeRecords(qsizetype received) {
    return received <= RecordSetHeaderBytes
               ? 0
               : int((received - RecordSetHeaderBytes) / LoggedRecordBytes);
}

} // namespace LoggerAnswers
