/*
 * Drives the logger windows end to end against a simulated meter on a pseudo-terminal. Each test
 * builds a fresh Rig holding the main panel, its navigator and the logger flows. It presses
 * toolbar buttons or clicks grid rows as a user would, then checks the windows, messages, progress
 * texts and frames written to the port. Faults, pauses and stalls injected into the meter model
 * exercise partial, refused and cancelled downloads. Several tests check which holders keep live
 * polling off and that polling resumes afterwards.
 */
#include "Grid.h"
#include "KeyPanel_frm.h"
#include "ListFileOpener.h"
#include "LoggerAnswers.h"
#include "LoggerFlows.h"
#include "MemoryFrm.h"
#include "MeterCommands.h"
#include "Panel.h"
#include "PanelNavigator.h"
#include "RTCSetup.h"
#include "RecordSetParser.h"
#include "RecordTableWindow.h"
#include "ScriptedUiServices.h"
#include "Session.h"
#include "SimOnPty.h"
#include "SingleRecordFrm.h"
#include "TappedPort.h"
#include "WaitingSign.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

// The running program's main window on the simulated meter, polling on its own timers.
struct Rig {
    // Members are built in declaration order, so sim, written and ui exist before session takes
    // the tapped port and ui, and panel comes after session; destruction runs the other way and
    // takes the panel down before the session. Every frame the tapped port writes ends up in
    // `written`, which the tests search.
    explicit Rig(bool pacing = false)
        : sim(pacing), session(std::make_unique<TappedPort>(sim.portFor(1), written), ui),
          panel(session) {
        sim.model().setNoise(0);
        session.PortNumber = QStringLiteral(" 1");
        session.dataDir = programDir.path();
        navigator = new PanelNavigator(session, panel);
        flows = navigator->logger();
        // Records whether the panel came up; only the first test asserts it.
        loaded = panel.load();
        panel.show();
    }
    // Goes through the action's toolbar button, so a missing or disabled action fails the test
    // here instead of being triggered around the UI.
    void press(const char* key) {
        QAction* a = navigator->action(QLatin1String(key));
        QVERIFY(a && a->isEnabled());
        QTest::mouseClick(panel.toolbar()->widgetForAction(a), Qt::LeftButton);
    }
    // Counts exact byte-for-byte matches, so the same command with any other argument is not
    // counted.
    int framesWritten(const CommandFrame& f) const { return int(written.count(f.toByteArray())); }
    // Presses "SDMemory" and waits until every set is listed.
    MemoryFrm* listSets() {
        // Waits up to 5000 ms for the memory window to exist, the listing to end and the grid to
        // hold as many sets as the model; returning nullptr lets each caller fail with QVERIFY.
        press("SDMemory");
        if (!QTest::qWaitFor(
                [this] {
                    return flows->memoryFrm() && !flows->logger().listing() &&
                           int(flows->memoryFrm()->sets().size()) == sim.model().recordSetCount();
                },
                5000))
            return nullptr;
        return flows->memoryFrm();
    }
    // Clicks the row of a set in GridSet.
    static void clickRow(Grid& grid, int row) {
        // A real mouse click at the centre of column 1 of the set's row, sent to the viewport, so
        // the grid's own click handling picks the set; `row` is the 1-based set number.
        const QRect cell = grid.visualRect(grid.model()->index(row - 1, 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Serves as the session's data directory and is removed with the rig.
    QTemporaryDir programDir;
    SimOnPty sim;
    QList<QByteArray> written;
    ScriptedUiServices ui;
    Session session;
    Panel panel;
    PanelNavigator* navigator = nullptr;
    LoggerFlows* flows = nullptr;
    bool loaded = false;
};

} // namespace

class LoggerFlowsTest : public QObject {
    Q_OBJECT
private slots:
    // DownloadOutcome travels through QSignalSpy inside a QVariant, which needs the metatype
    // registered before any spy records one.
    void initTestCase() { qRegisterMetaType<DownloadOutcome>(); }
    void cleanup();
    void noRecordSetsShowsNoDataAndOpensNothing();
    void listDownloadSaveAndReopenASet();
    void headerRowAndSetsWithoutLengthAskForNothing();
    void silentMeterListsSetsItCannotDownload();
    void stalledDownloadTellsTheUserAndKeepsTheRows();
    void cancelButtonStopsTheDownloadAndFreesTheList();
    void aSecondClickAfterAPausedSetShowsThatSetOrRefuses_data();
    void aSecondClickAfterAPausedSetShowsThatSetOrRefuses();
    void aSetWithoutRecordsIsToldNotShown();
    void closingDuringALongListingBringsPollingBackWithinASecond();
    void cancelStopsTheListingWhichShowsItsProgress();
    void listingAgainDuringADownloadIsRefused();
    void clockWindowOpenWhenADownloadEndsKeepsPollingOffUntilItCloses();
    void singleRecordOpensWithRecordOneAndReadsEachPick();
    void deleteListSendsOnlyTheClearingPicked_data();
    void deleteListSendsOnlyTheClearingPicked();
    void aCommandGivenDuringADownloadShowsItWaitsAndCanBeTakenBack_data();
    void aCommandGivenDuringADownloadShowsItWaitsAndCanBeTakenBack();

private:
    Rig& start(bool pacing = false) {
        rig_ = std::make_unique<Rig>(pacing);
        return *rig_;
    }
    std::unique_ptr<Rig> rig_;
};

void LoggerFlowsTest::cleanup() {
    // The windows go before the session they point at.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (rig_ && w != &rig_->panel && w->isVisible())
            w->close();
    // The panel is left to the rig to destroy; flushing deferred deletes makes any deletion the
    // closes scheduled happen now, before rig_.reset() destroys the session those windows point
    // at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rig_.reset();
}

// With nothing stored, both the memory and the single record buttons end in a message and no
// window, and polling is never left off.
void LoggerFlowsTest::noRecordSetsShowsNoDataAndOpensNothing() {
    Rig& rig = start();
    QVERIFY(rig.loaded);
    rig.sim.model().setRecordSetCount(0);
    rig.sim.model().setSingleRecordCount(0);
    rig.press("SDMemory");
    QTRY_COMPARE(rig.ui.messageTexts(), QStringList{QStringLiteral("No data!!!")});
    QCOMPARE(rig.ui.messages.first().icon, UiServices::Icon::Critical);
    QVERIFY(!rig.flows->memoryFrm());
    QVERIFY(!rig.session.flags.MemoryFrmOpen);
    QVERIFY(rig.session.pollingEnabled());
    rig.press("SingleRecord");
    // The single record press adds a second message; its text is not checked.
    QTRY_COMPARE(rig.ui.messages.size(), 2);
    QVERIFY(!rig.flows->singleRecordFrm());
    QVERIFY(rig.session.pollingEnabled());
}

void LoggerFlowsTest::listDownloadSaveAndReopenASet() {
    Rig& rig = start();
    rig.sim.model().setRecordSetCount(2);
    rig.sim.model().setRecordsPerSet(7);
    MemoryFrm* memory = rig.listSets();
    QVERIFY(memory);
    QVERIFY(rig.session.flags.MemoryFrmOpen);
    QCOMPARE(memory->windowTitle(), QStringLiteral("Data Logger"));
    QCOMPARE(memory->LblSize().text(), QString::number(rig.sim.model().memorySize()));
    QCOMPARE(memory->Process_lbl().text(), QStringLiteral("Load  2 / 2"));
    Grid& grid = memory->GridSet();
    // Header row plus one row per set: 1 + 2 = 3.
    QCOMPARE(grid.rows(), 3);
    QCOMPARE(grid.cells().cellText(0, 0), QStringLiteral("Set"));
    QCOMPARE(grid.cells().cellText(2, 0), QStringLiteral("2"));
    // Column 1 shows the set's start time from the model, column 2 its record count.
    QCOMPARE(grid.cells().cellText(2, 1),
             rig.sim.model().recordSetStart(2).toString(u"yyyy/MM/dd HH:mm:ss"));
    QCOMPARE(grid.cells().cellText(2, 2), QStringLiteral("7"));
    QVERIFY(rig.session.pollingEnabled());

    QSignalSpy shown(rig.flows, &LoggerFlows::downloadShown);
    Rig::clickRow(grid, 2);
    // The grid is disabled as soon as the click starts the download, so no second set can be
    // picked until it ends.
    QVERIFY(!grid.isEnabled());
    QVERIFY(shown.wait(10000));
    QVERIFY(grid.isEnabled());
    QVERIFY(!memory->ProgressBar().isVisible());
    QCOMPARE(memory->Process_lbl().text(), QStringLiteral("100.0% Completed"));
    // A clean download sends the set data frame exactly once, with no repeated request.
    QCOMPARE(rig.framesWritten(LoggerFrames::SetData(2)), 1);
    DataListFrm* list = rig.flows->dataListFrm();
    QVERIFY(list && list->isVisible());
    // Opened below the data logger window, left edges in line.
    QCOMPARE(list->frameGeometry().left(), memory->frameGeometry().left());
    const RecordTable expected =
        RecordSetParser::ParseRecordSet(rig.sim.model().recordSetText(2), 7);
    QCOMPARE(list->recordCount(), 7);
    QCOMPARE(list->label(0).text(), expected.wireType);
    // Grid rows sit one below table rows because row 0 is the header, so grid row 3 is record
    // index 2.
    QCOMPARE(list->grid(RecordTable::U2).cells().cellText(3, 1),
             expected.cell(2, RecordTable::U2, 1));
    QCOMPARE(list->grid(RecordTable::U1).cells().cellText(5, 2), QStringLiteral("OL"));
    QVERIFY(rig.ui.messages.isEmpty());

    // Saved as a DataList file and opened again: the same texts on all four pages.
    const QString path = rig.programDir.filePath(QStringLiteral("set2.tlg"));
    rig.ui.saveAnswers.enqueue(path);
    list->toolbarAction(QStringLiteral("Save"))->trigger();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The saved file's first line must be DataList ending in CR LF.
    QCOMPARE(file.readLine(), QByteArray("DataList\r\n"));
    FileListFrm* reopened = ListFileOpener::OpenListFile(rig.session, &rig.panel, path);
    QVERIFY(reopened);
    const RecordTable back = reopened->table();
    QCOMPARE(back.wireType, expected.wireType);
    QCOMPARE(back.dateTime, expected.dateTime);
    QCOMPARE(back.interval, expected.interval);
    QCOMPARE(back.recordCount(), 7);
    for (int r = 0; r < 7; ++r)
        QCOMPARE(back.row(r), expected.row(r));
}

// Neither the grid's header row nor a set without a byte size may send a frame; the second must
// end in a message naming the set.
void LoggerFlowsTest::headerRowAndSetsWithoutLengthAskForNothing() {
    Rig& rig = start();
    MemoryFrm* memory = rig.listSets();
    QVERIFY(memory);
    const int before = int(rig.written.size());
    memory->GridSet().setRow(0);
    emit memory->GridSet().gridClicked();
    // A set the meter gave no length for is not downloaded with a made-up one.
    ListedSet unknown;
    unknown.number = 1;
    emit memory->setChosen(unknown);
    QTRY_COMPARE(rig.ui.messages.size(), 1);
    QVERIFY(rig.ui.messages.first().text.contains(QLatin1String("length of set 1")));
    // 300 ms gives a stray request time to be written before the check. Frames beginning F 04 are
    // the set information and set data requests that LoggerFrames::SetInfo and SetData build.
    QTest::qWait(300);
    for (qsizetype k = before; k < rig.written.size(); ++k)
        QVERIFY(rig.written.at(k).left(2) != QByteArray("F\x04"));
    QVERIFY(!rig.flows->dataListFrm());
    QVERIFY(memory->GridSet().isEnabled());
}

// A meter that stops answering during a second listing still yields a list of the same sets. That
// list keeps the memory size read before and leaves the length column blank. Clicking such a set
// must send no SetData frame and must leave the grid and polling as they were.
void LoggerFlowsTest::silentMeterListsSetsItCannotDownload() {
    Rig& rig = start();
    QVERIFY(rig.listSets());
    const QString size = rig.flows->memoryFrm()->LblSize().text();
    // A marker on the old window; its absence below shows the window was rebuilt by the new
    // listing.
    rig.flows->memoryFrm()->setProperty("listed", 1);
    // The meter stops answering: the counts read before stand, the sets come without a length.
    rig.sim.model().setFault(MeterModel::Fault::Silent);
    rig.press("SDMemory");
    QTRY_VERIFY_WITH_TIMEOUT(
        rig.flows->memoryFrm() && !rig.flows->memoryFrm()->property("listed").isValid() &&
            rig.flows->memoryFrm()->sets().size() == 2 && !rig.flows->logger().listing(),
        5000);
    MemoryFrm* memory = rig.flows->memoryFrm();
    QCOMPARE(memory->LblSize().text(), size);
    QCOMPARE(memory->GridSet().cells().cellText(1, 2), QString());
    const int before = rig.framesWritten(LoggerFrames::SetData(1));
    Rig::clickRow(memory->GridSet(), 1);
    QTRY_COMPARE(rig.ui.messages.size(), 1);
    QCOMPARE(rig.framesWritten(LoggerFrames::SetData(1)), before);
    QVERIFY(memory->GridSet().isEnabled());
    QVERIFY(rig.session.pollingEnabled());
}

// The stall comes at 215 + 270 * 2 + 30 = 785 bytes of a 1565-byte set (215 + 5 * 270), leaving
// two whole records and 30 bytes. The download must end on its own and tell the user through a
// notice, not a message. It must show those two rows and give polling back.
void LoggerFlowsTest::stalledDownloadTellsTheUserAndKeepsTheRows() {
    Rig& rig = start();
    rig.sim.model().setRecordSetCount(1);
    rig.sim.model().setRecordsPerSet(5);
    MemoryFrm* memory = rig.listSets();
    QVERIFY(memory);
    rig.sim.model().setFault(MeterModel::Fault::Stall, 215 + 270 * 2 + 30);
    QSignalSpy shown(rig.flows, &LoggerFlows::downloadShown);
    Rig::clickRow(memory->GridSet(), 1);
    // A busy cursor is set while the download runs and removed when it ends, stalled or not.
    QVERIFY(QApplication::overrideCursor());
    QVERIFY(memory->ProgressBar().isVisible());
    QVERIFY(shown.wait(10000));
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(rig.ui.noticeTexts(),
             QStringList{QStringLiteral("The meter stopped sending: 785 of 1565 bytes of set 1 "
                                        "arrived. The 2 whole records received are shown.")});
    QVERIFY(rig.ui.messages.isEmpty());
    QCOMPARE(memory->Process_lbl().text(), QStringLiteral("Stopped: 785 / 1565 bytes"));
    QCOMPARE(rig.flows->dataListFrm()->recordCount(), 2);
    QVERIFY(memory->GridSet().isEnabled());
    QVERIFY(rig.session.pollingEnabled());
    // The meter answers again: the live display goes on.
    rig.sim.model().setFault(MeterModel::Fault::None);
    QSignalSpy ticks(&rig.panel, &Panel::tickEnded);
    // The tickEnded argument says whether the poll succeeded, so a true last tick means live
    // polling works again.
    QTRY_VERIFY(!ticks.isEmpty() && ticks.last().at(0).toBool());
}

// With the paced meter the test waits for the progress bar to pass 150, then cancels. The rows
// received are kept and shown, and neither a message nor a notice is raised. Polling must resume
// within 8000 ms.
void LoggerFlowsTest::cancelButtonStopsTheDownloadAndFreesTheList() {
    Rig& rig = start(true);
    rig.sim.model().setRecordSetCount(1);
    rig.sim.model().setRecordsPerSet(20);
    MemoryFrm* memory = rig.listSets();
    QVERIFY(memory);
    QSignalSpy shown(rig.flows, &LoggerFlows::downloadShown);
    Rig::clickRow(memory->GridSet(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(memory->ProgressBar().value() > 150, 5000);
    QVERIFY(memory->Process_lbl().text().endsWith(QLatin1String("% Completed")));
    QTest::mouseClick(&memory->CancelBtn(), Qt::LeftButton);
    QTRY_COMPARE(shown.size(), 1);
    const auto out = shown.first().at(0).value<DownloadOutcome>();
    QCOMPARE(out.end, ExchangeEnd::Cancelled);
    QVERIFY(out.rows() >= 2);
    QCOMPARE(rig.flows->dataListFrm()->recordCount(), out.rows());
    QVERIFY(memory->GridSet().isEnabled());
    QVERIFY(memory->Process_lbl().text().startsWith(QLatin1String("Cancelled: ")));
    QVERIFY(rig.ui.messages.isEmpty());
    QVERIFY(rig.ui.notices.isEmpty());
    // Polling goes on once the meter has stopped sending the rest of the set.
    QSignalSpy ticks(&rig.panel, &Panel::tickEnded);
    QTRY_VERIFY_WITH_TIMEOUT(!ticks.isEmpty() && ticks.last().at(0).toBool(), 8000);
}

// With the stall called 3000 ms after the last byte and 2000 ms of quiet needed after it, the line
// is clear 5000 ms after the pause starts. A 4000 ms pause sends the rest of set 1 before that. A
// 6500 ms pause sends it into the next download, which must then be refused whichever set was
// clicked.
void LoggerFlowsTest::aSecondClickAfterAPausedSetShowsThatSetOrRefuses_data() {
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("shown");
    // The stall is called 3 s after the last byte; the line must then be quiet for 2 s more.
    QTest::newRow("the rest comes within the quiet time; the same set again") << 4000 << 1 << true;
    QTest::newRow("the rest comes after it; another set") << 6500 << 2 << false;
    QTest::newRow("the rest comes after it; the same set again") << 6500 << 1 << false;
}

void LoggerFlowsTest::aSecondClickAfterAPausedSetShowsThatSetOrRefuses() {
    QFETCH(int, pauseMs);
    QFETCH(int, second);
    QFETCH(bool, shown);
    Rig& rig = start();
    rig.sim.model().setRecordSetCount(2);
    rig.sim.model().setRecordsPerSet(5);
    MemoryFrm* memory = rig.listSets();
    QVERIFY(memory);
    // 785 bytes again: set 1 stops after two whole records and 30 bytes, and the rest follows
    // after pauseMs.
    rig.sim.model().setPause(215 + 270 * 2 + 30, pauseMs);
    QSignalSpy ended(rig.flows, &LoggerFlows::downloadShown);
    Rig::clickRow(memory->GridSet(), 1);
    QVERIFY(ended.wait(10000));
    QCOMPARE(ended.first().at(0).value<DownloadOutcome>().end, ExchangeEnd::Stalled);
    QCOMPARE(rig.flows->dataListFrm()->recordCount(), 2);
    rig.sim.model().setFault(MeterModel::Fault::None);

    // At once the user clicks again, while the meter is still holding the rest of set 1.
    Rig::clickRow(memory->GridSet(), second);
    QVERIFY(ended.wait(20000));
    // The second outcome must belong to the set just clicked, shown or refused.
    const auto out = ended.at(1).at(0).value<DownloadOutcome>();
    QCOMPARE(out.set, second);
    QVERIFY(memory->GridSet().isEnabled());
    if (shown) {
        QVERIFY2(out.ok(), qPrintable(out.refused));
        QCOMPARE(memory->Process_lbl().text(), QStringLiteral("100.0% Completed"));
        const RecordTable expected =
            RecordSetParser::ParseRecordSet(rig.sim.model().recordSetText(second), 5);
        DataListFrm* list = rig.flows->dataListFrm();
        QVERIFY(list);
        QCOMPARE(list->recordCount(), 5);
        QCOMPARE(list->table().dateTime, expected.dateTime);
        for (int r = 0; r < 5; ++r)
            QCOMPARE(list->table().row(r), expected.row(r));
        QCOMPARE(rig.ui.messages.size(), 0);
    } else {
        // Refused: no table under the set's name, and the user is told what arrived instead.
        QVERIFY(!out.refused.isEmpty());
        QCOMPARE(out.rows(), 0);
        QVERIFY(!rig.flows->dataListFrm());
        QVERIFY(!rig.session.flags.DataListFrmOpen);
        QVERIFY(memory->Process_lbl().text() != QStringLiteral("100.0% Completed"));
        QCOMPARE(rig.ui.messages.size(), 1);
        // The message begins with a fixed sentence naming the clicked set; what follows it is not
        // checked.
        QVERIFY2(rig.ui.messages.first().text.startsWith(
                     QStringLiteral("What arrived is not set %1 as the list shows it").arg(second)),
                 qPrintable(rig.ui.messages.first().text));
        // The line is drained, and a third click brings the set whole.
        Rig::clickRow(memory->GridSet(), second);
        // An ok outcome with the model's own date text shows nothing from set 1 is left in front
        // of the new set.
        QVERIFY(ended.wait(20000));
        QVERIFY(ended.at(2).at(0).value<DownloadOutcome>().ok());
        QCOMPARE(
            rig.flows->dataListFrm()->table().dateTime,
            RecordSetParser::ParseRecordSet(rig.sim.model().recordSetText(second), 5).dateTime);
    }
    // Live polling goes on afterwards.
    QSignalSpy ticks(&rig.panel, &Panel::tickEnded);
    QTRY_VERIFY_WITH_TIMEOUT(!ticks.isEmpty() && ticks.last().at(0).toBool(), 5000);
}

// A byte size of 100, below the 215-byte header, and of exactly 215, a header without records,
// both count as no records. Each choice gives a message and starts no download.
void LoggerFlowsTest::aSetWithoutRecordsIsToldNotShown() {
    Rig& rig = start();
    MemoryFrm* memory = rig.listSets();
    QVERIFY(memory);
    for (const qint64 bytes : {100, 215}) {
        rig.ui.messages.clear();
        ListedSet set;
        set.number = 2;
        set.byteSize = bytes;
        set.dateTime = memory->sets().at(1).dateTime;
        emit memory->setChosen(set);
        // Checked at once, without QTRY, so the refusal must happen inside the setChosen emit.
        QCOMPARE(rig.ui.messageTexts(),
                 QStringList{QStringLiteral("The meter reports no records for set 2.")});
        QVERIFY(!rig.flows->dataListFrm());
        QVERIFY(!rig.flows->logger().downloading());
    }
}

// 255 sets make the listing long enough to close its window part-way. Closing must stop the
// listing before close() returns, and the first live poll must run and succeed within 1000 ms. No
// set information request may follow the close.
void LoggerFlowsTest::closingDuringALongListingBringsPollingBackWithinASecond() {
    Rig& rig = start();
    rig.sim.model().setRecordSetCount(255);
    rig.press("SDMemory");
    QTRY_VERIFY(rig.flows->memoryFrm() && rig.flows->memoryFrm()->sets().size() >= 3);
    MemoryFrm* memory = rig.flows->memoryFrm();
    QVERIFY(rig.session.pollingHeldBy(PollingHold::Listing));
    QVERIFY(memory->ProgressBar().isVisible());
    QVERIFY(memory->ProgressBar().value() > 0);
    QVERIFY(memory->Process_lbl().text().endsWith(QLatin1String(" / 255")));

    QSignalSpy ticks(&rig.panel, &Panel::tickEnded);
    QElapsedTimer sinceClose;
    sinceClose.start();
    memory->close();
    // Frames from this index on came after the close; earlier ones belong to the listing.
    const qsizetype atClose = rig.written.size();
    QVERIFY(!rig.flows->logger().listing());
    QTRY_VERIFY_WITH_TIMEOUT(!ticks.isEmpty(), 1000);
    QVERIFY2(ticks.first().at(0).toBool(), "the first poll after the listing failed");
    QVERIFY(sinceClose.elapsed() <= 1000);
    // No set information was asked for after the close.
    for (qsizetype k = atClose; k < rig.written.size(); ++k)
        QVERIFY(!rig.written.at(k).startsWith(QByteArray("F\x04", 2)));
}

// A 40-set listing is cancelled after at least two sets are in. The stop is immediate and the
// label tells how far it got. No late answer adds a set in the next 500 ms, and a set already
// listed can still be downloaded.
void LoggerFlowsTest::cancelStopsTheListingWhichShowsItsProgress() {
    Rig& rig = start();
    rig.sim.model().setRecordSetCount(40);
    rig.press("SDMemory");
    QTRY_VERIFY(rig.flows->memoryFrm() && rig.flows->memoryFrm()->sets().size() >= 2);
    MemoryFrm* memory = rig.flows->memoryFrm();
    QVERIFY(memory->CancelBtn().isVisible());
    QTest::mouseClick(&memory->CancelBtn(), Qt::LeftButton);
    QVERIFY(!rig.flows->logger().listing());
    QVERIFY(!memory->ProgressBar().isVisible());
    const int listed = int(memory->sets().size());
    QCOMPARE(memory->Process_lbl().text(),
             QStringLiteral("Listing stopped at %1 / 40").arg(listed));
    QVERIFY(rig.session.pollingEnabled());
    QTest::qWait(500);
    QCOMPARE(int(memory->sets().size()), listed);
    // The sets listed so far can be downloaded.
    QSignalSpy shown(rig.flows, &LoggerFlows::downloadShown);
    Rig::clickRow(memory->GridSet(), 1);
    QVERIFY(shown.wait(10000));
    QVERIFY(shown.first().at(0).value<DownloadOutcome>().ok());
}

// A second listing asked for while a paced download runs is refused at once by a message, the
// memory window is kept, and the download still finishes with all 8 records.
void LoggerFlowsTest::listingAgainDuringADownloadIsRefused() {
    Rig& rig = start(true);
    rig.sim.model().setRecordSetCount(1);
    rig.sim.model().setRecordsPerSet(8);
    MemoryFrm* memory = rig.listSets();
    QVERIFY(memory);
    QSignalSpy shown(rig.flows, &LoggerFlows::downloadShown);
    Rig::clickRow(memory->GridSet(), 1);
    QVERIFY(rig.flows->logger().downloading());
    rig.press("SDMemory");
    // Checked without waiting, so the refusal comes straight from the press.
    QCOMPARE(rig.ui.messages.size(), 1);
    QVERIFY(rig.ui.messages.first().text.startsWith(QLatin1String("A record set is being")));
    QCOMPARE(rig.flows->memoryFrm(), memory);
    QVERIFY(shown.wait(10000));
    QVERIFY(shown.first().at(0).value<DownloadOutcome>().ok());
    QCOMPARE(rig.flows->dataListFrm()->recordCount(), 8);
}

// Polling holds are kept per holder. The download releases its own hold when it ends, but the
// clock window's hold keeps Timer1 stopped. No live frame is written until the window is closed
// through its CmdExit button.
void LoggerFlowsTest::clockWindowOpenWhenADownloadEndsKeepsPollingOffUntilItCloses() {
    Rig& rig = start(true);
    rig.sim.model().setRecordSetCount(1);
    rig.sim.model().setRecordsPerSet(4);
    MemoryFrm* memory = rig.listSets();
    QVERIFY(memory);
    QSignalSpy shown(rig.flows, &LoggerFlows::downloadShown);
    Rig::clickRow(memory->GridSet(), 1);
    QVERIFY(rig.flows->logger().downloading());
    rig.press("RTC");
    QVERIFY(rig.session.flags.RTCSetupOpen);
    QVERIFY(shown.wait(10000));
    QVERIFY(shown.first().at(0).value<DownloadOutcome>().ok());

    // The download has let go of polling; the clock window still holds it.
    QVERIFY(!rig.session.pollingHeldBy(PollingHold::Download));
    QVERIFY(rig.session.pollingHeldBy(PollingHold::ClockWindow));
    QVERIFY(!rig.session.Timer1.isActive());
    const qsizetype before = rig.written.size();
    QTest::qWait(1200); // several ticks' worth
    for (qsizetype k = before; k < rig.written.size(); ++k)
        QVERIFY2(rig.written.at(k) != Frames::Live().toByteArray(), "a live poll went out");

    QWidget* clockWindow = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("RTCSetup") && w->isVisible())
            clockWindow = w;
    QVERIFY(clockWindow);
    QTest::mouseClick(clockWindow->findChild<QPushButton*>(QStringLiteral("CmdExit")),
                      Qt::LeftButton);
    QVERIFY(rig.session.pollingEnabled());
    // A live frame must appear at or after the index recorded before the wait, within 1000 ms of
    // the close.
    QTRY_VERIFY_WITH_TIMEOUT(rig.framesWritten(Frames::Live()) > 0 &&
                                 rig.written.lastIndexOf(Frames::Live().toByteArray()) >= before,
                             1000);
}

// The first press opens the window at record 1 with its reads done. A second press must bring a
// window without the marker property, and the old one must be gone or hidden.
void LoggerFlowsTest::singleRecordOpensWithRecordOneAndReadsEachPick() {
    Rig& rig = start();
    rig.sim.model().setSingleRecordCount(3);
    rig.press("SingleRecord");
    QTRY_VERIFY(rig.flows->singleRecordFrm() && rig.flows->singleRecordFrm()->readsPending() == 0);
    // QPointer turns null if the first window is deleted, so the later check holds whether it was
    // deleted or only hidden.
    QPointer<SingleRecordFrm> first = rig.flows->singleRecordFrm();
    first->setProperty("pressed", 1);
    // Pressed again, the window starts afresh.
    rig.press("SingleRecord");
    QTRY_VERIFY(rig.flows->singleRecordFrm() &&
                !rig.flows->singleRecordFrm()->property("pressed").isValid() &&
                rig.flows->singleRecordFrm()->readsPending() == 0);
    QVERIFY(!first || !first->isVisible());
    SingleRecordFrm* single = rig.flows->singleRecordFrm();
    QComboBox& list = single->SelectIndexCbx();
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.itemText(2), QStringLiteral("3"));
    QCOMPARE(single->windowTitle(), QStringLiteral("Single Record"));
    QVERIFY(single->PrintBtn().isEnabled());
    // Expected values come from parsing the model's own answer text; value cells show the fields
    // without blanks, while the wire type is shown as parsed.
    const SingleRecordData one = SingleRecordData::fromAnswer(rig.sim.model().singleRecordText(1));
    QCOMPARE(single->WireTypeVal().text(), one.WireType);
    // The date and time are joined with two blanks, which the label keeps.
    QVERIFY(single->DateTimeVal().text().contains(QLatin1String("  ")));
    QCOMPARE(single->value(1, 0)->text(), WithoutBlanks(one.Voltage[0]));

    QSignalSpy shown(single, &SingleRecordFrm::recordShown);
    // Picking the third entry must send SingleRecord(3) and fill the window from record 3;
    // recordShown marks the end of that read.
    list.setCurrentIndex(2);
    emit list.activated(2);
    QVERIFY(shown.wait(3000));
    QVERIFY(rig.framesWritten(LoggerFrames::SingleRecord(3)) >= 1);
    const SingleRecordData three =
        SingleRecordData::fromAnswer(rig.sim.model().singleRecordText(3));
    QCOMPARE(single->value(7, 3)->text(), WithoutBlanks(three.Theta[3]));
    QCOMPARE(single->value(0, 3)->text(), WithoutBlanks(three.Current[3]));
    // A spot check that a value cell keeps no blank.
    QVERIFY(!single->value(2, 1)->text().contains(u' '));
    QVERIFY(rig.session.pollingEnabled());

    // Print: cancelled, nothing; confirmed, the window's picture on one page. Polling goes on
    // while the user chooses.
    single->PrintBtn().click();
    // No PDF answer is queued for the first press, so its dialog is declined: one dialog shown,
    // nothing printed, button still enabled.
    QCOMPARE(rig.ui.printerDialogs, 1);
    QVERIFY(rig.ui.printouts.isEmpty());
    QVERIFY(single->PrintBtn().isEnabled());
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("single.pdf"));
    rig.ui.printerPdfAnswers.enqueue(pdf);
    bool pollingDuringDialog = false;
    // Runs while the scripted dialog is up and records whether polling was on at that moment.
    rig.ui.whilePrinterDialogShown = [&] { pollingDuringDialog = rig.session.pollingEnabled(); };
    single->PrintBtn().click();
    QTRY_COMPARE(rig.ui.printOutcomes.size(), 2);
    QVERIFY(rig.ui.printOutcomes[1].printed());
    QCOMPARE(rig.ui.printOutcomes[1].pages, 1);
    QVERIFY(QFileInfo(pdf).size() > 0);
    QVERIFY(pollingDuringDialog);
    const QImage picture = rig.ui.printouts[0].picture;
    // The picture is in device pixels, so dividing by its ratio gives the window's own size.
    QCOMPARE(picture.size() / picture.devicePixelRatio(), single->size());
    // The window as it was before the press: its Print button as the user saw it, not greyed.
    const qreal ratio = picture.devicePixelRatio();
    // The button's rectangle inside the picture: its offset within the window and its size, both
    // multiplied by the ratio.
    const QRect button(single->PrintBtn().mapTo(single, QPoint(0, 0)) * ratio,
                       single->PrintBtn().size() * ratio);
    const QImage pictured = picture.copy(button);
    const QImage enabled = single->PrintBtn().grab().toImage().scaled(
        button.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // qGray gives 0..255, so this counts pixels darker than 60.
    const auto darkPixels = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) < 60;
        return n;
    };
    // The caption's black letters are there (a greyed caption has none that dark).
    QVERIFY(darkPixels(enabled) > 0);
    // A third of the enabled count allows for the smoothing of the scaled grab, while a greyed
    // caption would give none.
    QVERIFY2(
        darkPixels(pictured) > darkPixels(enabled) / 3,
        qPrintable(QStringLiteral("%1 / %2").arg(darkPixels(pictured)).arg(darkPixels(enabled))));
    QVERIFY(single->PrintBtn().isEnabled());
    QVERIFY(rig.session.pollingEnabled());
}

// Entry 0 is Exit, 1 clears single records and 2 clears record sets; the counts are what the model
// keeps of its 3 singles and 2 sets after the pick.
void LoggerFlowsTest::deleteListSendsOnlyTheClearingPicked_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("singles");
    QTest::addColumn<int>("sets");
    QTest::newRow("Exit") << 0 << 3 << 2;
    QTest::newRow("Clear Single record data") << 1 << 0 << 2;
    QTest::newRow("Clear Multiple records data") << 2 << 3 << 0;
}

void LoggerFlowsTest::deleteListSendsOnlyTheClearingPicked() {
    QFETCH(int, entry);
    QFETCH(int, singles);
    QFETCH(int, sets);
    Rig& rig = start();
    rig.sim.model().setSingleRecordCount(3);
    rig.sim.model().setRecordSetCount(2);
    QComboBox* box = rig.flows->DeleteCbx;
    QVERIFY(!box->isVisible());
    // Two rounds: the list must come back showing Exit and hide again after a pick. A clearing
    // pick sends its frame in the second round too, even though there is nothing left to clear.
    for (int round = 0; round < 2; ++round) {
        rig.press("Delete");
        QVERIFY(box->isVisible());
        QCOMPARE(box->currentText(), QStringLiteral("Exit"));
        // The list spans the central widget's width.
        QCOMPARE(box->width(), rig.panel.centralWidget()->width());
        box->setCurrentIndex(entry);
        emit box->activated(entry);
        QVERIFY(!box->isVisible());
        QTRY_COMPARE(rig.sim.model().singleRecordCount(), singles);
        QTRY_COMPARE(rig.sim.model().recordSetCount(), sets);
    }
    // Each pick sends its frame once; a second press sends it again, "Exit" never.
    QTest::qWait(100);
    // Both clearing frames are summed, so Exit must send neither and a clearing pick sends one
    // frame per round.
    const int clears = rig.framesWritten(CommandFrame::make('F', 5)) +
                       rig.framesWritten(CommandFrame::make('F', 6));
    QCOMPARE(clears, entry == 0 ? 0 : 2);
}

// Eight rows: each of four commands either taken back through the waiting sign or left to go out
// after the download.
void LoggerFlowsTest::aCommandGivenDuringADownloadShowsItWaitsAndCanBeTakenBack_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("cancel");
    for (const char* command : {"key", "clock", "single record", "delete"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, taken back").arg(QLatin1String(command))))
            << QString::fromLatin1(command) << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, sent after").arg(QLatin1String(command))))
            << QString::fromLatin1(command) << false;
    }
}

// While a download runs, a command given in any window must not be sent. Instead a WaitingSign
// line appears at the window's bottom, counting queued commands and offering a cancel button.
// Taken back, the command never goes out; left alone, it is sent once after the set data frame.
void LoggerFlowsTest::aCommandGivenDuringADownloadShowsItWaitsAndCanBeTakenBack() {
    QFETCH(QString, command);
    QFETCH(bool, cancel);
    Rig& rig = start();
    rig.sim.model().setRecordSetCount(2);
    rig.sim.model().setRecordsPerSet(5);
    rig.sim.model().setSingleRecordCount(3);
    MemoryFrm* memory = rig.listSets();
    QVERIFY(memory);

    // The window the command is given in, and the frames it sends.
    QWidget* window = nullptr;
    // `give` performs the command as a user would in that window, and `isCommand` recognises its
    // frame among those written.
    std::function<void()> give;
    std::function<bool(const QByteArray&)> isCommand;
    if (command == QLatin1String("key")) {
        auto* keys = new KeyPanel_frm(rig.session, &rig.panel);
        keys->show();
        window = keys;
        give = [keys] { keys->button(QStringLiteral("HoldBtn"))->click(); };
        const QByteArray hold = Frames::Key(MeterModel::KeyHold, 0).toByteArray();
        isCommand = [hold](const QByteArray& f) { return f == hold; };
    } else if (command == QLatin1String("clock")) {
        auto* clock = new RTCSetup(rig.session, &rig.panel);
        clock->show();
        window = clock;
        give = [clock] { clock->findChild<QPushButton*>(QStringLiteral("CmdSetTime"))->click(); };
        // Setting the time sends frames beginning with C and 0x02; any such frame counts.
        isCommand = [](const QByteArray& f) { return f.startsWith(QByteArray("C\x02", 2)); };
    } else if (command == QLatin1String("single record")) {
        rig.press("SingleRecord");
        QTRY_VERIFY(rig.flows->singleRecordFrm() &&
                    rig.flows->singleRecordFrm()->readsPending() == 0);
        SingleRecordFrm* single = rig.flows->singleRecordFrm();
        window = single;
        give = [single] {
            single->SelectIndexCbx().setCurrentIndex(2);
            emit single->SelectIndexCbx().activated(2);
        };
        const QByteArray third = LoggerFrames::SingleRecord(3).toByteArray();
        isCommand = [third](const QByteArray& f) { return f == third; };
    } else {
        // The delete list belongs to the panel, so its waiting sign is looked for in the central
        // widget.
        window = rig.panel.centralWidget();
        give = [&rig] {
            rig.press("Delete");
            rig.flows->DeleteCbx->setCurrentIndex(1);
            emit rig.flows->DeleteCbx->activated(1);
        };
        const QByteArray clear = LoggerFrames::ClearSingleRecords().toByteArray();
        isCommand = [clear](const QByteArray& f) { return f == clear; };
    }
    const auto sent = [&] {
        return int(std::count_if(rig.written.begin(), rig.written.end(), isCommand));
    };
    auto* sign = window->findChild<WaitingSign*>(QStringLiteral("WaitingSign"));
    QVERIFY(sign);
    QVERIFY(!sign->isVisible());
    const QSize before = window->size();

    // The meter pauses in the middle of the set, well within the stall time: the download runs.
    rig.sim.model().setPause(215 + 270 * 2 + 30, 1500);
    QSignalSpy ended(rig.flows, &LoggerFlows::downloadShown);
    emit memory->setChosen(memory->sets().at(0));
    // The command is given only once bytes are arriving, so it lands in the middle of the
    // download.
    QTRY_VERIFY(memory->ProgressBar().value() > 0);
    give();
    QVERIFY(rig.flows->logger().downloading());
    QVERIFY(sign->isVisible());
    QCOMPARE(sign->WaitingLbl().text(), QStringLiteral("Waiting for the download: 1 command"));
    QVERIFY(sign->WaitingCancelBtn().isVisible());
    // The window grows by the line, which covers none of its controls.
    QCOMPARE(window->size(), before + QSize(0, sign->height()));
    QCOMPARE(sign->geometry().top(), before.height());
    // Nothing of the command may reach the port while it waits.
    QCOMPARE(sent(), 0);
    if (cancel) {
        sign->WaitingCancelBtn().click();
        QVERIFY(!sign->isVisible());
        // Taking it back hides the sign and gives the window its height back at once.
        QCOMPARE(window->size(), before);
    }

    QVERIFY(ended.wait(10000));
    const auto out = ended.first().at(0).value<DownloadOutcome>();
    QVERIFY2(out.ok(), qPrintable(out.refused));
    QCOMPARE(out.rows(), 5);
    QVERIFY(!sign->isVisible());
    QCOMPARE(window->size(), before);
    if (cancel) {
        // Taken back: it never reaches the meter, and live polling goes on.
        QSignalSpy ticks(&rig.panel, &Panel::tickEnded);
        // The clock window holds polling while it is open, so no tick is awaited for it; a fixed
        // wait gives a stray frame time to appear.
        if (command != QLatin1String("clock"))
            QTRY_VERIFY_WITH_TIMEOUT(!ticks.isEmpty() && ticks.last().at(0).toBool(), 3000);
        else
            QTest::qWait(500);
        QCOMPARE(sent(), 0);
        if (command == QLatin1String("single record")) {
            QCOMPARE(rig.flows->singleRecordFrm()->readsPending(), 0);
            // No read stays pending and the combo box is back on its first entry, so the pick was
            // undone as well as not sent.
            QCOMPARE(rig.flows->singleRecordFrm()->SelectIndexCbx().currentIndex(), 0);
        }
    } else {
        // Kept: it goes out once the download has ended, after the set's frame.
        QTRY_COMPARE(sent(), 1);
        const auto commandAt = std::find_if(rig.written.begin(), rig.written.end(), isCommand);
        const qsizetype download = rig.written.indexOf(LoggerFrames::SetData(1).toByteArray());
        QVERIFY(download >= 0);
        QVERIFY(commandAt - rig.written.begin() > download);
    }
}

// QTEST_MAIN creates a QApplication, which these tests need because they show and click real
// widgets.
QTEST_MAIN(LoggerFlowsTest)
#include "tst_LoggerFlows.moc"
