#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class GridModel;
struct RecordTable;

// Writers of the program's text tables: the ".mes" rollover file, and the two kinds of list data
// file ("RealTimeList" and "DataList"). Lines end in CR LF; every cell is followed by a tab. A file
// is replaced only once it has been written completely, so a failed save never destroys an
// earlier file of the same name.
class ListFileWriter {
public:
    struct Result {
        bool ok = false;
        QString error; // why it failed, for the user
    };
    // Called with each table row number as it is written (0 = header row).
    using Progress = std::function<void(int row)>;

    // Every row of the grid, header first, no title lines.
    static Result WriteMesFile(const QString& path, const GridModel& grid,
                               const Progress& progress = {});
    // Title lines from the first sample row, the wiring text and the PC interval, then the grid.
    static Result WriteRealTimeList(const QString& path, const GridModel& grid,
                                    const QString& wiringText, float pcIntervalMs,
                                    const Progress& progress = {});
    // The table's three header texts, then its header row and records (33 cells a line).
    static Result WriteDataList(const QString& path, const RecordTable& table,
                                const Progress& progress = {});

    // For a RealTimeList written row by row as samples come: the five title lines (the fifth
    // empty), from the first sample's date and time cells; and one table line, each cell followed
    // by a tab. Both as single-byte text with CR LF line ends.
    static QByteArray realTimeListTitle(const QString& wiringText, const QString& firstDate,
                                        const QString& firstTime, float pcIntervalMs);
    static QByteArray tableLine(const QStringList& cells);
};
