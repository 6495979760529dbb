#pragma once

#include <QByteArray>
#include <QString>

// Whether the bytes a download gathered are the record set that was asked for. A meter that
// pauses past the stall limit and then goes on sends the rest of that set into whatever is asked
// next; such bytes must never be shown under another set's name, nor as a set of their own.
//
// The header has to read as a header (a wiring and an interval the meter knows) and its start
// date and time have to be the ones the listing gave for the set; and no more than one record's
// worth of bytes may follow the set's length, since a healthy meter sends exactly that length.
namespace RecordSetCheck {

struct Result {
    bool ok = true;
    // For the user, when not ok: what arrived instead of the set.
    QString problem;
};

// `text` as gathered (possibly cut short); `listedStart` the start as the listing showed it,
// "yyyy/mm/dd hh:nn:ss" (empty: the meter did not tell, and the date is not compared);
// `expected` the set's length from the listing. A text too short to hold a header passes: no
// record of it can be shown anyway.
Result check(const QByteArray& text, const QString& listedStart, qsizetype expected);

// The header's texts as they arrived, for a message: control bytes shown as '.'.
QString headerAsText(const QByteArray& text);

} // namespace RecordSetCheck
