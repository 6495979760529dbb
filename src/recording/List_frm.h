#pragma once

#include "CsvWriter.h"
#include "Grid.h"
#include "RecordingGaps.h"
#include "RecordingJournal.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

class Session;
class QToolBar;
class QAction;
class QLabel;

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
    // view and journals the row. The reading's counts are kept too, for "Export CSV". The first
    // row sets the list's wiring.
    void appendSample(const QStringList& cells, const QDateTime& now, const LiveReading& reading);
    int sampleCount() const { return int(sampleTimes_.size()); }

    // A recording tick that wrote no row, and a frame refused for a wrong mark: told under the
    // rows (the status line), so that a gap in the time column is never a riddle.
    void rowSkipped(const QDateTime& now, RecordingGaps::Cause cause);
    void frameRefused();
    const RecordingGaps& gaps() const { return gaps_; }
    // A line told above the gaps, such as why this list was started.
    void setStartNote(const QString& text);
    // What the status line under the rows says; empty when it is hidden.
    QString statusText() const;

    // Closing would not lose a row: every row is saved, or in the journal that closing keeps.
    bool rowsKeptOnClose() const;
    // Closes the list without a question, its unsaved rows kept as closing keeps them; `why` is
    // told in the one notice that says where they are.
    void endList(const QString& why);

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

    // The wiring of the list's rows (of its first row), for the file header; before the first row
    // the main window's wiring text.
    QString wiringText() const;
    int unsavedRows() const { return journal_.unsavedRows(); }
    QString journalPath() const { return journal_.path(); }

    static QString wiringName(int wireType);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildHeader();
    void keepUnsavedRows();
    void showStatus();

    Session& session_;
    QWidget* mainWindow_;
    QToolBar* toolbar_ = nullptr;
    Grid* grid_ = nullptr;
    QLabel* StatusLbl = nullptr;
    int baseHeight_ = 0;
    RecordingGaps gaps_;
    QString startNote_;
    QString wiring_; // of the rows; empty before the first
    QString endReason_;
    RecordingJournal journal_;
    QList<QDateTime> sampleTimes_;
    QList<Quantities::Counts> sampleCounts_;
    QStringList sampleWirings_;
    bool journalFailureTold_ = false;
    int rowsSinceSave_ = 0; // rows of this list not yet in a saved or rolled-over file
    bool closed_ = false;
};
