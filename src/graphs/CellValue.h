#pragma once

#include <QStringView>

// The number a table cell stands for when it is plotted.
//
// The meter writes an overload as "OL" (positive) or "-OL" (negative); those take the substitutes
// the caller passes. Anything else is read by its leading decimal number, the way a number parser
// stops at the first character that cannot continue it: "231.5V" is 231.5, an empty or
// non-numeric text 0. Two things go beyond that plain reading, because the program's own list
// files contain them:
// - the decimal mark may be a comma as well as a point (rows are written with the desktop's
//   decimal separator), so "230,4" is 230.4 and not 230;
// - a power written in kilo-units ("12.3 k", from a recorded row) is 12300, in the same unit as
//   the smaller values of its column.
class CellValue {
public:
    static double toValue(QStringView text, double upperOverload, double lowerOverload);
    // The leading number of a text alone (no overload handling); 0 when there is none.
    static double leadingNumber(QStringView text);
};
