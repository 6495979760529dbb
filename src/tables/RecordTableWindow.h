#pragma once

#include "CsvWriter.h"
#include "Grid.h"
#include "RecordTable.h"

#include <QPointer>
#include <QWidget>
#include <array>

class Session;
class QFrame;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QTabBar;
class QToolBar;
class QAction;

// The window that shows a RecordTable page by page: a tab per page (U1, U2, U3, UT), each page a
// frame holding one nine-column grid (GridA, GridB, GridC, GridT), and above them the three header
// labels. DataListFrm and FileListFrm are this window with different toolbars and
// open flags.
class RecordTableWindow : public QWidget {
    Q_OBJECT
public:
    enum class Kind { DataList, FileList };

    // `mainWindow` is where the window places itself when no data logger window is open.
    RecordTableWindow(Kind kind, Session& session, QWidget* mainWindow = nullptr);
    ~RecordTableWindow() override;

    Kind kind() const { return kind_; }
    // The grid of a page; its columns are the page's columns (0 = record number).
    Grid& grid(RecordTable::Page page) { return *grids_[page]; }
    QLabel& label(int headerIndex) { return *labels_[headerIndex]; }
    QFrame& frame(RecordTable::Page page) { return *frames_[page]; }
    QTabBar& tabs() { return *tabs_; }
    QAction* toolbarAction(const QString& key) const;

    // Header texts and rows; replaces what the window showed.
    void setTable(const RecordTable& table);
    // The records of `table` below the rows shown: a long file read a part at a time.
    void appendRecords(const RecordTable& table);
    // While a file is read into the window: its progress bar shows how much of it, `percent`,
    // and the toolbar waits for the whole table. Ended by endReading().
    void showReading(int percent);
    void endReading();
    bool isReading() const;
    QProgressBar& progressBar() { return *progress_; }
    // Cuts every grid back to its header row.
    void clearRows();
    // The table as the grids hold it now.
    RecordTable table() const;
    int recordCount() const { return grids_[0]->rows() - 1; }

    void showPage(RecordTable::Page page);
    RecordTable::Page shownPage() const;

    // "Save" (DataList only): asks for a file and writes the table as a DataList file.
    void save();
    // "Plot" (FileList only): the table's columns on the file graph wall.
    void plot();
    // "Export CSV": asks for a file and writes the table as CSV, the four pages side by side.
    void exportCsv();
    // What the power cells hold: the logger's kilo-unit texts (the default), or a real-time
    // list's units read back from its file.
    void setCsvSource(TableKind source) { csvSource_ = source; }
    TableKind csvSource() const { return csvSource_; }
    // "Print": asks which phase, then the printer dialog; that page of the table as it is when
    // the user confirms goes to the printer. The caption counts the printed records meanwhile.
    void print();
    // "Report": the power quality report of the table in a preview window.
    void report();
    // What the report names as the table's source: the file name, or "set n".
    void setSourceName(const QString& name) { sourceName_ = name; }
    QString sourceName() const { return sourceName_.isEmpty() ? windowTitle() : sourceName_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildHeaders();
    // Sizes the three header labels to their texts from the font's metrics, within the screen.
    void fitHeaderLabels();
    bool& openFlag();
    // The width of the screen the window is on, less its frame.
    int availableWidth() const;

    Kind kind_;
    Session& session_;
    QPointer<QWidget> mainWindow_; // owns the graph windows "Plot" opens
    QToolBar* toolbar_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QProgressBar* progress_ = nullptr;
    std::array<QFrame*, RecordTable::PageCount> frames_{};
    std::array<Grid*, RecordTable::PageCount> grids_{};
    std::array<QLabel*, 3> labels_{};
    QHBoxLayout* labelRow_ = nullptr;
    bool flagCleared_ = false;
    TableKind csvSource_ = TableKind::Logger;
    QString sourceName_;
    TextCells rowTimes_; // the shown table's, for its export
};

class DataListFrm : public RecordTableWindow {
    Q_OBJECT
public:
    explicit DataListFrm(Session& session, QWidget* mainWindow = nullptr)
        : RecordTableWindow(Kind::DataList, session, mainWindow) {}
};

class FileListFrm : public RecordTableWindow {
    Q_OBJECT
public:
    explicit FileListFrm(Session& session, QWidget* mainWindow = nullptr)
        : RecordTableWindow(Kind::FileList, session, mainWindow) {}
};
