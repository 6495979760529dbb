#pragma once

#include "Quantities.h"
#include "RecordTable.h"

#include <QByteArray>
#include <QString>

// A byte that is no character of a logged text: C0 and C1 controls and DEL. The meter writes none;
// they come from a garbled line (a lost byte shifts a record's CR LF into its last field) and
// would break a saved list file's lines and columns.
bool isControlByte(char byte);

// The field `length` bytes long at 1-based byte `start` of a logged text, one character per byte
// (Latin-1), blanks kept and every control byte made a blank. A field that runs past the end, or
// an empty text, gives an empty text: never a part of a field.
QString ExtractField(const QByteArray& text, int start, int length);

// Every blank removed: the logged values are right-aligned in blanks and shown without them.
QString WithoutBlanks(const QString& text);

// Turns the text of a downloaded record set into the table the record table windows show.
class RecordSetParser {
public:
    struct Field {
        RecordTable::Page page;
        int column;
        int position; // 1-based, in record 1
        int width;
    };
    // The 31 value fields of a logged record, in page and column order.
    static const Field* fields();
    static constexpr int FieldCount = Quantities::Count;

    // Header texts and `records` rows (a fraction drops the last partial record). Column 0 holds
    // the record number, columns 1..8 the fields with their blanks (control bytes included)
    // removed, page UT column 8 is empty. A field beyond the end of the text leaves its cell empty;
    // the row is still added.
    static RecordTable ParseRecordSet(const QByteArray& text, double records);
};
