#pragma once

#include "LiveReading.h"
#include "Quantities.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <bitset>

// One reading as the JSON object a broker carries:
//   {"time":"2026-05-24T15:30:52+02:00","wiring":"3P4W","V1":231.5,...,"Theta":0.0}
// "time" is the CSV's ISO 8601 time; the quantities follow in wall index order under their JSON
// keys, each with the very digits the CSV file gives the same count. A quantity marked as
// overloaded is null, and its key is listed in "overload"; a count that is no number is null as
// well.
class ReadingJson {
public:
    using Overloads = std::bitset<Quantities::Count>;

    static QByteArray build(const QDateTime& at, const QString& wiring,
                            const Quantities::Counts& counts, const Overloads& overloaded = {});
    // A live reading at `at`, with the wiring it reports.
    static QByteArray build(const QDateTime& at, const LiveReading& reading);
};
