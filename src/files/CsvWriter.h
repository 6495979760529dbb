#pragma once

#include "ListHeader.h"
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
// Two layouts share the 31 quantity columns, and every row says when it was measured and on which
// wiring, so a file stands on its own once it is away from the meter:
//   live samples:  "Time", "Wiring", then the 31 live values scaled from the meter's counts
//                  (tarnwell-cli live, the real-time list's "Export CSV");
//   records:       "Record", "Wiring", "Time", then the 31 values of the four pages side by side
//                  (tarnwell-cli logger download and the record table windows' "Export CSV" of
//                  the same table give the same file; a single record).
class CsvWriter {
public:
    // One cell as it goes into a line: made safe from formulas, then quoted where needed.
    static QString field(const QString& cell);
    static QByteArray line(const QStringList& fields);

    // "2026-05-24T15:30:52+02:00".
    static QString isoTime(const QDateTime& at);

    static QStringList quantityNames();

    static QStringList liveHeader();
    static QStringList liveRow(const QDateTime& at, const QString& wiring,
                               const Quantities::Counts& counts);
    static QStringList liveRow(const QDateTime& at, const QString& wiring,
                               const LiveReading& reading);

    // What a record set's head tells for its rows: the first record stands at the start, each
    // further one an interval later. `listedStart` is the set's start as the set information
    // tells it ("yyyy/mm/dd hh:nn:ss"); when it does not read as a time, the start is the one
    // the header's date and time text gives.
    static ListHeader setHead(const RecordTable& table, const QString& listedStart = QString());

    // "Record", "Wiring", "Time", then the 31 quantities.
    static QStringList recordHeader();
    // `leading` fields as they are, then each of `cells` as tableNumber() writes it.
    static QStringList valueRow(const QStringList& leading, const QStringList& cells);
    // Record `recordIndex` of a table. Its time is the one its row was taken at where the table
    // keeps it (a real-time list), else the one `head` gives it; empty when neither tells.
    static QStringList recordRow(const RecordTable& table, int recordIndex, TableKind source,
                                 const ListHeader& head);
    // Every record of the table, header first.
    static QList<QByteArray> recordLines(const RecordTable& table, TableKind source,
                                         const ListHeader& head);
    // Every record of the table with the times its header texts tell, header first; false with
    // `error` set when the file could not be written (an earlier file of that name is then left
    // as it was).
    static bool writeTable(const QString& path, const RecordTable& table, TableKind source,
                           QString& error);
    // Ready lines (header first) to a file, replaced only once written completely.
    static bool writeLines(const QString& path, const QList<QByteArray>& lines, QString& error);

    // A cell text as a CSV number: blanks dropped, a lone decimal comma made a point; a text that
    // is no number stays as it is. `toKilo` moves a plain value three places (units to kilo-units)
    // and takes a " k" mark as already kilo.
    static QString tableNumber(const QString& cell, bool toKilo);
};
