#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One reading as the JSON object a broker carries:
//   {"time":"2026-05-24T15:30:52+02:00","wiring":"3P4W","V1":231.5,...,"Theta":0.0}
// Keys are the recorded columns' names without their units ("V1 (V)" -> "V1"), in column order;
// numbers are the recorded cells as they stand, so a consumer reads the same digits as the CSV
// file. A cell holding the meter's overload mark ("OL", "-OL") is null, and its key is listed in
// "overload"; any other cell that is no number is null as well.
class ReadingJson {
public:
    static QByteArray build(const QString& time, const QString& wiring, const QStringList& columns,
                            const QStringList& cells);
    // "V1 (V)" -> "V1"; "PF" stays.
    static QString key(const QString& column);
    static bool isOverload(const QString& cell);
    // A text that JSON takes as a number as it is: "-12.50", "0", "3e5"; not "1.", ".5", "01".
    static bool isJsonNumber(const QString& text);
};
