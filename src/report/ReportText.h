#pragma once

#include "ReportBuilder.h"
#include "ReportFigures.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// The words of the power quality report, the same on paper and on screen: the cover's label and
// value lines, one verdict line per check, and the numbers as the report writes them ("." as
// decimal point, times as ISO 8601 local time with the UTC offset). A verdict states what the
// data shows and on how many samples, never more.
class ReportText {
public:
    static QString title() { return QStringLiteral("Power quality report"); }

    static QStringList verdicts(const ReportFigures& f);
    // What the statistics leave out and how percentiles are taken, for the foot of the table.
    static QStringList notes(const ReportFigures& f);

    // The cover: who and where, the recording, then one verdict per question a client asks
    // (does the supply meet EN 50160, what happened, what is the demand).
    static QList<QPair<QString, QString>> site(const ReportSite& site);
    static QList<QPair<QString, QString>> recording(const ReportResult& r);
    static QList<QPair<QString, QString>> coverVerdicts(const ReportResult& r);
    // Beside the statistics: current unbalance, neutral current, and what each figure left out.
    static QStringList moreChecks(const ReportResult& r);
    // "2026-05-24T15:30:52+02:00" of a time in ms since the epoch.
    static QString isoTimeMs(qint64 ms);

    static QString number(double value, int decimals);
    static QString number(const std::optional<double>& value, int decimals);
    static QString percent(const std::optional<double>& value);
    // "2026-05-24T15:30:52+02:00".
    static QString isoTime(const QDateTime& at);
    // "1 d 3 h 46 min 40 s", "5 s".
    static QString duration(double seconds);
};
