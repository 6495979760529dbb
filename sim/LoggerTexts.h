#pragma once

#include "LoadModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>

// The fixed-width texts in which the meter hands out its logged data: a record set (a header
// followed by one line per record) and a single record. Values are right-aligned in blanks.
class LoggerTexts {
public:
    static constexpr int HeaderBytes = 215;
    static constexpr int RecordBytes = 270;
    static constexpr int SingleRecordBytes = 466;

    static QString wiringName(std::uint8_t wiring);
    static QString intervalName(std::uint8_t intervalIndex);

    static QByteArray recordSetHeader(std::uint8_t wiring, const QDateTime& start,
                                      std::uint8_t intervalIndex);
    // `overloaded`: a few cells read "OL" or "-OL", as the meter writes a value past its range
    // (phase 1's current and apparent power, phase 2's and the total reactive power).
    static QByteArray loggedRecord(const LiveValues& values, bool overloaded = false);
    static QByteArray singleRecord(int number, std::uint8_t wiring, const QDateTime& taken,
                                   const LiveValues& values, bool overloaded = false);
};
