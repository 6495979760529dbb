#pragma once

#include "CsvWriter.h"
#include "Grid.h"
#include "RecordingJournal.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

class Session;
class QToolBar;
class QAction;

// The real-time list: one row per PC sample under a fixed header row, with the row number in a
// fixed first column, and "Save" / "Print" on its toolbar. Every row is also written to a journal
// in the "List" folder at once, so closing the window or losing the program never loses rows that
// were not saved.
class List_frm : public QWidget {
    Q_OBJECT
public:
    // `mainWindow` is the window the list places itself beside.
    List_frm(Session& session, QWidget* mainWindow = nullptr);
    ~List_frm() override;

    Grid& grid() { return *grid_; }
    QAction* toolbarAction(const QString& key) const;

    // Appends one sample row (34 cells built from `reading` at `now`), keeps the newest rows in
    // view and journals the row. The reading's counts are kept too, for "Export CSV".
    void appendSample(const QStringList& cells, const QDateTime& now, const LiveReading& reading);

    // "Save": asks for a file and writes the list as a RealTimeList file.
    void save();
    // "Export CSV": asks for a file and writes the list's samples as CSV, at the meter's full
    // resolution (the list's own cells round powers to 0.1 k).
    void exportCsv();
    // "Print": the printer dialog; the list's rows as they are when the user confirms it go to
    // the printer, while recording goes on. The caption counts the printed rows meanwhile.
    void print();
    // "Report": the power quality report of the samples so far, in a preview window.
    void report();
    // The rows were written elsewhere (a ".mes" rollover file): the journal is no longer needed.
    void rowsSecured();

    // The main window's wiring text, for the file header.
    QString wiringText() const;
    int unsavedRows() const { return journal_.unsavedRows(); }
    QString journalPath() const { return journal_.path(); }

    static QString wiringName(int wireType);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildHeader();
    void keepUnsavedRows();

    Session& session_;
    QWidget* mainWindow_;
    QToolBar* toolbar_ = nullptr;
    Grid* grid_ = nullptr;
    RecordingJournal journal_;
    QList<QDateTime> sampleTimes_;
    QList<Quantities::Counts> sampleCounts_;
    QStringList sampleWirings_;
    bool journalFailureTold_ = false;
    int rowsSinceSave_ = 0; // rows of this list not yet in a saved or rolled-over file
    bool closed_ = false;
};
