#pragma once

#include "CommandFrame.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <optional>

// The meter's "F" group: the frames the program sends and what it takes from the answers. Every
// multi-byte number in an answer is unsigned and big-endian; byte 0 echoes the letter "F".
namespace LoggerFrames {
CommandFrame Counts();                     // "F" 1
CommandFrame SingleRecord(std::uint8_t n); // "F" 3 n 2
CommandFrame SetInfo(std::uint8_t set);    // "F" 4 n 1
CommandFrame SetData(std::uint8_t set);    // "F" 4 n 2
CommandFrame ClearSingleRecords();         // "F" 5
CommandFrame ClearRecordSets();            // "F" 6
CommandFrame MemorySize();                 // "F" 7
} // namespace LoggerFrames

// Bytes of a record set's text: the header, then one fixed-width line per record.
constexpr int RecordSetHeaderBytes = 215;
constexpr int LoggedRecordBytes = 270;
// Set numbers travel in one byte.
constexpr int LastSetNumber = 255;

// What an answer told. A value the answer did not reach (too short, or a 32-bit number with its
// top bit set) is left empty, and so is every value after it: the caller keeps what it had.
struct LoggerCounts {
    std::optional<std::uint8_t> singleRecords;
    std::optional<std::uint8_t> recordSets;
};
struct MemorySizes {
    std::optional<QString> size;   // formatted "00"
    std::optional<QString> remain; // formatted "00"
};
struct SetInfo {
    std::optional<qint64> byteSize;  // SetByteSize, as the meter sent it
    std::optional<QString> dateTime; // "yyyy/mm/dd hh:nn:ss"
};

namespace LoggerAnswers {
// "F" 1: nothing unless byte 0 is "F".
LoggerCounts counts(const QByteArray& answer);
MemorySizes memorySizes(const QByteArray& answer);
SetInfo setInfo(const QByteArray& answer);

// Records of a set of `byteSize` bytes as the list shows them, in single precision: a length that
// does not fit gives a fraction (1025 bytes: 3; 890: 2.5).
float recordCount(qint64 byteSize);
// That count as the list shows it: up to 7 significant digits, no trailing zeros.
QString recordCountText(float records);
// The same count in double precision, for the download: expectedBytes() gives the byte length
// back exactly for any length a 32-bit answer can tell. The single-precision figure loses whole
// bytes above some 8.8 MB.
double recordsOfLength(qint64 byteSize);
// Bytes of a set of `records` records, to the nearest whole byte.
qsizetype expectedBytes(double records);
// Whole records among the first `received` bytes of a set's text.
int wholeRecords(qsizetype received);
} // namespace LoggerAnswers
