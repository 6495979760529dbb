/*
 * Drives the PC-side recording end to end: a PcRecorder bound to a RecordingFixture's session
 * opens a List_frm, and each RecordingFixture::sample call adds one row to the list's grid and to
 * a journal file ("recording-*.mes") in the fixture's unsaved folder. The tests then follow those
 * rows through wiring changes, the rollover into a ".mes" file, closing, saving, CSV export, and
 * recovery of journals a killed run left behind. Results are read from the fixture's fake UI
 * (messages, notices, questions, captured file filters) and from the files on disk. Dialog answers
 * must be queued on the fake UI before the action that shows the dialog. Tests that do not check
 * what closing does with unsaved rows call rowsSecured before close.
 */
#include "CsvWriter.h"
#include "ListFileOpener.h"
#include "ListFileWriter.h"
#include "List_frm.h"
#include "PcRecorder.h"
#include "PythonCsv.h"
#include "RecordTableWindow.h"
#include "ReadOnlyFolder.h"
#include "RecordingFixture.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLockFile>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {
// Only regular files that match the one wildcard, sorted by name, so a result can be compared to
// an exact QStringList; a folder that does not exist gives an empty list.
QStringList filesIn(const QString& dir, const QString& pattern) {
    return QDir(dir).entryList({pattern}, QDir::Files, QDir::Name);
}

// Splits on '\n' alone, so lines written as "\r\n" keep their trailing '\r', which the checks on
// the "Wire Type" line and on the last rollover row rely on.
QList<QByteArray> linesOf(const QString& path) {
    QFile f(path);
    // A file that cannot be opened yields no lines, so a size check fails instead of the test
    // stopping on a read error.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = f.readAll().split('\n');
    // Without this, a file ending in a newline would count one line too many: "a\nb\n" splits into
    // three parts and is trimmed to two.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

// Each private slot is one test case, and every case builds its own RecordingFixture, so no files
// or session state carry over from one case to the next.
class PcRecordingTest : public QObject {
    Q_OBJECT
private slots:
    void firstSampleIsRowOneWithTheLiveValues();
    void aTickWithoutAnAnswerWritesNoRowAndTheGapIsTold();
    void aNewWiringEndsTheListAndStartsAnother();
    void aNewWiringWaitsWhileTheRowsAreSavedNowhereElse();
    void rolloverWritesTheListAndNumberingGoesOn();
    void rolloverIntoAnUnwritableFolderKeepsTheRows();
    void closingTheListKeepsUnsavedRowsAndSaysWhereOnce();
    void savedListLeavesNothingBehind();
    void savingWithoutRowsOrFolderTellsTheUser();
    void killedRecordingLeavesItsRowsOnDisk();
    void journalsWhoseLockNamesNoLiveOwnerAreRecovered_data();
    void journalsWhoseLockNamesNoLiveOwnerAreRecovered();
    void aJournalThatCannotBeRecoveredIsNamedWithTheReason_data();
    void aJournalThatCannotBeRecoveredIsNamedWithTheReason();
    void graphWallOnThdPageStopsTheTick();
    void listPlacesItselfBelowTheKeyPanel();
    void exportCsvHasTheSamplesAtFullResolution();
    void mesFileExportsLikeTheSameRowsSavedAsAList();
    void listWindowPicture();
};

// The live reading holds scaled integers that the list shows as text: V1 2305 gives "230.5", KW1
// 10001 gives "1.0 k", and PF1 -998 gives "-0.998".
void PcRecordingTest::firstSampleIsRowOneWithTheLiveValues() {
    RecordingFixture f;
    PcRecorder recorder(*f.session, nullptr);
    f.session->liveReading.V1 = 2305;
    f.session->liveReading.KW1 = 10001;
    f.session->liveReading.PF1 = -998;
    // The recorder only records into an open list, so a sample taken before startList leaves the
    // count at zero.
    RecordingFixture::sample(recorder); // no list open: nothing happens
    QCOMPARE(f.session->PcRecordCount, 0.f);

    List_frm* list = recorder.startList();
    QVERIFY(f.session->flags.List_frmOpen);
    RecordingFixture::sample(recorder);
    Grid& grid = list->grid();
    // Row 0 of the grid is the column-name row (its column 33 reads "Theta"), so the first sample
    // is row 1 and rows() is 2.
    QCOMPARE(grid.rows(), 2);
    QCOMPARE(grid.cells().cellText(0, 33), QStringLiteral("Theta"));
    const QStringList expected{"1", "2026/05/24", "15:30:52", "230.5"};
    for (int c = 0; c < expected.size(); ++c)
        QCOMPARE(grid.cells().cellText(1, c), expected[c]);
    QCOMPARE(grid.cells().cellText(1, 5), QStringLiteral("1.0 k"));
    QCOMPARE(grid.cells().cellText(1, 8), QStringLiteral("-0.998"));
    list->rowsSecured();
    list->close();
}

// Failed readings must not turn into rows, and the list's status line has to describe the gap they
// leave.
void PcRecordingTest::aTickWithoutAnAnswerWritesNoRowAndTheGapIsTold() {
    RecordingFixture f;
    PcRecorder recorder(*f.session, nullptr);
    List_frm* list = recorder.startList();
    f.session->liveReading.V1 = 2306;
    RecordingFixture::sample(recorder); // 15:30:52
    QCOMPARE(list->statusText(), QString());

    // The meter goes silent, then sends a frame with a wrong mark: the reading stands as it was,
    // and no tick takes it again.
    const LiveFailure failures[] = {LiveFailure::NoAnswer, LiveFailure::NoAnswer,
                                    LiveFailure::Refused};
    // One failure and one tick per second: the gap opens one second after the only row, and the
    // status names the latest cause, Refused, and counts only the one refused frame, not the two
    // unanswered ones.
    for (const LiveFailure failure : failures) {
        f.clock = f.clock.addSecs(1);
        recorder.readingFailed(failure);
        recorder.tick();
    }
    QCOMPARE(list->grid().rows(), 2);
    QCOMPARE(f.session->PcRecordCount, 1.f);
    QCOMPARE(list->statusText(),
             QStringLiteral("No rows since 15:30:53: its frames are refused for a wrong frame "
                            "mark.\n1 frame refused for a wrong frame mark; it is not in the "
                            "list."));

    // An answer from before a pause (polling held by a download, say) makes no row after it.
    f.session->ResumePolling(PollingHold::Stopped);
    // The answer is accepted while polling runs, then polling is held before the tick, so the tick
    // sees a stale answer and must not record it.
    recorder.readingAccepted();
    f.session->SuspendPolling(PollingHold::Stopped);
    f.clock = f.clock.addSecs(1);
    recorder.tick();
    QCOMPARE(list->grid().rows(), 2);

    f.clock = f.clock.addSecs(1);
    // This sample comes five seconds after the first row. It is numbered 2 because failed ticks
    // use no number, and the status turns into a closed range of 4 s, from 15:30:53 to 15:30:57.
    RecordingFixture::sample(recorder); // 15:30:57
    QCOMPARE(list->grid().rows(), 3);
    QCOMPARE(list->grid().cells().cellText(2, 0), QStringLiteral("2"));
    QCOMPARE(list->grid().cells().cellText(2, 2), QStringLiteral("15:30:57"));
    QVERIFY(list->statusText().startsWith(
        QLatin1String("No rows from 15:30:53 to 15:30:57 (4 s): its frames were refused")));
    // The journal holds the two rows the list shows, and nothing between them.
    const QList<QByteArray> journal = linesOf(list->journalPath());
    // One column-name line and two rows; the 230.6 in each row comes from V1 2306.
    QCOMPARE(journal.size(), 3);
    QVERIFY(journal[1].startsWith("1\t2026/05/24\t15:30:52\t230.6\t"));
    QVERIFY(journal[2].startsWith("2\t2026/05/24\t15:30:57\t230.6\t"));
    list->rowsSecured();
    list->close();
}

// A wiring code that is drawn with the same text keeps the list, and one with different text ends
// it and starts a new list.
void PcRecordingTest::aNewWiringEndsTheListAndStartsAnother() {
    RecordingFixture f;
    PcRecorder recorder(*f.session, nullptr);
    List_frm* first = recorder.startList();
    f.session->liveReading.WireType = 4;
    RecordingFixture::sample(recorder);
    // Codes 4 and 7 both read "3P4W", so the second sample stays in the first list.
    f.session->liveReading.WireType = 7; // also drawn as 3P4W: the same list
    RecordingFixture::sample(recorder);
    QCOMPARE(recorder.list(), first);

    f.clock = f.clock.addSecs(1);
    f.session->liveReading.WireType = 2;
    RecordingFixture::sample(recorder);
    // Code 2 reads "3P3W2M". The sample that brings it is row 1 of a fresh list, numbered from 1
    // again.
    List_frm* second = recorder.list();
    QVERIFY(second && second != first);
    QVERIFY(f.session->flags.List_frmOpen);
    QCOMPARE(second->wiringText(), QStringLiteral("3P3W2M"));
    QCOMPARE(second->grid().rows(), 2);
    QCOMPARE(second->grid().cells().cellText(1, 0), QStringLiteral("1"));
    QCOMPARE(second->statusText(),
             QStringLiteral("Started at 15:30:53, when the meter's wiring changed from 3P4W to "
                            "3P3W2M."));
    // The 3P4W rows are kept as a list closed unsaved keeps them, told in one notice.
    QCOMPARE(f.ui.notices.size(), 1);
    const auto& notice = f.ui.notices[0];
    QVERIFY2(notice.text.startsWith(QLatin1String(
                 "The meter's wiring changed from 3P4W to 3P3W2M at 15:30:53: the list of 3P4W "
                 "rows was ended and a new list started under 3P3W2M. Its 2 unsaved rows are "
                 "kept in ")),
             qPrintable(notice.text));
    // The file the notice points to holds the column-name line and the two 3P4W rows.
    QCOMPARE(linesOf(notice.path).size(), 3);
    QVERIFY(f.ui.questions.isEmpty());

    // Saved, the new list is headed with its own wiring.
    const QString saved = f.programDir.filePath(QStringLiteral("second.tlg"));
    f.ui.saveAnswers.enqueue(saved);
    second->save();
    QCOMPARE(linesOf(saved).value(1), QByteArray("Wire Type :\t3P3W2M\r"));
    second->close();
}

// When the journal cannot be written, a wiring change must not start a new list, because the old
// rows exist only in the window.
void PcRecordingTest::aNewWiringWaitsWhileTheRowsAreSavedNowhereElse() {
    RecordingFixture f;
    // No "List" folder can be made: the journal fails, and the rows are only in the list.
    QFile blocker(f.listDir());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PcRecorder recorder(*f.session, nullptr);
    List_frm* list = recorder.startList();
    f.session->liveReading.WireType = 4;
    RecordingFixture::sample(recorder);
    RecordingFixture::sample(recorder);

    f.session->liveReading.WireType = 1;
    f.clock = f.clock.addSecs(1);
    RecordingFixture::sample(recorder);
    QCOMPARE(recorder.list(), list);
    // Three rows means the column-name row plus the two 3P4W samples: the 1P3W sample was not
    // added to this list.
    QCOMPARE(list->grid().rows(), 3);
    QVERIFY2(list->statusText().contains(QLatin1String("wiring is not the list's")),
             qPrintable(list->statusText()));
    QVERIFY(f.ui.questions.isEmpty()); // nothing asked from the tick

    // Saved, its rows are safe: the next row starts the 1P3W list.
    const QString saved = f.programDir.filePath(QStringLiteral("3p4w.tlg"));
    f.ui.saveAnswers.enqueue(saved);
    list->save();
    // Eight lines for two rows, as the save in savedListLeavesNothingBehind also writes.
    QCOMPARE(linesOf(saved).size(), 8);
    QCOMPARE(linesOf(saved).value(1), QByteArray("Wire Type :\t3P4W\r"));
    // Once the rows are saved, the waiting wiring change goes ahead on the next sample, which
    // becomes row 1 of a 1P3W list.
    RecordingFixture::sample(recorder);
    QVERIFY(recorder.list() != list);
    QCOMPARE(recorder.list()->wiringText(), QStringLiteral("1P3W"));
    QCOMPARE(recorder.list()->grid().rows(), 2);
    QVERIFY(f.ui.noticeTexts()
                .join(QLatin1Char(' '))
                .contains(QLatin1String("wiring changed from 3P4W to 1P3W")));
    recorder.list()->rowsSecured();
    recorder.list()->close();
}

void PcRecordingTest::rolloverWritesTheListAndNumberingGoesOn() {
    RecordingFixture f;
    PcRecorder recorder(*f.session, nullptr);
    List_frm* first = recorder.startList();
    // RolloverSamples - 1 samples plus the column-name row make 10000 rows, one sample short of
    // the rollover.
    for (int i = 0; i < PcRecorder::RolloverSamples - 1; ++i)
        RecordingFixture::sample(recorder);
    QCOMPARE(first->grid().rows(), 10000);
    // Rows scroll with the list so the newest stay in view.
    QVERIFY(first->grid().topRow() > 9900);
    QVERIFY(filesIn(f.unsavedDir(), QStringLiteral("recording-*.mes")).size() == 1);

    // The sample that reaches RolloverSamples writes the whole list into a ".mes" file in the
    // "List" folder, named from the fixture clock.
    RecordingFixture::sample(recorder); // sample 10000
    const QString mes = f.programDir.filePath(QStringLiteral("List/0524153052.mes"));
    QCOMPARE(recorder.lastMesFile(), mes);
    const QList<QByteArray> lines = linesOf(mes);
    // 10001 lines: one column-name line and 10000 sample rows. The last row ends in a tab followed
    // by the '\r' that linesOf leaves.
    QCOMPARE(lines.size(), 10001);
    QVERIFY(lines.first().startsWith("No.s\tDate\tTime\t"));
    QVERIFY(lines.last().startsWith("10000\t2026/05/24\t15:30:52\t"));
    QVERIFY(lines.last().endsWith("\t\r"));

    List_frm* second = recorder.list();
    QVERIFY(second && second != first);
    // The new list starts with only its column-name row, while the journal and any notice about
    // unsaved rows are gone.
    QCOMPARE(second->grid().rows(), 1);
    QVERIFY(f.session->flags.List_frmOpen);
    // The rows are in the ".mes" file now: no journal and nothing said about unsaved rows.
    QVERIFY(filesIn(f.unsavedDir(), QStringLiteral("*")).isEmpty());
    QCOMPARE(filesIn(f.listDir(), QStringLiteral("*.mes")), QStringList{"0524153052.mes"});
    QVERIFY(f.ui.messages.isEmpty());
    QVERIFY(f.ui.notices.isEmpty());

    RecordingFixture::sample(recorder);
    // Numbering goes on from the rolled-over list: the first row after the rollover is 10001, not
    // 1.
    QCOMPARE(second->grid().cells().cellText(1, 0), QStringLiteral("10001"));
    second->rowsSecured();
    second->close();
}

// With no folder for the ".mes" file, the rollover must keep every row in the open list and say so
// once, without a message box during the tick.
void PcRecordingTest::rolloverIntoAnUnwritableFolderKeepsTheRows() {
    RecordingFixture f;
    // A file where the "List" folder should be: neither the folder nor the ".mes" can be made.
    QFile blocker(f.listDir());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    PcRecorder recorder(*f.session, nullptr);
    List_frm* list = recorder.startList();
    for (int i = 0; i < PcRecorder::RolloverSamples; ++i)
        RecordingFixture::sample(recorder);
    QCOMPARE(recorder.list(), list);
    // 10001 rows: the column-name row plus all RolloverSamples samples, none of them dropped.
    QCOMPARE(list->grid().rows(), 10001);
    // One notice for the journal, one for the rollover; not one per row, and no message box in
    // the recording tick.
    QVERIFY(f.ui.messages.isEmpty());
    QCOMPARE(f.ui.notices.size(), 2);
    // The second notice is the one about the rollover; the first is about the journal.
    QVERIFY(f.ui.notices[1].text.contains(QLatin1String("stay in the list")));
    RecordingFixture::sample(recorder);
    QCOMPARE(list->grid().cells().cellText(10001, 0), QStringLiteral("10001"));

    // Closing a list whose rows are nowhere else asks to save them first.
    f.ui.askAnswers.enqueue(false);
    list->close();
    QCOMPARE(f.ui.questions.size(), 1);
}

void PcRecordingTest::closingTheListKeepsUnsavedRowsAndSaysWhereOnce() {
    RecordingFixture f;
    // The "List" folder must not exist yet, so the check below shows that the journal itself made
    // it.
    QVERIFY(!QDir(f.listDir()).exists());
    PcRecorder recorder(*f.session, nullptr);
    List_frm* list = recorder.startList();
    for (int i = 0; i < 3; ++i) {
        // V1 is 2300, 2301 and 2302, so the third row carries 230.2.
        f.session->liveReading.V1 = float(2300 + i);
        RecordingFixture::sample(recorder);
    }
    QVERIFY(QDir(f.listDir()).exists()); // created for the journal

    // What "RTC" and "SingleRecord" do to a running recording.
    if (f.session->flags.List_frmOpen)
        list->close();
    QVERIFY(!f.session->flags.List_frmOpen);
    const QStringList kept = filesIn(f.unsavedDir(), QStringLiteral("unsaved-*.mes"));
    QCOMPARE(kept.size(), 1);
    QVERIFY(filesIn(f.listDir(), QStringLiteral("*.mes")).isEmpty());
    QVERIFY(f.ui.messages.isEmpty());
    QCOMPARE(f.ui.notices.size(), 1);
    QVERIFY(f.ui.notices[0].text.contains(kept[0]));
    QVERIFY(f.ui.notices[0].text.contains(QLatin1String("3 unsaved rows")));
    QCOMPARE(f.ui.notices[0].path, QDir(f.unsavedDir()).filePath(kept[0]));
    const QList<QByteArray> lines = linesOf(QDir(f.unsavedDir()).filePath(kept[0]));
    // The column-name line plus the three rows, copied into an "unsaved-*.mes" file rather than
    // into the "List" folder.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].startsWith("No.s\t"));
    QVERIFY(lines[3].startsWith("3\t2026/05/24\t15:30:52\t230.2\t"));

    // "List" again starts afresh; the kept rows stay where they are.
    recorder.startList();
    RecordingFixture::sample(recorder);
    recorder.startList();
    QCOMPARE(filesIn(f.unsavedDir(), QStringLiteral("unsaved-*.mes")).size(), 2);
    QCOMPARE(f.ui.notices.size(), 2);
    QCOMPARE(recorder.list()->grid().rows(), 1);
    QCOMPARE(f.session->PcRecordCount, 0.f);
    recorder.list()->close();
    // Closing a list that has no rows writes no file and gives no notice.
    QCOMPARE(f.ui.notices.size(), 2); // an empty list has nothing to keep
}

void PcRecordingTest::savedListLeavesNothingBehind() {
    RecordingFixture f;
    PcRecorder recorder(*f.session, nullptr);
    List_frm* list = recorder.startList();
    RecordingFixture::sample(recorder);
    RecordingFixture::sample(recorder);
    const QString target = f.programDir.filePath(QStringLiteral("saved.tlg"));
    f.ui.saveAnswers.enqueue(target);
    bool busyCursorOverDialog = true;
    // Runs while the fake save dialog is shown, to record whether the busy cursor was already up
    // over it.
    f.ui.whileSaveDialogShown = [&] {
        busyCursorOverDialog = QApplication::overrideCursor() != nullptr;
    };
    QStringList captions;
    connect(list, &QWidget::windowTitleChanged, this, [&](const QString& t) { captions << t; });
    list->toolbarAction(QStringLiteral("Save"))->trigger();
    // The caption counts the rows written (header 0, samples 1 and 2), ends on the last row's
    // number, and comes back.
    QCOMPARE(captions, (QStringList{"0Records Completed", "2Records Completed", "List"}));
    QVERIFY(!busyCursorOverDialog);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(QFile::exists(target));
    QCOMPARE(linesOf(target).size(), 8);
    // A save leaves no ".mes" file in the unsaved folder, so a close right after it would keep
    // nothing.
    QVERIFY(filesIn(f.unsavedDir(), QStringLiteral("*.mes")).isEmpty());

    // Rows after the save are the unsaved ones.
    RecordingFixture::sample(recorder);
    list->close();
    const QStringList kept = filesIn(f.unsavedDir(), QStringLiteral("unsaved-*.mes"));
    QCOMPARE(kept.size(), 1);
    const QList<QByteArray> lines = linesOf(QDir(f.unsavedDir()).filePath(kept[0]));
    // Only row 3, taken after the save, is kept: one column-name line plus that row.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[1].startsWith("3\t"));
}

void PcRecordingTest::savingWithoutRowsOrFolderTellsTheUser() {
    RecordingFixture f;
    PcRecorder recorder(*f.session, nullptr);
    List_frm* list = recorder.startList();
    f.ui.saveAnswers.enqueue(f.programDir.filePath(QStringLiteral("empty.tlg")));
    // An empty list with a file chosen answers with a message instead of writing the file.
    list->save();
    QCOMPARE(f.ui.messages.size(), 1);
    QVERIFY(f.ui.messages[0].text.contains(QLatin1String("no recorded rows")));

    RecordingFixture::sample(recorder);
    // A path inside a folder that does not exist makes the save fail, and the message names the
    // folder.
    f.ui.saveAnswers.enqueue(f.programDir.filePath(QStringLiteral("nowhere/list.tlg")));
    list->save();
    QCOMPARE(f.ui.messages.size(), 2);
    QVERIFY(f.ui.messages[1].text.contains(QLatin1String("nowhere")));
    QCOMPARE(list->windowTitle(), QStringLiteral("List"));
    // The failed save did not count as saved: the row is still kept on close.
    list->close();
    // The failed save left the row marked as unsaved, so closing keeps it in a file.
    QCOMPARE(filesIn(f.unsavedDir(), QStringLiteral("unsaved-*.mes")).size(), 1);

    // Cancelling the dialog does nothing at all.
    List_frm* again = recorder.startList();
    const int before = int(f.ui.messages.size());
    again->save();
    QCOMPARE(f.ui.messages.size(), before);
    again->close();
}

void PcRecordingTest::killedRecordingLeavesItsRowsOnDisk() {
    RecordingFixture f;
    QProcess child;
    // The helper program records into the fixture's data folder, here five samples, and then keeps
    // running until it is killed.
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/recording_child"),
                {f.programDir.path(), QStringLiteral("5")});
    QVERIFY(child.waitForStarted(10000));
    QByteArray output;
    // readAllStandardOutput returns only bytes not read before, so the output is gathered across
    // retries until "recorded 5" shows up.
    QTRY_VERIFY_WITH_TIMEOUT((output += child.readAllStandardOutput()).contains("recorded 5"),
                             20000);
    // On Unix QProcess::kill sends SIGKILL, so only what the child had already written to disk
    // remains.
    child.kill(); // SIGKILL: no handler of the child runs
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const QStringList active = filesIn(f.unsavedDir(), QStringLiteral("recording-*.mes"));
    QCOMPARE(active.size(), 1);
    // Six lines: the column-name line and five rows, all written before the kill.
    QCOMPARE(linesOf(QDir(f.unsavedDir()).filePath(active[0])).size(), 6);

    // The next run finds them and tells the user where they are.
    PcRecorder recorder(*f.session, nullptr);
    // A new recorder in the same data folder turns the leftover journal into an "unsaved-*.mes"
    // file and gives one notice that points at it.
    recorder.recoverAbandonedRows();
    const QStringList kept = filesIn(f.unsavedDir(), QStringLiteral("unsaved-*.mes"));
    QCOMPARE(kept.size(), 1);
    QVERIFY(filesIn(f.unsavedDir(), QStringLiteral("recording-*.mes")).isEmpty());
    QCOMPARE(f.ui.notices.size(), 1);
    QVERIFY(f.ui.notices[0].text.contains(kept[0]));
    QCOMPARE(f.ui.notices[0].path, QDir(f.unsavedDir()).filePath(kept[0]));
    const QList<QByteArray> lines = linesOf(QDir(f.unsavedDir()).filePath(kept[0]));
    QCOMPARE(lines.size(), 6);
    // The fifth row is last and carries V1 as 230.4.
    QVERIFY(lines[5].startsWith("5\t"));
    QVERIFY(lines[5].contains("\t230.4\t"));
}

void PcRecordingTest::journalsWhoseLockNamesNoLiveOwnerAreRecovered_data() {
    QTest::addColumn<QString>("folder");  // where the journal lies, inside the data folder
    // "none" means no lock file is written at all, and "live" means this test holds the lock
    // through QLockFile.
    QTest::addColumn<QByteArray>("lock"); // the lock's content; "live" = held by this process
    QTest::addColumn<bool>("recovered");
    QTest::newRow("empty lock: died while creating it") << "List/unsaved" << QByteArray() << true;
    QTest::newRow("unreadable lock") << "List/unsaved" << QByteArray("\xff\xfe\x00junk") << true;
    QTest::newRow("no lock at all") << "List/unsaved" << QByteArray("none") << true;
    QTest::newRow("held by a running program") << "List/unsaved" << QByteArray("live") << false;
    QTest::newRow("left in the List folder by an older build") << "List" << QByteArray() << true;
    // A run from before the install recorded beside the program; this one keeps its data apart.
    QTest::newRow("left beside the program before it was installed")
        << "earlier/List/unsaved" << QByteArray() << true;
    QTest::newRow("left in the List folder beside the program by an older build")
        << "earlier/List" << QByteArray() << true;
    QTest::newRow("beside the program, held by a running program")
        << "earlier/List/unsaved" << QByteArray("live") << false;
}

void PcRecordingTest::journalsWhoseLockNamesNoLiveOwnerAreRecovered() {
    QFETCH(QString, folder);
    QFETCH(QByteArray, lock);
    QFETCH(bool, recovered);
    RecordingFixture f;
    // Journals are also searched for under this earlier data folder, which the "earlier/..." cases
    // use.
    f.session->earlierDataDir = f.programDir.filePath(QStringLiteral("earlier"));
    const QDir dir(f.programDir.filePath(folder));
    QVERIFY(QDir().mkpath(dir.path()));
    const QString journal = dir.filePath(QStringLiteral("recording-20260524-153052.mes"));
    QFile rows(journal);
    QVERIFY(rows.open(QIODevice::WriteOnly));
    // A column-name line and one row, so a recovered file has two lines.
    rows.write("No.s\tDate\tTime\t\r\n1\t2026/05/24\t15:30:52\t\r\n");
    rows.close();
    const QString lockPath = journal + QStringLiteral(".lock");
    QLockFile held(lockPath);
    if (lock == "live") {
        // Taking the lock in this process makes it name a live owner, and such a journal must be
        // left alone.
        QVERIFY(held.tryLock(0));
    } else if (lock != "none") {
        QFile file(lockPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lock);
        file.close();
        // Written a while ago, not by a program that is writing it this moment.
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
        file.close();
    }

    PcRecorder recorder(*f.session, nullptr);
    recorder.recoverAbandonedRows();
    const QStringList kept = filesIn(f.unsavedDir(), QStringLiteral("unsaved-*.mes"));
    // A recovered journal moves into a single unsaved file that its notice points at; one that is
    // not recovered stays in place with no notice.
    QCOMPARE(kept.size(), recovered ? 1 : 0);
    QCOMPARE(QFile::exists(journal), !recovered);
    QCOMPARE(f.ui.notices.size(), recovered ? 1 : 0);
    if (recovered) {
        QCOMPARE(f.ui.notices[0].path, QDir(f.unsavedDir()).filePath(kept[0]));
        QCOMPARE(linesOf(f.ui.notices[0].path).size(), 2);
    }
}

void PcRecordingTest::aJournalThatCannotBeRecoveredIsNamedWithTheReason_data() {
    QTest::addColumn<QString>("folder");  // where the journal lies, inside the data folder
    QTest::addColumn<QString>("blocker"); // what keeps it there
    QTest::addColumn<QString>("reason");
    // Each case pairs a blocker with the words the notice must give as its reason.
    QTest::newRow("its folder can no longer be written")
        << "List/unsaved" << "read-only" << "List/unsaved cannot be written";
    QTest::newRow("the unsaved folder cannot be made beside an older build's journal")
        << "List" << "a file named unsaved" << "List/unsaved cannot be created";
}

void PcRecordingTest::aJournalThatCannotBeRecoveredIsNamedWithTheReason() {
    QFETCH(QString, folder);
    QFETCH(QString, blocker);
    QFETCH(QString, reason);
    RecordingFixture f;
    const QDir dir(f.programDir.filePath(folder));
    QVERIFY(QDir().mkpath(dir.path()));
    const QString journal = dir.filePath(QStringLiteral("recording-20260524-153052.mes"));
    const QByteArray rows = "No.s\tDate\tTime\t\r\n1\t2026/05/24\t15:30:52\t\r\n";
    {
        QFile file(journal);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(rows);
    }
    std::unique_ptr<ReadOnlyFolder> closed;
    if (blocker == QLatin1String("read-only")) {
        closed = std::make_unique<ReadOnlyFolder>(dir.path());
        // When the helper cannot make the folder read-only here, the case is skipped instead of
        // failing.
        if (!closed->skipReason().isEmpty())
            QSKIP(qPrintable(closed->skipReason()));
    } else {
        // An empty regular file at the unsaved folder's path keeps the folder from being created.
        QFile file(f.unsavedDir());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    PcRecorder recorder(*f.session, nullptr);
    recorder.recoverAbandonedRows();
    // Named at start, with why; the rows stay where they are, and the notice opens them.
    QCOMPARE(f.ui.notices.size(), 1);
    const auto& notice = f.ui.notices[0];
    QVERIFY2(notice.text.contains(journal) && notice.text.contains(reason),
             qPrintable(notice.text));
    // When the journal cannot be moved, the notice points at the journal itself, as a warning, and
    // the two lines stay unchanged.
    QCOMPARE(notice.path, journal);
    QCOMPARE(notice.icon, UiServices::Icon::Warning);
    QCOMPARE(linesOf(journal).size(), 2);
}

void PcRecordingTest::graphWallOnThdPageStopsTheTick() {
    RecordingFixture f;
    PcRecorder recorder(*f.session, nullptr);
    int wallClosed = 0;
    // Takes the place of closing the graph window, counting the calls and clearing the flag the
    // way the closed window would.
    recorder.closeGraphWall = [&] {
        ++wallClosed;
        f.session->flags.RealTimeAllFrmOpen = false;
    };
    List_frm* list = recorder.startList();
    f.session->flags.RealTimeAllFrmOpen = true;
    f.session->liveReading.ThdMode = true;
    RecordingFixture::sample(recorder);
    // With that window open on the THD page, the tick closes it and records nothing: only the
    // column-name row is there.
    QCOMPARE(wallClosed, 1);
    QCOMPARE(list->grid().rows(), 1);
    RecordingFixture::sample(recorder);
    // With the flag now cleared, the next sample is recorded.
    QCOMPARE(list->grid().rows(), 2);
    list->rowsSecured();
    list->close();
}

void PcRecordingTest::listPlacesItselfBelowTheKeyPanel() {
    RecordingFixture f;
    QWidget panel;
    panel.setGeometry(100, 80, 400, 300);
    panel.show();
    QWidget keys;
    // The object name is how the key panel is found, and its frame height is how far the list
    // drops.
    keys.setObjectName(QStringLiteral("KeyPanel_frm"));
    keys.setGeometry(600, 80, 200, 150);
    keys.show();

    PcRecorder recorder(*f.session, &panel);
    // Beside the main window (dropped below the key panel when that is open), as far as the
    // screen lets it.
    const auto placed = [&panel](const QWidget* list, int dropBy) {
        const QPoint besideMain(panel.frameGeometry().right() + 1,
                                panel.frameGeometry().top() + dropBy);
        return WindowPlacement::keptOnScreen(QRect(besideMain, list->frameGeometry().size()),
                                             panel.screen()->availableGeometry());
    };
    List_frm* beside = recorder.startList();
    QCOMPARE(beside->pos(), placed(beside, 0));
    // With the key-panel flag set, the next list drops by the key panel's frame height.
    f.session->flags.KeyPanel_frmOpen = true;
    List_frm* below = recorder.startList();
    QCOMPARE(below->pos(), placed(below, keys.frameGeometry().height()));
    below->close();
}

void PcRecordingTest::exportCsvHasTheSamplesAtFullResolution() {
    RecordingFixture f;
    PcRecorder recorder(*f.session, nullptr);
    List_frm* list = recorder.startList();
    // With no rows the export only gives a message: no dialog is shown and no answer is used.
    list->exportCsv(); // no rows yet: said so, no dialog
    QCOMPARE(f.ui.messages.size(), 1);
    QVERIFY(f.ui.messages[0].text.contains(QLatin1String("no recorded rows")));

    for (int i = 0; i < 3; ++i) {
        f.session->liveReading.V1 = float(2300 + i);
        // Full resolution: KW1 123456 is shown as "12.3 k" but exported as "12.3456" kW, and TKVAR
        // -20000 as "-2.0000" kvar.
        f.session->liveReading.KW1 = 123456; // the list shows 12.3 k
        f.session->liveReading.TKVAR = -20000;
        RecordingFixture::sample(recorder);
        f.clock = f.clock.addSecs(5);
    }
    // The chosen path has no extension, so ".csv" is added to it, and that is the file read back.
    const QString csvPath = f.programDir.filePath(QStringLiteral("samples"));
    f.ui.saveAnswers.enqueue(csvPath);
    list->toolbarAction(QStringLiteral("ExportCsv"))->trigger();
    // Still one message: the export with rows gave none.
    QCOMPARE(f.ui.messages.size(), 1);
    QCOMPARE(f.ui.fileFilters.last(), QStringLiteral("CSV files (*.csv);;All Files (*)"));

    const auto rows = readWithPythonCsv(csvPath + QStringLiteral(".csv"));
    QVERIFY2(rows, "python3's csv module could not read the export");
    QCOMPARE(rows->size(), 4);
    const QStringList& header = rows->at(0);
    QCOMPARE(header, CsvWriter::liveHeader());
    for (int r = 1; r <= 3; ++r) {
        QCOMPARE(rows->at(r).size(), 33);
        // The first column is an ISO date-time, five seconds apart from row to row like the
        // fixture clock.
        const QDateTime at = QDateTime::fromString(rows->at(r).at(0), Qt::ISODate);
        QCOMPARE(at, QDateTime(QDate(2026, 5, 24), QTime(15, 30, 52)).addSecs(5 * (r - 1)));
        QCOMPARE(rows->at(r).at(header.indexOf("Wiring")), QStringLiteral("1P2W"));
        QCOMPARE(rows->at(r).at(header.indexOf("V1 (V)")), "230." + QString::number(r - 1));
        QCOMPARE(rows->at(r).at(header.indexOf("KW1 (kW)")), QStringLiteral("12.3456"));
        QCOMPARE(rows->at(r).at(header.indexOf("TKVAR (kvar)")), QStringLiteral("-2.0000"));
    }

    // Saved and opened again, the table holds the list's rounded cells: its export is in
    // kilo-units too, from "12.3 k" and "-2000.0".
    const QString tlg = f.programDir.filePath(QStringLiteral("samples.tlg"));
    f.ui.saveAnswers.enqueue(tlg);
    list->save();
    // The table from the saved file has only the list's rounded cells, so KW1 comes back as 12.3,
    // not 12.3456.
    FileListFrm* table = ListFileOpener::OpenListFile(*f.session, nullptr, tlg);
    QVERIFY(table);
    QCOMPARE(table->csvSource(), TableKind::RealTimeList);
    const QString tablePath = f.programDir.filePath(QStringLiteral("table.csv"));
    f.ui.saveAnswers.enqueue(tablePath);
    table->toolbarAction(QStringLiteral("ExportCsv"))->trigger();
    const auto tableRows = readWithPythonCsv(tablePath);
    QVERIFY(tableRows);
    QCOMPARE(tableRows->size(), 4);
    const QStringList& tableHeader = tableRows->at(0);
    QCOMPARE(tableRows->at(3).at(0), QStringLiteral("3"));
    // Each record keeps the time its row was taken, as the list's own export has it.
    for (int r = 1; r <= 3; ++r) {
        // Each record's time equals the first column of the list's own export for the same row.
        QCOMPARE(tableRows->at(r).at(tableHeader.indexOf("Time")), rows->at(r).at(0));
        QCOMPARE(tableRows->at(r).at(tableHeader.indexOf("Wiring")), QStringLiteral("1P2W"));
    }
    QCOMPARE(tableRows->at(3).at(tableHeader.indexOf("KW1 (kW)")), QStringLiteral("12.3"));
    QCOMPARE(tableRows->at(3).at(tableHeader.indexOf("TKVAR (kvar)")), QStringLiteral("-2.0000"));
    QCOMPARE(tableRows->at(3).at(tableHeader.indexOf("V1 (V)")), QStringLiteral("230.2"));
    table->close();
    list->close();
}

void PcRecordingTest::mesFileExportsLikeTheSameRowsSavedAsAList() {
    RecordingFixture f;
    PcRecorder recorder(*f.session, nullptr);
    List_frm* list = recorder.startList();
    for (int i = 0; i < 3; ++i) {
        // KVAR2 9880 is shown as 988.0, below 1 k, and exported as 0.9880 kvar; KW2 16000 is shown
        // as "1.6 k" and exported as 1.6.
        f.session->liveReading.KVAR2 = 9880; // 988.0 var: the list shows units below 1 k
        f.session->liveReading.KW2 = 16000;  // 1.6 k
        // TKW is -500, -501 and -502; the third exports as "-0.0502" kW.
        f.session->liveReading.TKW = float(-500 - i);
        RecordingFixture::sample(recorder);
        f.clock = f.clock.addSecs(1);
    }
    const QString tlg = f.programDir.filePath(QStringLiteral("rows.tlg"));
    f.ui.saveAnswers.enqueue(tlg);
    list->save();
    // The rollover file and the kept rows of an unsaved list have this layout.
    const QString mes = f.programDir.filePath(QStringLiteral("0524153052.mes"));
    // Writes the same cells in the layout of the rollover file and of kept unsaved rows, so the
    // two file kinds can be compared.
    QVERIFY(ListFileWriter::WriteMesFile(mes, list->grid().cells()).ok);

    // Index 0 holds the export of the list file and index 1 that of the ".mes" file.
    std::optional<QList<QStringList>> exported[2];
    const QString paths[2] = {tlg, mes};
    for (int k = 0; k < 2; ++k) {
        FileListFrm* table = ListFileOpener::OpenListFile(*f.session, nullptr, paths[k]);
        QVERIFY(table);
        QCOMPARE(table->recordCount(), 3);
        const QString csv = f.programDir.filePath(QStringLiteral("export%1.csv").arg(k));
        f.ui.saveAnswers.enqueue(csv);
        table->exportCsv();
        table->close();
        exported[k] = readWithPythonCsv(csv);
        QVERIFY(exported[k]);
        QCOMPARE(exported[k]->size(), 4);
    }
    // The same records with the same times; only the list file's header names the wiring.
    const int wiring = int(exported[0]->at(0).indexOf("Wiring"));
    // Only the list file carries the wiring, so its column is checked and then blanked, and the
    // two exports must then match exactly.
    for (int r = 1; r <= 3; ++r) {
        QCOMPARE(exported[0]->at(r).at(wiring), QStringLiteral("1P2W"));
        QCOMPARE(exported[1]->at(r).at(wiring), QString());
        (*exported[0])[r][wiring].clear();
    }
    QCOMPARE(*exported[1], *exported[0]);
    QVERIFY(!exported[1]->at(3).at(exported[1]->at(0).indexOf("Time")).isEmpty());
    const auto& rows = exported[1];
    const QStringList& header = rows->at(0);
    QCOMPARE(rows->at(1).at(header.indexOf("KVAR2 (kvar)")), QStringLiteral("0.9880"));
    QCOMPARE(rows->at(1).at(header.indexOf("KW2 (kW)")), QStringLiteral("1.6"));
    QCOMPARE(rows->at(3).at(header.indexOf("TKW (kW)")), QStringLiteral("-0.0502"));
    list->close();
}

void PcRecordingTest::listWindowPicture() {
    RecordingFixture f;
    PcRecorder recorder(*f.session, nullptr);
    List_frm* list = recorder.startList();
    // Forty samples with varying values fill more rows than the window shows, so the grid has to
    // scroll.
    for (int i = 0; i < 40; ++i) {
        f.session->liveReading.V1 = float(2300 + i);
        f.session->liveReading.I1 = float(51 + i);
        f.session->liveReading.KW1 = float(11000 + 97 * i);
        f.session->liveReading.KVAR1 = float(-4000 - i);
        f.session->liveReading.PF1 = float(-998 + i);
        f.session->liveReading.Hz1 = 500;
        f.session->liveReading.Theta1 = float(1200 + i);
        RecordingFixture::sample(recorder);
    }
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list));
    const QString png = QDir::temp().filePath(QStringLiteral("tarnwell-List_frm.png"));
    // The window picture is saved to the temp folder; the checks below run on the live widgets.
    QVERIFY(list->grab().save(png));
    // The header stays on top and the newest row is in view, in the fixed column too.
    Grid& grid = list->grid();
    QVERIFY(grid.topRow() > 20);
    auto* fixed = grid.findChild<QTableView*>(QStringLiteral("FixedColumns"));
    QVERIFY(fixed);
    // The fixed-column view must scroll with the main grid so their top rows match.
    QCOMPARE(fixed->rowAt(0), grid.rowAt(0));
    QVERIFY(grid.horizontalHeader()->isVisible());
    // The newest row is at model row rows()-2, and it must lie within both viewports.
    const QRect last = grid.visualRect(grid.model()->index(grid.rows() - 2, 1));
    QVERIFY(grid.viewport()->rect().contains(last));
    QVERIFY(fixed->viewport()->rect().contains(
        fixed->visualRect(fixed->model()->index(grid.rows() - 2, 0))));
    list->rowsSecured();
    list->close();
}

// QTEST_MAIN creates a QApplication, which the list windows and the override cursor need.
QTEST_MAIN(PcRecordingTest)
#include "tst_PcRecording.moc"
