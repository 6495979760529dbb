#pragma once

#include "LiveReading.h"
#include "Quantities.h"
#include "RecordTable.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Comma-separated values for spreadsheets and scripts: one header line naming every quantity and
// its unit, then one line per sample or record. Fields are quoted as RFC 4180 asks (a field with
// a comma, a quote or a line break goes in quotes, its quotes doubled), lines end in CR LF, the
// text is UTF-8, numbers always take "." as decimal point and times are ISO 8601 local time with
// the UTC offset. A text cell that a spreadsheet would run as a formula (it starts with "=", "+",
// "-", "@", a tab or a CR and is no plain number) is written with an apostrophe in front, so it
// stays text: a garbled meter text or a file's header must not become a formula. Numbers,
// negatives included, stay numbers. Powers are in kilo-units in every layout, so files from the
// live values and from the logger line up.
//
// Two layouts share the 31 quantity columns:
//   live samples:   "Time", then the 31 live values scaled from the meter's counts;
//   record tables:  "Record", then the 31 values of the four pages side by side.
class CsvWriter {
public:
    // One cell as it goes into a line: made safe from formulas, then quoted where needed.
    static QString field(const QString& cell);
    static QByteArray line(const QStringList& fields);

    // "2026-05-24T15:30:52+02:00".
    static QString isoTime(const QDateTime& at);

    static QStringList quantityNames();
    static QStringList liveHeader();
    static QStringList liveRow(const QDateTime& at, const LiveReading& reading);
    // The 31 values of a live row, without its time.
    static QStringList liveValues(const LiveReading& reading);
    // The same row from the counts a list keeps for a later export.
    static QStringList liveRow(const QDateTime& at, const Quantities::Counts& counts);

    // A single record of the logger: "Record", "Wiring", "Time", then the 31 quantities.
    static QStringList singleHeader();
    // `leading` fields as they are, then each of `cells` as tableNumber() writes it.
    static QStringList valueRow(const QStringList& leading, const QStringList& cells);

    static QStringList tableHeader();
    static QStringList tableRow(const RecordTable& table, int recordIndex, TableKind source);
    // Every record of the table, header first; false with `error` set when the file could not be
    // written (an earlier file of that name is then left as it was).
    static bool writeTable(const QString& path, const RecordTable& table, TableKind source,
                           QString& error);
    // Ready lines (header first) to a file, replaced only once written completely.
    static bool writeLines(const QString& path, const QList<QByteArray>& lines, QString& error);

    // A cell text as a CSV number: blanks dropped, a lone decimal comma made a point; a text that
    // is no number stays as it is. `toKilo` moves a plain value three places (units to kilo-units)
    // and takes a " k" mark as already kilo.
    static QString tableNumber(const QString& cell, bool toKilo);
};
