#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

struct RecordTable;

// What the head of a list tells: when its first record was taken, how far apart its records are
// and on which wiring the meter measured. The program's one reader of these facts, for the three
// kinds of list it reads:
//   "RealTimeList" file:  "Wire Type :<tab>3P4W", "Date & Time :<tab>2026/05/24  15:30:52",
//                         "Interval :<tab>5sec" on lines 1 to 3;
//   "DataList" file:      the logger's texts on lines 1 to 3, "Wiring : 3P4W",
//                         "Start Date : 2026/05/24 15:30:52", "Interval : 1 Min";
//   ".mes" file:          no title lines; the first record's date and time cells.
// The same three texts are what a RecordTable and its window carry, and they are kept unchanged;
// the facts are read out of them leniently, since the texts come from the meter, from files other
// programs may have touched, and from earlier versions of this program.
class ListHeader {
public:
    enum class Format { DataList, RealTimeList, Mes };

    Format format = Format::DataList;
    // The three header texts as a record table holds them (label, tab and value).
    QString wireType, dateTime, interval;

    // The first record's local time; invalid when the header gives none, and then `startProblem`
    // says why.
    QDateTime start;
    QString startProblem;
    // Seconds between records; nothing when the header gives no positive duration with a unit.
    std::optional<double> intervalSeconds;
    // The meter's wiring code (0 = 1P2W ... 4 = 3P4W, as the live frame numbers it), nothing for
    // a wiring the program does not know.
    std::optional<std::uint8_t> wiringCode;
    // "3P4W" for a known wiring; otherwise the header's own word for it with its blanks dropped
    // (empty when the header says nothing), so that nothing the meter said is lost.
    QString wiringText;

    bool wiringKnown() const { return wiringCode.has_value(); }
    // The local time of record `recordIndex` (0 = the first): the start plus that many intervals;
    // invalid when the start or the interval is unknown.
    QDateTime timeOf(int recordIndex) const;
    static QDateTime timeOf(const QDateTime& start, double intervalSeconds, int recordIndex);

    // The kind of list by its first line: "RealTimeList", the real-time list's header row (a
    // ".mes" file), anything else a DataList.
    static Format formatOf(QByteArrayView firstLine);
    // From the first lines of a file (single-byte text; a line end left on a line is ignored):
    // for a list data file its lines 0 to 3, for a ".mes" file its header row and first record.
    // Missing lines read as empty texts.
    static ListHeader read(const QList<QByteArrayView>& lines);
    // From the three header texts, as a record table or its window holds them.
    static ListHeader fromTexts(const QString& wireType, const QString& dateTime,
                                const QString& interval, Format format = Format::DataList);
    static ListHeader of(const RecordTable& table);

    // The header texts of a real-time list, as its file, its table and its printout carry them:
    // from the wiring shown on the main window, the first sample's date and time cells and the
    // PC sampling interval.
    static ListHeader realTime(const QString& wiringText, const QString& firstDate,
                               const QString& firstTime, float pcIntervalMs);
    // The PC sampling interval in seconds as the real-time list writes it: "5", "1.5".
    static QString secondsText(float pcIntervalMs);

    // The single rules, for a text on its own: a date ("yyyy/mm/dd", "yy/mm/dd" counting from
    // 2000; "-" and "." also separate) followed by a time ("hh:mm" or "hh:mm:ss");
    struct Start {
        QDateTime at;    // invalid when the text gives none
        QString problem; // why, when invalid
    };
    static Start startIn(const QString& text);
    // a duration, a number (with "." or "," before a fraction) and its unit (s, sec, second, m,
    // min, minute, h, hr, hour, with or without a plural "s", any case): "1.5 min" is 90 s;
    static std::optional<double> secondsIn(const QString& text);
    // and a wiring named by its code anywhere in the text, in any case.
    static std::optional<std::uint8_t> wiringIn(const QString& text);
};
