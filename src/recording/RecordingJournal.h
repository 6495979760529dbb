#pragma once

#include <QDateTime>
#include <QFile>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <memory>

// An append-only copy of the rows of the real-time list that have not been saved yet, kept in the
// "unsaved" folder inside the "List" folder (apart from the rollover ".mes" files) in the ".mes"
// layout (header line, then one line per row, every cell followed by a tab, CR LF) and flushed
// after every row, so rows survive the list window closing and the program being killed. While a
// recording runs the file is "recording-<stamp>.mes" beside its lock; when the list closes with
// unsaved rows it becomes "unsaved-<stamp>.mes". Only a saved or rolled-over list discards it.
class RecordingJournal {
public:
    // `listDir` is the "List" folder; the journal lives in its "unsaved" subfolder.
    RecordingJournal(const QString& listDir, QStringList headerCells);
    ~RecordingJournal();
    RecordingJournal(const RecordingJournal&) = delete;
    RecordingJournal& operator=(const RecordingJournal&) = delete;

    // Appends and flushes one row; the file and the folder are created with the first row. The
    // first row that cannot be written ends the journal: the file keeps the rows before it (no
    // half row), and no later row is appended after the gap.
    bool append(const QStringList& cells, const QDateTime& now);
    bool failed() const { return !error_.isEmpty(); }
    QString error() const { return error_; }
    int unsavedRows() const { return unsavedRows_; }
    QString path() const { return file_.fileName(); }

    // The rows are safe elsewhere: the file goes.
    void discard();
    // The list closes with unsaved rows: the file stays as "unsaved-<stamp>.mes"; returns its path
    // (empty when there was nothing to keep).
    QString keep();

    // The folder of journals and unsaved lists inside the "List" folder.
    static QString unsavedDir(const QString& listDir);

    struct Recovery {
        QStringList kept; // the new paths of the recovered journals
        struct Failure {
            QString journal; // where its rows still are
            QString reason;
        };
        QList<Failure> failed;
    };
    // Journals of recordings that ended without closing their list (a killed or crashed program):
    // renamed to "unsaved-<stamp>.mes" in the unsaved folder. Journals that another running
    // program still holds are left alone; a lock that is empty or cannot be read (the program died
    // while creating it, or the disk was full) holds nothing. Journals that older builds left in
    // the "List" folder itself are moved into the unsaved folder. With `keepListDir`, they are
    // moved into that "List" folder's unsaved folder instead. A journal that cannot be moved (its
    // folder can no longer be written) is named among the failures with the reason.
    static Recovery recoverAbandoned(const QString& listDir, const QString& keepListDir = {});

private:
    bool start(const QDateTime& now);
    bool stop(const QString& why);
    void close();

    QString listDir_;
    QStringList header_;
    QFile file_;
    std::unique_ptr<QLockFile> lock_;
    QString error_;
    int unsavedRows_ = 0;
};
