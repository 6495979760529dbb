/*
 * Tests the two record table windows, DataListFrm and FileListFrm, through RecordTableWindow:
 * header labels and four tabbed page grids, pages that scroll on their own, a RecordTable put in
 * and read back, saving a list file and reading it again, CSV export checked with Python's csv
 * module, where the window opens beside others, and layout with the longest or garbage header
 * texts. init gives each test new ScriptedUiServices and a Session on a NullPort, and cleanup
 * destroys the Session. Several tests save screenshots to the temp directory; only the success of
 * each save is checked.
 */
#include "CsvWriter.h"
#include "ListFileReader.h"
#include "NullPort.h"
#ifdef Q_OS_UNIX
#include "OutputTarget.h"
#endif
#include "PythonCsv.h"
#include "RecordTableWindow.h"
#include "ScriptedUiServices.h"
#include "Session.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// Cells hold the record, page index and column ("3.21" is record 3, page 2, column 1). The ninth
// column of page UT is emptied.
RecordTable sampleTable(int records) {
    RecordTable t;
    t.wireType = QStringLiteral("3P4W");
    t.dateTime = QStringLiteral("2026/05/24 15:30:00");
    t.interval = QStringLiteral("5 Sec");
    for (int r = 0; r < records; ++r) {
        RecordTable::Row row;
        for (int p = 0; p < RecordTable::PageCount; ++p) {
            row[p][0] = QString::number(r + 1);
            for (int k = 1; k <= RecordTable::LastColumn; ++k)
                row[p][k] = QStringLiteral("%1.%2%3").arg(r + 1).arg(p).arg(k);
        }
        row[RecordTable::UT][8].clear();
        t.addRow(row);
    }
    return t;
}
} // namespace

class RecordTableWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadShowsPageU1WithItsHeaders();
    void tabsShowOnePageAtATime();
    void pagesScrollOnTheirOwn();
    void tableGoesInAndComesBackUnchanged();
    void dataListSaveWritesAFileThatReadsBack();
    void failedSaveTellsTheFileAndTheReason_data();
    void failedSaveTellsTheFileAndTheReason();
    void exportCsvPutsTheFourPagesSideBySideWithEachRecordsTime();
    void opensBelowTheDataLoggerWindow();
    void pagesAsPictures();
    void garbageHeaderTextsKeepTheWindowOnTheScreen();
    void headerValuesShowWholeWithTheLongestTexts_data();
    void headerValuesShowWholeWithTheLongestTexts();

private:
    ScriptedUiServices ui_;
    std::unique_ptr<Session> session_;
    QTemporaryDir dir_;
};

void RecordTableWindowTest::init() {
    ui_ = ScriptedUiServices();
    session_ = std::make_unique<Session>(std::make_unique<NullPort>(), ui_);
}

void RecordTableWindowTest::cleanup() {
    // The Session is destroyed here, so none is alive when init reassigns ui_, the services it was
    // built on.
    session_.reset();
}

void RecordTableWindowTest::loadShowsPageU1WithItsHeaders() {
    FileListFrm window(*session_);
    // Building the window sets the session's FileListFrmOpen flag; closing it clears the flag
    // again, as checked at the end.
    QVERIFY(session_->flags.FileListFrmOpen);
    QCOMPARE(window.windowTitle(), QStringLiteral("FileList"));
    QCOMPARE(window.shownPage(), RecordTable::U1);
    // The header texts expected in U1's nine columns.
    const QStringList u1{"U1No.s", "V1", "I1", "KW1", "KVAR1", "KVA1", "PF1", "Hz1", "Theta1"};
    auto* grid = window.findChild<Grid*>(QStringLiteral("GridA"));
    QCOMPARE(grid, &window.grid(RecordTable::U1));
    QCOMPARE(grid->rows(), 1);
    QCOMPARE(grid->cols(), 9);
    QCOMPARE(grid->scrollBars(), Grid::ScrollBars::Vertical);
    for (int k = 0; k < 9; ++k)
        QCOMPARE(grid->cells().cellText(0, k), u1[k]);
    QCOMPARE(window.findChild<Grid*>(QStringLiteral("GridT")), &window.grid(RecordTable::UT));
    // UT's header has "Theta" in column 7 and nothing in its ninth column.
    QCOMPARE(window.grid(RecordTable::UT).cells().cellText(0, 7), QStringLiteral("Theta"));
    QCOMPARE(window.grid(RecordTable::UT).cells().cellText(0, 8), QString());
    QVERIFY(window.toolbarAction(QStringLiteral("Print")));
    QVERIFY(window.toolbarAction(QStringLiteral("Plot")));
    // FileListFrm offers Print and Plot but no Save.
    QVERIFY(!window.toolbarAction(QStringLiteral("Save")));
    window.close();
    QVERIFY(!session_->flags.FileListFrmOpen);
}

void RecordTableWindowTest::tabsShowOnePageAtATime() {
    DataListFrm window(*session_);
    window.show();
    // The tabs are visited out of order, so each check cannot pass on visibility left from the
    // step before.
    for (int p : {2, 3, 1, 0}) {
        window.tabs().setCurrentIndex(p);
        for (int q = 0; q < RecordTable::PageCount; ++q)
            QCOMPARE(window.frame(RecordTable::Page(q)).isVisible(), p == q);
    }
    // The frame named UCFm is the frame of page U3.
    QCOMPARE(window.findChild<QFrame*>(QStringLiteral("UCFm")), &window.frame(RecordTable::U3));
}

void RecordTableWindowTest::pagesScrollOnTheirOwn() {
    FileListFrm window(*session_);
    window.setTable(sampleTable(60));
    window.show();
    window.tabs().setCurrentIndex(RecordTable::U2);
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    Grid& u2 = window.grid(RecordTable::U2);
    // Each top row is set on U2 alone; the last, 1, brings the page back to its start.
    for (int top : {11, 20, 1}) {
        u2.setTopRow(top);
        QCOMPARE(u2.topRow(), top);
        // The row at the top of the grid is that record, whole, in every column.
        for (int k : {0, 8}) {
            // Probes 2 pixels into the first and last columns at y = 1, so the fixed column and
            // the scrolling part must agree on the record shown.
            const QModelIndex shown = u2.indexAt(QPoint(u2.columnViewportPosition(k) + 2, 1));
            QCOMPARE(shown.row(), top - 1);
            QCOMPARE(u2.visualRect(shown).top(), 0);
        }
        // Scrolling U2 leaves the other three pages at their first row.
        for (RecordTable::Page other : {RecordTable::U1, RecordTable::U3, RecordTable::UT})
            QCOMPARE(window.grid(other).topRow(), 1);
    }
}

void RecordTableWindowTest::tableGoesInAndComesBackUnchanged() {
    DataListFrm window(*session_);
    const RecordTable in = sampleTable(7);
    window.setTable(in);
    QCOMPARE(window.recordCount(), 7);
    // The date and time label shows the table's dateTime.
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("DateTimeLbl"))->text(), in.dateTime);
    const RecordTable out = window.table();
    QCOMPARE(out.wireType, in.wireType);
    QCOMPARE(out.interval, in.interval);
    QCOMPARE(out.recordCount(), 7);
    for (int r = 0; r < 7; ++r)
        for (int p = 0; p < 4; ++p)
            QCOMPARE(out.row(r)[p], in.row(r)[p]);
    window.setTable(sampleTable(2)); // a second filling replaces the first
    // Two records plus the header row make 3; none of the earlier seven records remain.
    QCOMPARE(window.grid(RecordTable::UT).rows(), 3);
}

void RecordTableWindowTest::dataListSaveWritesAFileThatReadsBack() {
    DataListFrm window(*session_);
    const RecordTable in = sampleTable(5);
    window.setTable(in);
    const QString path = dir_.filePath(QStringLiteral("download.tlg"));
    ui_.saveAnswers.enqueue(path);
    // While the user picks the file, polling and recording go on and the cursor is the normal one.
    session_->ResumePolling(PollingHold::Stopped);
    bool pollingDuringDialog = false;
    bool busyCursorOverDialog = true;
    // Runs while the save dialog is open, and records whether polling and a busy cursor are active
    // at that moment.
    ui_.whileSaveDialogShown = [&] {
        pollingDuringDialog = session_->pollingEnabled();
        busyCursorOverDialog = QApplication::overrideCursor() != nullptr;
    };
    window.toolbarAction(QStringLiteral("Save"))->trigger();
    QVERIFY(pollingDuringDialog);
    QVERIFY(!busyCursorOverDialog);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(ui_.messages.isEmpty());
    QCOMPARE(window.windowTitle(), QStringLiteral("DataList"));
    QVERIFY(session_->pollingEnabled());
    // The filters given to the save dialog.
    QCOMPARE(ui_.fileFilters.last(),
             QStringLiteral("Data Files (*.tlg) (*.tlg);;All Files (*.*) (*)"));

    // The saved file is read back with the list file reader; every page of every record must match
    // what went in.
    const auto read = ListFileReader::OpenListFile(path);
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.table.wireType, in.wireType);
    QCOMPARE(read.table.recordCount(), 5);
    for (int r = 0; r < 5; ++r)
        for (int p = 0; p < 4; ++p)
            QCOMPARE(read.table.row(r)[p], in.row(r)[p]);
}

void RecordTableWindowTest::failedSaveTellsTheFileAndTheReason_data() {
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("a folder that does not exist") << false;
#ifdef Q_OS_UNIX
    // Only on Unix, where OutputTarget can provide a full device to write to.
    QTest::newRow("a full disk") << true;
#endif
}

void RecordTableWindowTest::failedSaveTellsTheFileAndTheReason() {
    QFETCH(bool, fullDisk);
    DataListFrm window(*session_);
    window.setTable(sampleTable(1));
    QString path = dir_.filePath(QStringLiteral("no/such/folder/x.tlg"));
    // The reason expected in the message when the folder is missing.
    QString reason = QStringLiteral("the folder %1 does not exist")
                         .arg(dir_.filePath(QStringLiteral("no/such/folder")));
#ifdef Q_OS_UNIX
    std::unique_ptr<OutputTarget> full;
    if (fullDisk) {
        full =
            std::make_unique<OutputTarget>(OutputTarget::Kind::FullDevice, QStringLiteral("x.tlg"));
        path = full->path();
        reason = QStringLiteral("No space left on device");
    }
#endif
    ui_.saveAnswers.enqueue(path);
    window.save();
    QCOMPARE(ui_.messages.size(), 1);
    // The message names the path and then gives the reason after " could not be written: ".
    QCOMPARE(ui_.messages[0].text, path + QStringLiteral(" could not be written: ") + reason);
#ifdef Q_OS_UNIX
    if (full) {
        const QString problem = full->problemAfter(false);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
#endif
    // The answer queue is now empty, which the scripted save dialog treats as a cancel.
    window.save(); // cancelled dialog: nothing
    QCOMPARE(ui_.messages.size(), 1);
}

void RecordTableWindowTest::exportCsvPutsTheFourPagesSideBySideWithEachRecordsTime() {
    DataListFrm window(*session_);
    window.exportCsv(); // an empty table: said so, no dialog
    QCOMPARE(ui_.messages.size(), 1);
    // The empty table stopped the export before any file dialog opened.
    QVERIFY(ui_.fileFilters.isEmpty());

    const RecordTable in = sampleTable(5);
    window.setTable(in);
    const QString path = dir_.filePath(QStringLiteral("set.csv"));
    ui_.saveAnswers.enqueue(path);
    window.toolbarAction(QStringLiteral("ExportCsv"))->trigger();
    // A successful export adds no message; the one from the empty table is still the only one.
    QCOMPARE(ui_.messages.size(), 1);
    const auto rows = readWithPythonCsv(path);
    QVERIFY2(rows, "python3's csv module could not read the export");
    // A header row plus one row for each of the five records.
    QCOMPARE(rows->size(), 6);
    QCOMPARE(rows->at(0), CsvWriter::recordHeader());
    for (int r = 0; r < 5; ++r) {
        const QStringList& row = rows->at(r + 1);
        // 34 fields: number, wiring and time, then 8, 8, 8 and 7 values from the four pages.
        QCOMPARE(row.size(), 34);
        QCOMPARE(row.at(0), in.cell(r, RecordTable::U1, 0));
        QCOMPARE(row.at(1), QStringLiteral("3P4W"));
        // The header's start, then one interval (5 s) a record.
        QCOMPARE(QDateTime::fromString(row.at(2), Qt::ISODate),
                 QDateTime(QDate(2026, 5, 24), QTime(15, 30, 0)).addSecs(5 * r));
        // Page by page, column by column, UT's empty ninth column left out.
        int field = 3;
        for (int p = 0; p < RecordTable::PageCount; ++p)
            for (int k = 1; k <= (p == RecordTable::UT ? 7 : 8); ++k)
                QCOMPARE(row.at(field++), in.cell(r, RecordTable::Page(p), k));
    }

    // A header that tells no start: the records are written all the same, without times, and
    // the user is told why.
    RecordTable noStart = sampleTable(2);
    // A dateTime with nothing after its label gives no start time to count from.
    noStart.dateTime = QStringLiteral("Start Date :");
    window.setTable(noStart);
    const QString second = dir_.filePath(QStringLiteral("no-start.csv"));
    ui_.saveAnswers.enqueue(second);
    window.exportCsv();
    QCOMPARE(ui_.messages.size(), 2);
    QCOMPARE(ui_.messages.last().icon, UiServices::Icon::Information);
    QVERIFY2(ui_.messages.last().text.contains(QLatin1String("the Time column is left empty")),
             qPrintable(ui_.messages.last().text));
    const auto noStartRows = readWithPythonCsv(second);
    QVERIFY(noStartRows);
    QCOMPARE(noStartRows->size(), 3);
    QCOMPARE(noStartRows->at(2).at(0), QStringLiteral("2"));
    // The record is still written with its number; only its Time field, index 2, is empty.
    QCOMPARE(noStartRows->at(2).at(2), QString());
    // Puts the full table back for the screenshot.
    window.setTable(in);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.grab().save(
        QDir::temp().filePath(QStringLiteral("tarnwell-DataListFrm-export.png"))));

    // The file list window offers it too, first on its toolbar.
    FileListFrm files(*session_);
    // The file list window also offers the export.
    QAction* exportAction = files.toolbarAction(QStringLiteral("ExportCsv"));
    QVERIFY(exportAction && exportAction->isEnabled());
    QCOMPARE(exportAction->toolTip(), QStringLiteral("Export CSV"));
}

void RecordTableWindowTest::opensBelowTheDataLoggerWindow() {
    QWidget memory;
    memory.setObjectName(QStringLiteral("MemoryFrm"));
    memory.setGeometry(300, 200, 250, 120);
    memory.show();
    QWidget panel;
    panel.setGeometry(10, 10, 200, 200);

    // With the MemoryFrm flag set, the new window is placed just below the widget named MemoryFrm.
    // With the flag cleared, it is placed just to the right of the parent panel.
    session_->flags.MemoryFrmOpen = true;
    DataListFrm below(*session_, &panel);
    QCOMPARE(below.pos(),
             QPoint(memory.frameGeometry().left(), memory.frameGeometry().bottom() + 1));
    session_->flags.MemoryFrmOpen = false;
    FileListFrm beside(*session_, &panel);
    QCOMPARE(beside.pos(), QPoint(panel.frameGeometry().right() + 1, panel.frameGeometry().top()));
}

void RecordTableWindowTest::pagesAsPictures() {
    FileListFrm window(*session_);
    window.setTable(sampleTable(30));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int p = 0; p < RecordTable::PageCount; ++p) {
        window.tabs().setCurrentIndex(p);
        const QString png =
            QDir::temp().filePath(QStringLiteral("tarnwell-FileListFrm-%1.png")
                                      .arg(RecordTable::pageName(RecordTable::Page(p))));
        QVERIFY(window.grab().save(png));
        QVERIFY(window.grid(RecordTable::Page(p)).isVisible());
    }
    // At the end of a page the last record shows whole at the bottom.
    Grid& ut = window.grid(RecordTable::UT);
    // Scrolls page UT to its end.
    ut.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    QVERIFY(
        window.grab().save(QDir::temp().filePath(QStringLiteral("tarnwell-FileListFrm-end.png"))));
    // Model row 29 is the last of the 30 records; column 8 is its last column.
    const QRect last = ut.visualRect(ut.model()->index(29, 8));
    QVERIFY(last.top() >= 0);
    QVERIFY(last.bottom() < ut.viewport()->height());
    // At the end, the top row is still whole.
    QCOMPARE(ut.visualRect(ut.model()->index(ut.topRow() - 1, 0)).top(), 0);
}

// A binary file chosen by mistake: its "header lines" are long runs of bytes.
void RecordTableWindowTest::garbageHeaderTextsKeepTheWindowOnTheScreen() {
    RecordTable garbage = sampleTable(3);
    // Very long header texts, such as the wrong kind of file would give.
    garbage.wireType = QString(3000, QLatin1Char('\xfe'));
    garbage.dateTime = QStringLiteral("PK\x03\x04") + QString(800, QLatin1Char('x'));
    garbage.interval = QString(400, QLatin1Char('W'));
    FileListFrm window(*session_);
    window.setTable(garbage);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // However long the labels, the window fits the width of its screen.
    const QRect screen = window.screen()->availableGeometry();
    QVERIFY2(
        window.frameGeometry().width() <= screen.width(),
        qPrintable(
            QStringLiteral("%1 > %2").arg(window.frameGeometry().width()).arg(screen.width())));
    // The labels keep the whole text (it is what a save would write back); the page stays in view.
    QCOMPARE(window.label(0).text(), garbage.wireType);
    Grid& u1 = window.grid(RecordTable::U1);
    QVERIFY(u1.isVisible());
    // The page grid stays within the window's width.
    QVERIFY(u1.geometry().right() <= window.width());
    QVERIFY(window.grab().save(
        QDir::temp().filePath(QStringLiteral("tarnwell-FileListFrm-garbage.png"))));
}

void RecordTableWindowTest::headerValuesShowWholeWithTheLongestTexts_data() {
    QTest::addColumn<bool>("dataList");
    QTest::addColumn<QStringList>("texts");
    // A real-time list file's title lines carry a tab; the meter's texts are padded with blanks.
    QTest::newRow("FileList of a real-time list")
        << false
        << QStringList{"Wire Type :\t3P3W3M", "Date & Time :\t2026/12/13  23:59:59",
                       "Interval :\t60sec"};
    QTest::newRow("FileList of a saved record set")
        << false
        << QStringList{"Wiring : 3P3W3M    ", "Start Date : 2026/12/13 23:59:59",
                       "Interval : 10 Min "};
    QTest::newRow("DataList of a download")
        << true
        << QStringList{"Wiring : 3P3W3M    ", "Start Date : 2026/12/31 23:59:59",
                       "Interval : 59 Sec "};
}

void RecordTableWindowTest::headerValuesShowWholeWithTheLongestTexts() {
    QFETCH(bool, dataList);
    QFETCH(QStringList, texts);
    RecordTable table = sampleTable(12);
    // The header texts of the case replace the sample's.
    table.wireType = texts[0];
    table.dateTime = texts[1];
    table.interval = texts[2];
    std::unique_ptr<RecordTableWindow> window;
    if (dataList)
        window = std::make_unique<DataListFrm>(*session_);
    else
        window = std::make_unique<FileListFrm>(*session_);
    // Closing must never delete the window, since the unique_ptr deletes it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setTable(table);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // right is the first x after the previous label; each label must start there or further right.
    int right = 0;
    for (int i = 0; i < 3; ++i) {
        const QLabel& label = window->label(i);
        QCOMPARE(label.text(), texts[i]);
        // As wide as the text is drawn, a tab going on to the next tab stop.
        const int textWidth = QFontMetrics(label.font()).size(Qt::TextExpandTabs, texts[i]).width();
        QVERIFY2(textWidth <= label.contentsRect().width(),
                 qPrintable(QStringLiteral("%1: %2 > %3")
                                .arg(label.objectName())
                                .arg(textWidth)
                                .arg(label.contentsRect().width())));
        // In their row, left to right, inside the window.
        QCOMPARE(label.y(), window->label(0).y());
        QVERIFY(label.x() >= right);
        right = label.geometry().right() + 1;
        QVERIFY(right <= window->width());
        // The whole text shows, so no label needs a tooltip.
        QVERIFY(label.toolTip().isEmpty());
    }
    QVERIFY(window->frameGeometry().width() <= window->screen()->availableGeometry().width());
    // The data tag, with blanks turned into hyphens, names the screenshot.
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    QVERIFY(window->grab().save(
        QDir::temp().filePath(QStringLiteral("tarnwell-header-%1.png").arg(name))));
}

QTEST_MAIN(RecordTableWindowTest)
#include "tst_RecordTableWindow.moc"
