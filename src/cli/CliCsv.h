#pragma once

#include "LiveReading.h"
#include "RecordTable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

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

// What a record set's header texts tell, for its rows. The first record stands at the set's
// start, each further one an interval later.
struct SetTimes {
    QString wiring;                 // "3P4W"
    std::optional<QDateTime> start; // local time
    std::optional<int> intervalSeconds;
    bool known() const { return start && intervalSeconds; }
    // ISO 8601 with the UTC offset; empty when the start or the interval is unknown.
    QString timeOf(int recordIndex) const;
};
// `start` is the set's start as the set information tells it ("yyyy/mm/dd hh:nn:ss"); when it
// does not read as a time, the start is taken from the header's date and time text.
SetTimes setTimes(const RecordTable& table, const QString& start);

// "Wiring : 3P4W" -> "3P4W": the text after its label, blanks dropped.
QString headerValue(const QString& text);
// "Interval : 5 Sec" -> 5, "1 Min" -> 60, "2min" -> 120; nothing for a text without a duration.
std::optional<int> intervalSeconds(const QString& text);
// A date "yyyy/mm/dd" (or "yy/mm/dd") and a time "hh:mm:ss" found in the text, as local time.
std::optional<QDateTime> dateTimeIn(const QString& text);
} // namespace CliCsv
