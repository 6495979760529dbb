#pragma once

#include <QString>
#include <QStringList>

// The fixed-width fields of the text printouts (the real-time list and the record tables).
class PrintFields {
public:
    // `text` followed by blanks up to `width` characters; a longer text is kept whole, with no
    // blank after it.
    static QString padded(const QString& text, int width);
    // A number cell with at least `digits` digits, leading zeros ("0000": 7 gives 0007), rounded
    // to a whole number half away from zero; a text that is not a number stays as it is.
    static QString zeroPadded(const QString& cell, int digits);
    // Fields side by side in columns of `width` characters, each left-aligned at the start of its
    // column. A text that fills its column exactly runs into the next field; a longer one is kept
    // whole and pushes the next field one blank after it, and the fields after that come back to
    // their columns as soon as there is room.
    static QString columns(const QStringList& fields, int width);
};
