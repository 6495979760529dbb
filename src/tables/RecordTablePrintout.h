#pragma once

#include "RecordTable.h"

#include <QString>
#include <QStringList>

// One page (phase) of a record table as printed: the table's three header texts, an empty line,
// the phase's column heading, an empty line, then one line per record: nine left-aligned fields
// of 10 characters, the record number with at least four digits.
class RecordTablePrintout {
public:
    static constexpr int FieldWidth = 10;
    static constexpr int HeadLines = 6; // lines before the first record

    static QString phaseHeading(RecordTable::Page page);
    static QString recordLine(const RecordTable& table, int recordIndex, RecordTable::Page page);
    static QStringList lines(const RecordTable& table, RecordTable::Page page);
};

// The question "Print" asks before a record table is printed, and what an answer means.
class PhasePrompt {
public:
    enum class Outcome {
        Cancel,   // empty answer: the user cancelled or cleared the box
        AskAgain, // a number below 0 or above 3
        Print,    // exactly "0", "1", "2" or "3": print that page
        Nothing,  // any other text (1.5, 01, a word): nothing is printed
    };
    struct Answer {
        Outcome outcome = Outcome::Cancel;
        RecordTable::Page page = RecordTable::U1;
    };

    static QString text();
    static QString defaultAnswer() { return QStringLiteral("0"); }
    static Answer judge(const QString& answer);
    // The number a text starts with, as the input box's answer is read: blanks are ignored, a
    // sign, digits, a decimal point and an exponent are taken up to the first other character;
    // a text that starts with no number reads 0.
    static double numericValue(const QString& text);
};
