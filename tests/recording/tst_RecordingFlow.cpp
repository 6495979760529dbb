/*
 * Drives PC recording end to end against a simulated meter on a pseudo-terminal. Each test builds
 * a Rig that feeds the meter's port into a Session, shows the main Panel and clicks its toolbar as
 * a user would. The tests then set the simulated meter's faults or wiring and wait on the list's
 * rows, its status text, the COM label and the questions and notices the scripted UI has
 * collected. initTestCase skips every test when no pseudo-terminal can be opened. Each Rig has its
 * own temporary data directory, so journals written by one test stay out of the next.
 */
#include "List_frm.h"
#include "Panel.h"
#include "PanelNavigator.h"
#include "PcRecorder.h"
#include "ScriptedUiServices.h"
#include "Session.h"
#include "SimOnPty.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {
// Shorter than the program's 1 s, so that a few ticks pass quickly; still more than two polls.
constexpr int TickMs = 600;

// The program on the simulated meter: the main window polls it and records on its own timers.
struct Rig {
    // Declaration order matters: session is built from sim's port and ui, and panel from session,
    // so each must be declared after what it uses; destruction runs the other way.
    SimOnPty sim;
    ScriptedUiServices ui;
    QTemporaryDir dir;
    Session session;
    Panel panel;
    PanelNavigator* navigator = nullptr;
    // Result of panel.load(); every test checks it before pressing anything.
    bool loaded = false;

    Rig() : session(sim.portFor(1), ui), panel(session) {
        session.PortNumber = QStringLiteral(" 1");
        session.dataDir = dir.path();
        navigator = new PanelNavigator(session, panel);
        loaded = panel.load();
        // The recording timer runs at TickMs, so the waits below count in ticks.
        session.setTimer2Interval(TickMs);
        panel.show();
    }
    // Closes a list still open when a test ends, calling rowsSecured on it first.
    ~Rig() {
        if (List_frm* l = list()) {
            l->rowsSecured();
            l->close();
        }
    }
    // Clicks the toolbar widget of the navigator's action named key, so the press goes through the
    // real toolbar.
    void press(const char* key) {
        QTest::mouseClick(panel.toolbar()->widgetForAction(navigator->action(QLatin1String(key))),
                          Qt::LeftButton);
    }
    PcRecorder* recorder() const { return panel.findChild<PcRecorder*>(); }
    List_frm* list() const { return recorder()->list(); }
    // Minus the header row, so 0 means no row recorded yet.
    int rows() const { return list()->grid().rows() - 1; }
    QString comLbl() const { return panel.findChild<QLabel*>(QStringLiteral("ComLbl"))->text(); }
    // The first visible top-level window with that object name, or null; finds windows the program
    // opens on its own.
    QWidget* topLevel(const char* name) const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                return w;
        return nullptr;
    }
};

// Counts newline bytes, so a last line without one is not counted; -1 when the file cannot be
// opened.
int linesIn(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : -1;
}
} // namespace

// PC recording through the main window, its toolbar and the list, on the simulated meter.
class RecordingFlowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void aSilentMeterAndRefusedFramesLeaveAToldGapAndNoRow();
    void aSingleRecordOpensBesideARunningRecording();
    void aNewWiringOnTheMeterStartsANewList();
};

void RecordingFlowTest::initTestCase() {
    // A throwaway simulator, only to see whether a pseudo-terminal can be had.
    SimOnPty sim;
    if (!sim.isOpen())
        QSKIP("this system gives no pseudo-terminal");
}

void RecordingFlowTest::aSilentMeterAndRefusedFramesLeaveAToldGapAndNoRow() {
    Rig rig;
    QVERIFY(rig.loaded);
    rig.press("List");
    QTRY_VERIFY_WITH_TIMEOUT(rig.rows() >= 2, 5000);

    rig.sim.model().setFault(MeterModel::Fault::Silent);
    // A tick within the first interval may still take the last answer; none after it.
    QTest::qWait(TickMs + 300);
    // Read only after that first interval, so a row taken from the last answer is already in it.
    const int before = rig.rows();
    QTest::qWait(4 * TickMs);
    QCOMPARE(rig.rows(), before);
    QVERIFY2(rig.list()->statusText().contains(QLatin1String(": the meter does not answer.")),
             qPrintable(rig.list()->statusText()));
    QCOMPARE(rig.comLbl(), QStringLiteral("No  COM"));

    // Frames with their end mark wrong: refused and counted; the main window does not show them.
    rig.sim.model().setFault(MeterModel::Fault::Mismarked);
    QTest::qWait(4 * TickMs);
    QCOMPARE(rig.rows(), before);
    QCOMPARE(rig.comLbl(), QStringLiteral("No  COM"));
    // Four ticks of mismarked frames must each leave at least one refused frame in the poller's
    // count.
    QVERIFY(rig.session.poller.refusedFrames() >= 4);
    QVERIFY2(rig.list()->statusText().contains(QLatin1String("its frames are refused")),
             qPrintable(rig.list()->statusText()));

    rig.sim.model().setFault(MeterModel::Fault::None);
    // Once the fault clears, rows must start again within a few ticks.
    QTRY_VERIFY_WITH_TIMEOUT(rig.rows() > before, 3000);
    const QStringList status = rig.list()->statusText().split(QLatin1Char('\n'));
    // One line for the gap and one for the count of refused frames, in that order.
    QCOMPARE(status.size(), 2);
    const auto gap =
        QRegularExpression(QStringLiteral("^No rows from \\d\\d:\\d\\d:\\d\\d to "
                                          "\\d\\d:\\d\\d:\\d\\d \\((\\d+) s\\): its frames were "
                                          "refused for a wrong frame mark\\.$"))
            .match(status[0]);
    QVERIFY2(gap.hasMatch(), qPrintable(status[0]));
    // The gap covers both the silent and the mismarked waits, 900 + 2400 + 2400 ms, so it reads at
    // least 4 s; its cause is the latest one, the wrong frame mark.
    QVERIFY2(gap.captured(1).toInt() >= 4, qPrintable(status[0]));
    const auto refused =
        QRegularExpression(QStringLiteral("^(\\d+) frames refused for a wrong frame mark; none "
                                          "of them is in the list\\.$"))
            .match(status[1]);
    QVERIFY2(refused.hasMatch(), qPrintable(status[1]));
    QVERIFY(refused.captured(1).toInt() >= 4);
    QTRY_COMPARE(rig.comLbl(), QStringLiteral("COM   1"));

    // The journal holds the rows the list shows, and nothing made up between them.
    QCOMPARE(linesIn(rig.list()->journalPath()), rig.rows() + 1);
    const QString png = QDir::temp().filePath(QStringLiteral("tarnwell-List_frm-gap.png"));
    // Saves a picture of the list in the temporary folder; only the saving itself is checked.
    QVERIFY(rig.list()->grab().save(png));
}

void RecordingFlowTest::aSingleRecordOpensBesideARunningRecording() {
    Rig rig;
    QVERIFY(rig.loaded);
    rig.press("List");
    QTRY_VERIFY_WITH_TIMEOUT(rig.rows() >= 1, 5000);
    List_frm* list = rig.list();

    rig.press("SingleRecord");
    QTRY_VERIFY_WITH_TIMEOUT(rig.topLevel("SingleRecordFrm"), 3000);
    // The recording's list stays open and is the same object, not a new one.
    QVERIFY(rig.session.flags.List_frmOpen);
    QCOMPARE(rig.list(), list);
    const int rows = rig.rows();
    // Rows keep coming while the single-record window is open.
    QTRY_VERIFY_WITH_TIMEOUT(rig.rows() > rows, 3000);
    // Nothing is asked or told to the user for the single record.
    QVERIFY(rig.ui.questions.isEmpty());
    QVERIFY(rig.ui.notices.isEmpty());
    rig.topLevel("SingleRecordFrm")->close();
}

void RecordingFlowTest::aNewWiringOnTheMeterStartsANewList() {
    Rig rig;
    QVERIFY(rig.loaded);
    rig.press("List");
    QTRY_VERIFY_WITH_TIMEOUT(rig.rows() >= 2, 5000);
    List_frm* first = rig.list();
    QCOMPARE(first->wiringText(), QStringLiteral("3P4W"));

    rig.sim.model().setWiring(MeterModel::W3P3W2M);
    // A change of wiring on the meter alone must replace the list, within a few ticks.
    QTRY_VERIFY_WITH_TIMEOUT(rig.list() != first, 3000);
    List_frm* second = rig.list();
    QCOMPARE(second->wiringText(), QStringLiteral("3P3W2M"));
    // Row 0 is the header, so cell (1, 0) is the new list's first row number: numbering starts
    // again at 1.
    QCOMPARE(second->grid().cells().cellText(1, 0), QStringLiteral("1"));
    QVERIFY2(second->statusText().contains(QLatin1String("wiring changed from 3P4W to 3P3W2M")),
             qPrintable(second->statusText()));
    // Exactly one notice, and its path names the file holding the old rows.
    QCOMPARE(rig.ui.notices.size(), 1);
    QVERIFY(rig.ui.notices[0].text.contains(QLatin1String("wiring changed from 3P4W to 3P3W2M")));
    // The 3P4W rows are kept, every one of them: the header line and at least the two rows.
    QVERIFY(linesIn(rig.ui.notices[0].path) >= 3);
    QVERIFY(rig.ui.questions.isEmpty());
}

QTEST_MAIN(RecordingFlowTest)
#include "tst_RecordingFlow.moc"
