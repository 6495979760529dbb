#pragma once

#include <QString>
#include <QStringList>

class TextCells;

// The real-time list as printed: the wiring, the first sample's date and time and the PC
// interval as three title lines, an empty line, the dashed column header, then one line per
// sample: the row number with at least five digits, two blanks, and the values of V1 through
// Theta (the date and time left out), each followed by blanks up to 9 characters. A value of 9
// characters or more is followed by one blank, and the values after it come back to their
// columns as soon as there is room.
class ListPrintout {
public:
    static constexpr int FieldWidth = 9;
    static constexpr int HeadLines = 5; // lines before the first sample

    static QString columnHeader();
    // The sample row that starts at cell `first` of `rows` (34 cells a row).
    static QString sampleLine(const TextCells& rows, qsizetype first);
    // `rows`: the list's sample rows, 34 cells each, row after row.
    static QStringList lines(const TextCells& rows, const QString& wiringText, float pcIntervalMs);
};
