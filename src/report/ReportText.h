#pragma once

#include "ReportFigures.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// The words of the power quality report, the same on paper and on screen: the header as label
// and value, one verdict line per check, and the numbers as the report writes them ("." as
// decimal point, times as ISO 8601 local time with the UTC offset). A verdict states what the
// data shows and on how many samples, never more.
class ReportText {
public:
    static QString title() { return QStringLiteral("Power quality report"); }

    static QList<QPair<QString, QString>> header(const ReportFigures& f);
    static QStringList verdicts(const ReportFigures& f);
    // What the statistics leave out and how percentiles are taken, for the foot of the table.
    static QStringList notes(const ReportFigures& f);

    static QString number(double value, int decimals);
    static QString number(const std::optional<double>& value, int decimals);
    static QString percent(const std::optional<double>& value);
    // "2026-05-24T15:30:52+02:00".
    static QString isoTime(const QDateTime& at);
    // "1 d 3 h 46 min 40 s", "5 s".
    static QString duration(double seconds);
};
