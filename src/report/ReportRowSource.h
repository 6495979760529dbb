#pragma once

#include "ListHeader.h"
#include "ReportInput.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

// The rows of a recording file one at a time, for the report: nothing but the line being read is
// held, so a file of any length is reported in the memory of a few rows. It reads the list data
// files (RealTimeList, DataList, .mes) and the program's own CSV files (the live layout "Time",
// "Wiring", 31 quantities; a record set's "Record", "Wiring", "Time", 31 quantities).
//
// Each row carries its own time: a real-time list, a .mes journal and a CSV give it on the row; a
// DataList only its start and interval, so its record n stands n intervals after the start. Each
// cell is read by the program's one cell-value rule, in the report's units (powers in kilo-units);
// an "OL" cell is an overload, a cell without a number unreadable.
class ReportRowSource {
public:
    enum class Layout { RealTimeList, DataList, Mes, LiveCsv, RecordCsv };

    // Opens the file and reads its head; false with `error()` set when it cannot be read, holds
    // no recognisable head, or no row at all.
    bool open(const QString& path);
    // The next row; false at the end of the file or where reading stopped (then `error()` says
    // why, naming the line; the rows before it were delivered).
    bool next(ReportRow& row);

    Layout layout() const { return layout_; }
    bool isCsv() const { return layout_ == Layout::LiveCsv || layout_ == Layout::RecordCsv; }
    // The head's facts; for a CSV file the wiring and start of its first row.
    const ListHeader& header() const { return header_; }
    QString wiringText() const { return header_.wiringText; }
    // The interval the head gives; nothing for a .mes journal or a CSV file (their rows' times
    // tell it).
    std::optional<double> intervalSeconds() const { return header_.intervalSeconds; }
    std::size_t rowsRead() const { return rows_; }
    QString error() const { return error_; }
    // Rows whose own time could not be read and that took the one before's plus an interval.
    std::size_t rowsWithoutTime() const { return untimed_; }

    // "2026/05/24" + "15:30:52" as local time, in ms since the epoch; nothing when unreadable.
    static std::optional<qint64> listTimeMs(QByteArrayView date, QByteArrayView time);
    // "2026-05-24T15:30:52+02:00" (fractions of a second and "Z" too), in ms since the epoch.
    static std::optional<qint64> isoTimeMs(QByteArrayView text);

private:
    bool readLine();
    bool fail(const QString& why);
    bool parseListRow(ReportRow& row);
    bool parseCsvRow(ReportRow& row);
    // The 31 quantities from `first` on into the row; false (and told) when the line is short.
    template <typename Fields> bool takeQuantities(ReportRow& row, const Fields& fields, int first);
    void take(ReportRow& row, int w, QByteArrayView cell) const;
    void timeRow(ReportRow& row, std::optional<qint64> own);

    QFile file_;
    QString shown_;
    Layout layout_ = Layout::DataList;
    ListHeader header_;
    QByteArray line_;
    bool pending_ = false; // line_ holds a row already read with the head
    int lineNumber_ = 0;   // 1-based, of line_
    std::size_t rows_ = 0, untimed_ = 0;
    std::optional<qint64> startMs_, lastMs_;
    QString error_;
    double powerScale_ = 1;
    // A local hour's start, so most rows need no time zone look-up.
    mutable qint64 hourKey_ = -1, hourMs_ = 0;
};
