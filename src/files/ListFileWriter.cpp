/*
 * Writes the program's tab-separated list files through one in-memory buffer that a LineSink
 * commits to a QSaveFile in a single write. Each writer opens the sink with a size estimate,
 * appends any title lines and then its rows into the buffer, and ends each row with CR LF. Rows
 * are written by GridModel::appendFileLine or TextCells::appendLineLatin1To, which append straight
 * into sink.buffer(). finish then commits and turns the outcome into a Result. The sink must be
 * opened before anything is appended, and commit is the last call: it empties the buffer and
 * either replaces the target file or cancels the write.
 */
#include "ListFileWriter.h"

#include "GridModel.h"
#include "ListHeader.h"
#include "RecordTable.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Collects the whole file in one buffer and writes it with one call: a list file is at most a few
// megabytes, and one write leaves nothing to flush piecemeal.
class LineSink {
public:
    LineSink(const QString& path, qsizetype expectedBytes)
        : file_(path), expectedBytes_(expectedBytes) {}

    // The folder is checked first so that a missing folder gets its own message rather than the
    // file's open error.
    bool open(QString& error) {
        const QFileInfo info(file_.fileName());
        if (!info.absoluteDir().exists()) {
            error = QStringLiteral("The folder %1 does not exist.")
                        .arg(QDir::toNativeSeparators(info.absolutePath()));
            return false;
        }
        if (!file_.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("%1 cannot be written: %2")
                        .arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString());
            return false;
        }
        // The estimate plus 4 KiB of slack keeps the buffer from growing by reallocation in the
        // usual case.
        buffer_.reserve(expectedBytes_ + 4096);
        return true;
    }
    // A whole line of text followed by CR LF, used for title lines that carry no tabs.
    void line(const QString& text) {
        buffer_.append(text.toLatin1());
        buffer_.append("\r\n", 2);
    }
    QByteArray& buffer() { return buffer_; }
    // Cells each followed by a tab, then CR LF.
    void cell(const QString& text) {
        // Latin-1 straight into the buffer: no temporary per cell.
        const qsizetype n = text.size();
        const qsizetype at = buffer_.size();
        // The buffer grows by the cell's length plus one for its tab, and the characters are
        // written into that space in place.
        buffer_.resize(at + n + 1);
        char* out = buffer_.data() + at;
        const QChar* in = text.constData();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = in[i].unicode();
            // Each UTF-16 unit below 0x100 becomes its Latin-1 byte, so U+00B5 is written as byte
            // 0xB5, while U+03A9 is written as '?'.
            out[i] = u < 0x100 ? char(u) : '?';
        }
        out[n] = '\t';
    }
    void endLine() { buffer_.append("\r\n", 2); }
    bool commit(QString& error) {
        // An empty buffer counts as written, so a sink given no text still commits an empty file.
        const bool written = buffer_.isEmpty() || file_.write(buffer_) == buffer_.size();
        // The buffer is released before committing, so its memory is returned whether the commit
        // succeeds or fails.
        buffer_ = QByteArray();
        if (!written || !file_.commit()) {
            // QSaveFile wrote to a temporary file; cancelling drops it and leaves any earlier file
            // of the same name as it was.
            file_.cancelWriting();
            error = QStringLiteral("%1 could not be written completely: %2")
                        .arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString());
            return false;
        }
        return true;
    }

private:
    QSaveFile file_;
    qsizetype expectedBytes_;
    QByteArray buffer_;
};

// Bytes of a grid as a file, about: its texts with a tab after each, CR LF after each row, and
// room for the header row and title lines.
qsizetype gridBytes(const GridModel& grid) {
    // The estimate is the cell texts plus two bytes per row and 64 bytes per column for header and
    // titles, e.g. 1000 bytes, 10 rows and 5 columns give 1340.
    return grid.dataCells().byteCount() + qsizetype(grid.gridRows()) * 2 + 64 * grid.gridColumns();
}

void writeGridRows(LineSink& sink, const GridModel& grid,
                   const ListFileWriter::Progress& progress) {
    // Progress is reported before each row is written, with the grid row index, so row 0 is the
    // header row.
    for (int r = 0; r < grid.gridRows(); ++r) {
        if (progress)
            progress(r);
        grid.appendFileLine(r, sink.buffer());
        sink.endLine();
    }
}

ListFileWriter::Result finish(LineSink& sink) {
    ListFileWriter::Result result;
    result.ok = sink.commit(result.error);
    return result;
}

} // namespace

// The title texts come from ListHeader::realTime, the same texts the reader derives from such a
// file's head, followed by an empty fifth line.
QByteArray ListFileWriter::realTimeListTitle(const QString& wiringText, const QString& firstDate,
                                             const QString& firstTime, float pcIntervalMs) {
    const ListHeader head = ListHeader::realTime(wiringText, firstDate, firstTime, pcIntervalMs);
    const QStringList lines{QStringLiteral("RealTimeList"), head.wireType, head.dateTime,
                            head.interval, QString()};
    QByteArray bytes;
    for (const QString& line : lines)
        bytes.append(line.toLatin1()).append("\r\n", 2);
    return bytes;
}

// Every cell, the last included, is followed by a tab before the CR LF, matching the lines the
// file writers produce.
QByteArray ListFileWriter::tableLine(const QStringList& cells) {
    QByteArray bytes;
    for (const QString& cell : cells)
        bytes.append(cell.toLatin1()).append('\t');
    bytes.append("\r\n", 2);
    return bytes;
}

ListFileWriter::Result ListFileWriter::WriteMesFile(const QString& path, const GridModel& grid,
                                                    const Progress& progress) {
    Result result;
    LineSink sink(path, gridBytes(grid));
    if (!sink.open(result.error))
        return result;
    writeGridRows(sink, grid, progress);
    return finish(sink);
}

ListFileWriter::Result ListFileWriter::WriteRealTimeList(const QString& path, const GridModel& grid,
                                                         const QString& wiringText,
                                                         float pcIntervalMs,
                                                         const Progress& progress) {
    Result result;
    // Row 0 is the header row, and row 1 holds the first sample whose date and time cells make the
    // title, so at least two rows are needed.
    if (grid.gridRows() < 2) {
        result.error = QStringLiteral("The list has no recorded rows yet; nothing was saved.");
        return result;
    }
    LineSink sink(path, gridBytes(grid));
    if (!sink.open(result.error))
        return result;
    sink.buffer().append(
        realTimeListTitle(wiringText, grid.cellText(1, 1), grid.cellText(1, 2), pcIntervalMs));
    writeGridRows(sink, grid, progress);
    return finish(sink);
}

ListFileWriter::Result ListFileWriter::WriteDataList(const QString& path, const RecordTable& table,
                                                     const Progress& progress) {
    Result result;
    // The size estimate is every page's text bytes plus a CR LF per record and the header row.
    qsizetype bytes = 0;
    for (const TextCells& page : table.pages)
        bytes += page.byteCount();
    LineSink sink(path, bytes + qsizetype(table.recordCount() + 1) * 2);
    if (!sink.open(result.error))
        return result;
    sink.line(QStringLiteral("DataList"));
    sink.line(table.wireType);
    sink.line(table.dateTime);
    sink.line(table.interval);
    sink.line(QString());

    // Progress 0 stands for the header row, and each record r is reported as r + 1.
    if (progress)
        progress(0);
    // The header row names page U1's columns from column 0, the record number, and every other
    // page's columns from column 1, so the number appears once.
    for (int page = 0; page < RecordTable::PageCount; ++page)
        for (int k = page == 0 ? 0 : 1; k <= RecordTable::LastColumn; ++k)
            sink.cell(RecordTable::headerText(RecordTable::Page(page), k));
    sink.endLine();
    for (int r = 0; r < table.recordCount(); ++r) {
        if (progress)
            progress(r + 1);
        QByteArray& out = sink.buffer();
        // The record number once (page U1), then every page's other columns.
        for (int page = 0; page < RecordTable::PageCount; ++page) {
            // Only page U1 contributes its number cell, so each record line has ColumnCount cells
            // from U1 and ColumnCount - 1 from each other page.
            const int first = page == 0 ? 0 : 1;
            table.pages[page].appendLineLatin1To(RecordTable::cellIndex(r, first),
                                                 RecordTable::ColumnCount - first, out);
        }
        sink.endLine();
    }
    return finish(sink);
}
