#pragma once

#include "ListHeader.h"
#include "LiveReading.h"
#include "RecordTable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The CSV layouts of tarnwell-cli, on the program's own CSV cells: every row says when it was
// measured and on which wiring, so a file stands on its own once it is away from the meter.
//   live:             "Time", "Wiring", then the 31 quantities;
//   logger download:  "Record", "Wiring", "Time", then the 31 quantities (as a single record).
namespace CliCsv {
QStringList liveHeader();
QStringList liveRow(const QDateTime& at, const QString& wiring, const LiveReading& reading);

QStringList setHeader();
// Record `recordIndex` of a downloaded set; `time` is empty when the set's times are unknown.
QStringList setRow(const RecordTable& table, int recordIndex, const QString& wiring,
                   const QString& time);

// What a downloaded record set's head tells, for its rows: the first record stands at the set's
// start, each further one an interval later. `listedStart` is the set's start as the set
// information tells it ("yyyy/mm/dd hh:nn:ss"); when it does not read as a time, the start is taken
// from the header's date and time text.
ListHeader recordSetHead(const RecordTable& table, const QString& listedStart);
// A time for the CSV: ISO 8601 with the UTC offset; empty for an unknown time.
QString timeCell(const QDateTime& at);
} // namespace CliCsv
