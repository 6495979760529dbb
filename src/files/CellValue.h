#pragma once

#include <QByteArrayView>
#include <QStringView>

// The number a table cell stands for, for the graphs and for the report.
//
// The meter writes an overload as "OL" (positive) or "-OL" (negative). Anything else is read by
// its leading decimal number, the way a number parser stops at the first character that cannot
// continue it: "231.5V" is 231.5. A text without a leading number (empty, blanks, words) is
// unreadable. Two things go beyond that plain reading, because the program's own list files
// contain them:
// - the decimal mark may be a comma as well as a point (rows are written with the desktop's
//   decimal separator), so "230,4" is 230.4 and not 230;
// - a power written in kilo-units ("12.3 k", from a recorded row) is 12300, in the same unit as
//   the smaller values of its column.
class CellValue {
public:
    enum class Kind { Number, Overload, NegativeOverload, Unreadable };
    struct Reading {
        Kind kind = Kind::Unreadable;
        double value = 0; // the number, for Kind::Number; 0 otherwise
        bool isNumber() const { return kind == Kind::Number; }
        bool isOverload() const { return kind == Kind::Overload || kind == Kind::NegativeOverload; }
    };

    // What a cell holds. The bytes form is the same rule for texts kept as UTF-8 (TextCells).
    static Reading read(QStringView text);
    static Reading read(QByteArrayView utf8);

    // As the graphs plot it: overloads at the substitutes the caller passes, an unreadable text 0.
    static double toValue(QStringView text, double upperOverload, double lowerOverload);
    // The leading number of a text alone (no overload handling); 0 when there is none.
    static double leadingNumber(QStringView text);
};
