/*
 * Drives the panel program's main window against a simulated meter on a pseudo-terminal and checks
 * its toolbar and the windows and panels the toolbar opens, using Qt Test. Each test gets a fresh
 * Rig from init, which builds a session over a tapped port that records every frame written,
 * attaches a PanelNavigator and loads and shows the panel. cleanup closes every other visible
 * top-level window before the Rig is destroyed. Tests act through clicks, then read back session
 * flags, timers, written frames, the scripted UI services and the simulated meter's model. Several
 * tests time an action to land while a polling tick waits for its live answer, to check that the
 * action follows that answer.
 */
#include "HarmonicPic.h"
#include "KeyPanel_frm.h"
#include "List_frm.h"
#include "MeterCommands.h"
#include "NormalPic.h"
#include "Panel.h"
#include "PanelNavigator.h"
#include "PcRecorder.h"
#include "PhasorWindow.h"
#include "RTCSetup.h"
#include "SamplingRateFrm.h"
#include "ScriptedUiServices.h"
#include "Session.h"
#include "SimOnPty.h"
#include "TappedPort.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// The running program's main window on the simulated meter, polling on its own timers.
struct Rig {
    // The initializer list relies on declaration order: sim, written and ui are declared before
    // session, and session before panel, so each exists by the time the next is built from it.
    Rig() : session(std::make_unique<TappedPort>(sim.portFor(1), written), ui), panel(session) {
        // With no noise, the simulated readings stay the same from one tick to the next.
        sim.model().setNoise(0);
        session.PortNumber = QStringLiteral(" 1");
        // Both folders sit in the temporary directory, so the manual test can expect paths under
        // programDir/manual.
        session.dataDir = programDir.path();
        session.manualDir = programDir.filePath(QStringLiteral("manual"));
        // The navigator is attached before load(). init fails the test when load() reports false.
        navigator = new PanelNavigator(session, panel);
        loaded = panel.load();
        panel.show();
    }
    // Only a visible window with that object name counts, so a closed window that still exists
    // reads as gone. Tests use this both to find a window and to prove it has closed.
    QWidget* topLevel(const char* name) const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                return w;
        return nullptr;
    }
    // Looks up a named frame under the panel, then a named child inside that frame. It returns
    // null if either lookup fails, so children with the same name in different frames are kept
    // apart.
    template <typename T> T* in(const char* frame, const char* name) {
        auto* f = panel.findChild<QFrame*>(QLatin1String(frame));
        return f ? f->findChild<T*>(QLatin1String(name)) : nullptr;
    }
    // Clicks the toolbar button; `whileOpen` runs while the modal window it opens is up.
    void press(const char* key, std::function<void()> whileOpen = {}) {
        // A QVERIFY failure returns from press, so whileOpen never runs for a missing or disabled
        // action. It also means press cannot be used on a button that is expected to be disabled.
        QAction* a = navigator->action(QLatin1String(key));
        QVERIFY(a);
        QVERIFY(a->isEnabled());
        QTest::mouseClick(panel.toolbar()->widgetForAction(a), Qt::LeftButton);
        if (whileOpen)
            whileOpen();
    }
    // Waits until the polling tick has sent its live request and waits for the answer.
    bool inTheTicksAnswerWindow() {
        // True once the panel's tick is under way, exactly one request is pending on the link and
        // the last frame written is the live request. It gives up after 3000 ms and returns false,
        // which callers wrap in QVERIFY.
        return QTest::qWaitFor(
            [this] {
                return panel.tickUnderWay() && session.link.pending() == 1 && !written.isEmpty() &&
                       written.last() == Frames::Live().toByteArray();
            },
            3000);
    }

    QTemporaryDir programDir; // the program's own folder, with nothing left in it by a last run
    SimOnPty sim;
    // Every frame sent through the tapped port, in order. Tests clear it before an action so they
    // see only what that action caused.
    QList<QByteArray> written;
    // Records messages, questions and opened paths instead of showing them, for tests to read
    // back.
    ScriptedUiServices ui;
    Session session;
    Panel panel;
    PanelNavigator* navigator = nullptr;
    bool loaded = false;
};

// Renders an icon at 24 by 24 so two icons can be compared pixel by pixel.
QImage picture(const QIcon& icon) {
    return icon.pixmap(24, 24).toImage();
}

} // namespace

class PanelNavigatorTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void toolbarShowsItsButtonsInOrder_data();
    void toolbarShowsItsButtonsInOrder();
    void everyButtonHasAPictureOfItsOwn();
    void aFlowAttachedLaterEnablesItsButton();
    void keyWhileOpenReopensThePanelAtItsStartPosition();
    void keyPanelFollowsMaxModeThroughThePollingTick();
    void clockWindowOpenedDuringATickSetsAndReadsTheMeterWhileOpen();
    void keyClickedDuringATickFollowsItsAnswer();
    void meterIntervalChosenDuringATickIsReadAndSet();
    void clockClosesTheKeyPanelLeavesTheRecordingAndResumesPolling();
    void samplingChooserLeadsToTheRightPanel_data();
    void samplingChooserLeadsToTheRightPanel();
    void pcIntervalSetTakesEffectOnTheRecordingTimer_data();
    void pcIntervalSetTakesEffectOnTheRecordingTimer();
    void meterIntervalPanelShowsTheMetersEntryAndSetsANewOne();
    void manualPanelOpensTheManualOrItsFolder_data();
    void manualPanelOpensTheManualOrItsFolder();
    void spectrumOpensFromTheHarmonicPageAndFromTheToolbarWhileTheMeterShowsThatPage();
    void phasorWindowOpensFromTheToolbarAndTheNormalPageAndFollowsTheTicks();

private:
    void chooseInterval(const char* option);
    std::unique_ptr<Rig> rig;
};

void PanelNavigatorTest::init() {
    // A failed QVERIFY here fails the current test function before its body runs.
    rig = std::make_unique<Rig>();
    QVERIFY(rig->loaded);
}

void PanelNavigatorTest::cleanup() {
    // Closes every visible window except the panel, so none is still visible to the next test's
    // topLevel lookups once the Rig is rebuilt.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &rig->panel && w->isVisible())
            w->close();
    rig.reset();
}

void PanelNavigatorTest::toolbarShowsItsButtonsInOrder_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<bool>("working");
    // The rows are listed in toolbar order; each row's index becomes its expected position.
    const struct {
        const char *key, *tooltip;
        bool working;
    } rows[] = {
        {"Open", "Open File", true},
        {"Sampling", "Sampling", true},
        {"RTC", "Set Real Time Clock to System Time", true},
        {"Key", "Key Panel", true},
        {"List", "List Display", true},
        {"Graph", "Graphic Display", true},
        {"SDMemory", "Data Logger", true},
        {"SingleRecord", "Single Record", true},
        {"Delete", "Delete SD File", true},
        {"Help", "Help", true},
        // Only while the meter shows its harmonic page, which it does not at start.
        {"Spectrum", "Harmonic Spectrum", false},
        {"Phasor", "Phasor Diagram", true},
        {"Publish", "Publish to a Broker", true},
        {"Fleet", "Fleet", true},
    };
    // Counts from 0, so the row "Open" checks actions.at(0) and the row "Fleet" checks
    // actions.at(13).
    int position = 0;
    for (const auto& r : rows)
        QTest::newRow(r.key) << position++ << QString::fromLatin1(r.key)
                             << QString::fromLatin1(r.tooltip) << r.working;
}

void PanelNavigatorTest::toolbarShowsItsButtonsInOrder() {
    QFETCH(int, position);
    QFETCH(QString, key);
    QFETCH(QString, tooltip);
    QFETCH(bool, working);
    const QList<QAction*> actions = rig->panel.toolbar()->actions();
    // Checked in every row, so adding or removing a button fails all fourteen rows and not only
    // the shifted ones.
    QCOMPARE(actions.size(), 14);
    QAction* a = actions.at(position);
    QCOMPARE(a->objectName(), key);
    QCOMPARE(a->toolTip(), tooltip);
    QCOMPARE(a->isEnabled(), working);
    // The button widget must carry the action's key as its object name and the tooltip as its
    // accessible name.
    QWidget* button = rig->panel.toolbar()->widgetForAction(a);
    QCOMPARE(button->objectName(), key);
    QCOMPARE(button->accessibleName(), tooltip);
    QVERIFY(!a->icon().isNull());
}

void PanelNavigatorTest::everyButtonHasAPictureOfItsOwn() {
    const QList<QAction*> actions = rig->panel.toolbar()->actions();
    // Each icon needs more than 40 pixels with alpha above 128 and must differ from every earlier
    // icon. Comparing only j < i checks each pair once.
    for (int i = 0; i < actions.size(); ++i) {
        const QImage mine = picture(actions[i]->icon());
        int inked = 0;
        for (int y = 0; y < mine.height(); ++y)
            for (int x = 0; x < mine.width(); ++x)
                inked += qAlpha(mine.pixel(x, y)) > 128;
        QVERIFY2(inked > 40, qPrintable(actions[i]->objectName())); // not a blank or a dot
        for (int j = 0; j < i; ++j)
            QVERIFY2(mine != picture(actions[j]->icon()), qPrintable(actions[i]->objectName()));
    }
}

void PanelNavigatorTest::aFlowAttachedLaterEnablesItsButton() {
    int runs = 0;
    // Every button has its flow now: take one away, then attach another.
    rig->navigator->setHandler(QStringLiteral("Delete"), {});
    QVERIFY(!rig->navigator->action(QStringLiteral("Delete"))->isEnabled());
    // Clicking by name on a key with no handler, or on an unknown key, must do nothing; runs stays
    // 0 because the counting handler is attached afterwards.
    rig->navigator->Toolbar1_ButtonClick(QStringLiteral("Delete"));
    rig->navigator->Toolbar1_ButtonClick(QStringLiteral("NoSuchKey"));
    // Attaching a handler enables the button again, and press then runs it exactly once.
    rig->navigator->setHandler(QStringLiteral("Delete"), [&] { ++runs; });
    QVERIFY(rig->navigator->action(QStringLiteral("Delete"))->isEnabled());
    rig->press("Delete");
    QCOMPARE(runs, 1);
}

void PanelNavigatorTest::keyWhileOpenReopensThePanelAtItsStartPosition() {
    rig->press("Key");
    QPointer<QWidget> first = rig->topLevel("KeyPanel_frm");
    QVERIFY(first);
    QVERIFY(rig->session.flags.KeyPanel_frmOpen);
    const QPoint start = first->pos();
    const QRect main = rig->panel.frameGeometry();
    // The panel opens flush right of the main window, top-aligned. For example, a main frame at
    // (100, 50) that is 800 wide puts the key panel's frame at (900, 50).
    QCOMPARE(first->frameGeometry().topLeft(), QPoint(main.x() + main.width(), main.y()));
    first->move(start + QPoint(-200, 90)); // the user drags it away

    // Pressing Key while the panel is open destroys the old panel, so the QPointer becomes null.
    // The new panel opens at the recorded start position, not where it was dragged.
    rig->press("Key");
    QTRY_VERIFY(first.isNull()); // the old one is unloaded, not merely hidden
    QWidget* second = rig->topLevel("KeyPanel_frm");
    QVERIFY(second);
    QCOMPARE(second->pos(), start);
    QVERIFY(rig->session.flags.KeyPanel_frmOpen);

    second->close();
    // Closing the panel clears its open flag.
    QVERIFY(!rig->session.flags.KeyPanel_frmOpen);
}

void PanelNavigatorTest::keyPanelFollowsMaxModeThroughThePollingTick() {
    rig->press("Key");
    auto* keys = qobject_cast<KeyPanel_frm*>(rig->topLevel("KeyPanel_frm"));
    QVERIFY(keys);
    QPushButton* exitMax = keys->button(QStringLiteral("ExitMax"));
    QVERIFY(!exitMax->isEnabled());
    QTest::mouseClick(keys->button(QStringLiteral("MaxBtn")), Qt::LeftButton);
    // QTRY because ExitMax is enabled by the max mode the next polling tick reads back, not by the
    // click itself.
    QTRY_VERIFY(exitMax->isEnabled());
    QTest::mouseClick(exitMax, Qt::LeftButton);
    QTRY_VERIFY(!exitMax->isEnabled());
    QVERIFY(!rig->sim.model().maxHold());
}

void PanelNavigatorTest::clockWindowOpenedDuringATickSetsAndReadsTheMeterWhileOpen() {
    Session& session = rig->session;
    MeterModel& meter = rig->sim.model();
    // The meter clock is set far from the current time, so the check below can pass only after the
    // set-time command has reached the meter.
    meter.setClock(QDateTime(QDate(2011, 1, 2), QTime(3, 4, 5)));
    QSignalSpy ticks(&rig->panel, &Panel::tickEnded);
    // The clock button is pressed while the tick waits for its live answer.
    QVERIFY(rig->inTheTicksAnswerWindow());
    rig->press("RTC");
    auto* clockWindow = qobject_cast<RTCSetup*>(rig->topLevel("RTCSetup"));
    QVERIFY(clockWindow);
    QVERIFY(clockWindow->isModal());
    // The tick that was under way ends as usual; no other starts while the window is open.
    QTRY_COMPARE(ticks.count(), 1);
    QCOMPARE(ticks.first().first().toBool(), true);
    QVERIFY(!session.Timer1.isActive());

    rig->written.clear();
    QTest::mouseClick(clockWindow->findChild<QPushButton*>(QStringLiteral("CmdSetTime")),
                      Qt::LeftButton);
    // Exactly one frame is written for the set; its first two bytes are then compared with the
    // expected header, and the meter clock must land within 2 seconds of system time.
    QTRY_COMPARE_WITH_TIMEOUT(rig->written.size(), 1, 1000);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(meter.clock().secsTo(QDateTime::currentDateTime())) <= 2, 1000);
    QCOMPARE(rig->written.size(), 1);
    QCOMPARE(rig->written.first().left(2), QByteArray("\x43\x02", 2));
    // The window stays open after setting the time.
    QVERIFY(clockWindow->isVisible());
    QVERIFY(session.flags.RTCSetupOpen);

    // The meter clock shows within a tick of the window's timer.
    auto* meterTime = clockWindow->findChild<QLabel*>(QStringLiteral("LblMeterTime"));
    // After the label is clicked, its text must start with today's date in yy/MM/dd within one
    // second.
    QTest::mouseClick(meterTime, Qt::LeftButton);
    const QString expected = QDateTime::currentDateTime().toString(QStringLiteral("yy/MM/dd"));
    QTRY_VERIFY_WITH_TIMEOUT(meterTime->text().startsWith(expected), 1000);

    QTest::mouseClick(clockWindow->findChild<QPushButton*>(QStringLiteral("CmdExit")),
                      Qt::LeftButton);
    // Exit clears the flag and restarts Timer1, and another tick ends within a second.
    QVERIFY(!session.flags.RTCSetupOpen);
    QVERIFY(session.Timer1.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 2, 1000);
}

void PanelNavigatorTest::keyClickedDuringATickFollowsItsAnswer() {
    rig->press("Key");
    auto* keys = qobject_cast<KeyPanel_frm*>(rig->topLevel("KeyPanel_frm"));
    QVERIFY(keys);
    QSignalSpy ticks(&rig->panel, &Panel::tickEnded);
    // The key is clicked while the tick awaits its live answer.
    QVERIFY(rig->inTheTicksAnswerWindow());
    rig->written.clear();
    QElapsedTimer since;
    since.start();
    QTest::mouseClick(keys->button(QStringLiteral("HoldBtn")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(
        rig->written.contains(Frames::Key(MeterModel::KeyHold, 0).toByteArray()), 1000);
    // The key frame must go out within 300 ms of the click.
    QVERIFY2(since.elapsed() <= 300, qPrintable(QString::number(since.elapsed())));
    // Behind the live answer, whole: the first frame after the click is the key.
    QCOMPARE(rig->written.first(), Frames::Key(MeterModel::KeyHold, 0).toByteArray());
    // Only the tick under way ends, and it ends with a true argument, so the key did not cut it
    // short.
    QCOMPARE(ticks.count(), 1);
    QCOMPARE(ticks.first().first().toBool(), true);
    QTRY_VERIFY(rig->sim.model().hold());
    // After the key, the meter reports hold and polling resumes.
    QTRY_VERIFY(rig->session.Timer1.isActive());
}

void PanelNavigatorTest::meterIntervalChosenDuringATickIsReadAndSet() {
    // The simulated meter is primed with interval entry 1, which the meter panel must show as "10
    // Sec".
    rig->sim.model().answer(Frames::SetInterval(1).toByteArray());
    QVERIFY(rig->inTheTicksAnswerWindow());
    chooseInterval("MeterIntervalTimeOpt");
    auto* meterPanel = rig->panel.findChild<QFrame*>(QStringLiteral("IntervalSSP"));
    QTRY_VERIFY_WITH_TIMEOUT(meterPanel->isVisible(), 1000);
    auto* list = rig->in<QComboBox>("IntervalSSP", "IntervalTimeListCbx");
    QCOMPARE(list->currentText(), QStringLiteral("10 Sec"));

    // Set while the tick waits for its answer: it follows that answer.
    list->setCurrentIndex(3);
    QVERIFY(rig->inTheTicksAnswerWindow());
    rig->written.clear();
    QTest::mouseClick(rig->in<QPushButton>("IntervalSSP", "SetBtn"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(int(rig->sim.model().intervalIndex()), 3, 1000);
    // The first frame written after the click is the set frame itself, and the panel hides
    // afterwards.
    QCOMPARE(rig->written.first(), QByteArray::fromHex("4402030000000000"));
    QVERIFY(!meterPanel->isVisible());
}

void PanelNavigatorTest::clockClosesTheKeyPanelLeavesTheRecordingAndResumesPolling() {
    Session& session = rig->session;
    rig->press("Key");
    rig->press("List");
    auto* recorder = rig->panel.findChild<PcRecorder*>();
    QVERIFY(recorder && recorder->list());
    QPointer<List_frm> list = recorder->list();

    // Each flag starts at the opposite of its expected value, so the checks below fail if the
    // lambda never ran or never found the clock window.
    bool keyPanelOpen = true, listOpen = false, clockOpen = false, polling = true;
    rig->press("RTC", [&] {
        keyPanelOpen = session.flags.KeyPanel_frmOpen;
        listOpen = session.flags.List_frmOpen;
        clockOpen = session.flags.RTCSetupOpen;
        // Polling counts as active if either timer runs; both must be stopped while the clock
        // window is up.
        polling = session.Timer1.isActive() || session.Timer2.isActive();
        if (QWidget* clockWindow = rig->topLevel("RTCSetup"))
            QTest::mouseClick(clockWindow->findChild<QPushButton*>(QStringLiteral("CmdExit")),
                              Qt::LeftButton);
    });
    QVERIFY(!keyPanelOpen);
    // The list stays open beside the clock window; its recording pauses while the clock holds
    // the line, and goes on after.
    QVERIFY(listOpen);
    QVERIFY(clockOpen);
    QVERIFY(!polling);
    QVERIFY(!session.flags.RTCSetupOpen);
    // After the clock window exits, both timers run again. The list is the same object as before
    // and keeps recording, reaching at least two rows within 3 seconds without asking the user
    // anything.
    QVERIFY(session.Timer1.isActive());
    QVERIFY(session.Timer2.isActive());
    QVERIFY(list);
    QCOMPARE(recorder->list(), list.data());
    QTRY_VERIFY_WITH_TIMEOUT(list->grid().rows() >= 2, 3000);
    QVERIFY(rig->ui.questions.isEmpty());
    list->rowsSecured();
    list->close();
}

void PanelNavigatorTest::chooseInterval(const char* option) {
    // Opens the Sampling chooser, clicks the named radio button unless option is empty, then
    // clicks OK. A QVERIFY failure here is recorded, but the calling test carries on.
    bool chooserWasUp = false;
    rig->press("Sampling", [this, option, &chooserWasUp] {
        QWidget* chooser = rig->topLevel("SamplingRateFrm");
        if (!chooser)
            return;
        // Stays false if no chooser window was found, so a chooser that never opened fails the
        // check below.
        chooserWasUp = rig->session.flags.SamplingRateFrmOpen;
        // An empty option presses OK with nothing chosen.
        if (*option)
            QTest::mouseClick(chooser->findChild<QRadioButton*>(QLatin1String(option)),
                              Qt::LeftButton);
        QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("OKBtn")),
                          Qt::LeftButton);
    });
    QVERIFY(chooserWasUp);
    QVERIFY(!rig->session.flags.SamplingRateFrmOpen);
}

void PanelNavigatorTest::samplingChooserLeadsToTheRightPanel_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("panelShown");
    QTest::addColumn<QString>("entry");
    // Timer2 at 5000 ms must show as "05" in the PC list. The meter is primed with entry 2, which
    // must show as "30 Sec". With nothing chosen, neither panel may appear.
    QTest::newRow("PC at 5000 ms") << "PCIntervalTimeOpt"
                                   << "PcIntervalSSP"
                                   << "05";
    QTest::newRow("meter") << "MeterIntervalTimeOpt"
                           << "IntervalSSP"
                           << "30 Sec";
    QTest::newRow("nothing chosen") << ""
                                    << ""
                                    << "";
}

void PanelNavigatorTest::samplingChooserLeadsToTheRightPanel() {
    QFETCH(QString, option);
    QFETCH(QString, panelShown);
    QFETCH(QString, entry);
    rig->session.setTimer2Interval(5000);
    rig->sim.model().answer(Frames::SetInterval(2).toByteArray());
    chooseInterval(qPrintable(option));

    auto* pcPanel = rig->panel.findChild<QFrame*>(QStringLiteral("PcIntervalSSP"));
    auto* meterPanel = rig->panel.findChild<QFrame*>(QStringLiteral("IntervalSSP"));
    if (panelShown.isEmpty()) {
        // A fixed wait, because the check is that nothing appears.
        QTest::qWait(800); // three ticks at least
        QVERIFY(!pcPanel->isVisible());
        QVERIFY(!meterPanel->isVisible());
        // The panel request is back to 0 whether no panel was asked for or the asked-for panel is
        // already shown.
        QCOMPARE(int(rig->session.IntervalPanelRequest), 0);
        return;
    }
    QFrame* shown = panelShown == QLatin1String("PcIntervalSSP") ? pcPanel : meterPanel;
    QTRY_VERIFY_WITH_TIMEOUT(shown->isVisible(), 2000);
    QCOMPARE(int(rig->session.IntervalPanelRequest), 0);
    const char* list = shown == pcPanel ? "PcSecCbx" : "IntervalTimeListCbx";
    QCOMPARE(shown->findChild<QComboBox*>(QLatin1String(list))->currentText(), entry);
}

void PanelNavigatorTest::pcIntervalSetTakesEffectOnTheRecordingTimer_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("errorShown");
    QTest::addColumn<bool>("recording");
    // Each entry is both the combo index and the seconds: 60 gives a 60000 ms Timer2. Entry 0
    // shows a critical error and stops the recording timer.
    QTest::newRow("60 s") << 60 << false << true;
    QTest::newRow("1 s") << 1 << false << true;
    QTest::newRow("00 stops the recording") << 0 << true << false;
}

void PanelNavigatorTest::pcIntervalSetTakesEffectOnTheRecordingTimer() {
    QFETCH(int, entry);
    QFETCH(bool, errorShown);
    QFETCH(bool, recording);
    chooseInterval("PCIntervalTimeOpt");
    auto* pcPanel = rig->panel.findChild<QFrame*>(QStringLiteral("PcIntervalSSP"));
    QTRY_VERIFY_WITH_TIMEOUT(pcPanel->isVisible(), 2000);
    rig->in<QComboBox>("PcIntervalSSP", "PcSecCbx")->setCurrentIndex(entry);
    QTest::mouseClick(rig->in<QPushButton>("PcIntervalSSP", "PcSetBtn"), Qt::LeftButton);

    QCOMPARE(rig->ui.messageTexts().contains(QStringLiteral("Error Pc Sampling Rate = 0 !!!")),
             errorShown);
    if (errorShown)
        QCOMPARE(rig->ui.messages.last().icon, UiServices::Icon::Critical);
    // PcIntervalMs holds the entry in ms as a float even when it is 0, for example 60 becomes
    // 60000.0.
    QCOMPARE(rig->session.PcIntervalMs, float(entry * 1000));
    QCOMPARE(rig->session.Timer2.isActive(), recording);
    if (recording)
        QCOMPARE(rig->session.Timer2.interval(), entry * 1000);
    QVERIFY(!pcPanel->isVisible());
}

void PanelNavigatorTest::meterIntervalPanelShowsTheMetersEntryAndSetsANewOne() {
    // Entry 3 must show as "1 Min"; index 4 reads "2 Min", and setting it must send the set frame
    // and move the meter to interval index 4.
    rig->sim.model().answer(Frames::SetInterval(3).toByteArray());
    chooseInterval("MeterIntervalTimeOpt");
    auto* meterPanel = rig->panel.findChild<QFrame*>(QStringLiteral("IntervalSSP"));
    QTRY_VERIFY_WITH_TIMEOUT(meterPanel->isVisible(), 2000);
    auto* list = rig->in<QComboBox>("IntervalSSP", "IntervalTimeListCbx");
    QCOMPARE(list->currentText(), QStringLiteral("1 Min"));

    list->setCurrentIndex(4);
    QCOMPARE(list->currentText(), QStringLiteral("2 Min"));
    rig->written.clear();
    QTest::mouseClick(rig->in<QPushButton>("IntervalSSP", "SetBtn"), Qt::LeftButton);
    QTRY_VERIFY(rig->written.contains(QByteArray::fromHex("4402040000000000")));
    QTRY_COMPARE(int(rig->sim.model().intervalIndex()), 4);
    QVERIFY(!meterPanel->isVisible());
}

void PanelNavigatorTest::manualPanelOpensTheManualOrItsFolder_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("opened");
    QTest::newRow("English") << 0 << "English"
                             << "/manual/Manual.pdf";
    QTest::newRow("Other") << 1 << "Other"
                           << "/manual/";
}

void PanelNavigatorTest::manualPanelOpensTheManualOrItsFolder() {
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QString, opened);
    // The manual chooser is a frame the navigator exposes directly; it stays hidden until Help is
    // pressed.
    QFrame* manual = rig->navigator->PicManual;
    QCOMPARE(manual->objectName(), QStringLiteral("PicManual"));
    QVERIFY(!manual->isVisible());
    rig->press("Help");
    QVERIFY(manual->isVisible());

    // The option's index picks OptManual_0 or OptManual_1.
    auto* option = manual->findChild<QRadioButton*>(QStringLiteral("OptManual_%1").arg(index));
    QVERIFY(option);
    QCOMPARE(option->text(), caption);
    QTest::mouseClick(option, Qt::LeftButton);
    // Exactly one path is opened, in native separators: the PDF for English and the manual folder
    // for Other.
    QCOMPARE(rig->ui.openedPaths,
             QStringList{QDir::toNativeSeparators(rig->programDir.path() + opened)});
    // The choice unchecks the radio button and hides the panel.
    QVERIFY(!option->isChecked());
    QVERIFY(!manual->isVisible());

    // The panel comes back fresh: the same choice can be made again.
    rig->press("Help");
    QTest::mouseClick(option, Qt::LeftButton);
    // The second choice opens a second path.
    QCOMPARE(rig->ui.openedPaths.size(), 2);
}

void PanelNavigatorTest::
    spectrumOpensFromTheHarmonicPageAndFromTheToolbarWhileTheMeterShowsThatPage() {
    QAction* toolbar = rig->navigator->action(QStringLiteral("Spectrum"));
    // Spectrum starts disabled. Pressing KeyMag on the simulated meter brings up the harmonic
    // page, and the next ticks enable the button; a second KeyMag disables it again.
    QVERIFY(!toolbar->isEnabled());
    rig->sim.model().pressKeys(MeterModel::KeyMag, 0);
    QTRY_VERIFY(toolbar->isEnabled());

    auto* pageButton =
        rig->panel.harmonicPic()->findChild<QPushButton*>(QStringLiteral("SpectrumBtn"));
    QVERIFY(pageButton && pageButton->isVisible());
    QTest::mouseClick(pageButton, Qt::LeftButton);
    QWidget* window = rig->topLevel("SpectrumWindow");
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Harmonic Spectrum"));
    QCOMPARE(window->accessibleName(), QStringLiteral("Harmonic Spectrum"));
    window->close();
    QTRY_VERIFY(!rig->topLevel("SpectrumWindow"));
    rig->press("Spectrum");
    QVERIFY(rig->topLevel("SpectrumWindow"));
    // Pressed again: the same window comes forward, not a second one.
    rig->press("Spectrum");
    int windows = 0;
    // Counts every top-level widget with this name, visible or not, so even a hidden second window
    // would fail the check.
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += w->objectName() == QLatin1String("SpectrumWindow");
    QCOMPARE(windows, 1);

    rig->sim.model().pressKeys(MeterModel::KeyMag, 0);
    QTRY_VERIFY(!toolbar->isEnabled());
}

void PanelNavigatorTest::phasorWindowOpensFromTheToolbarAndTheNormalPageAndFollowsTheTicks() {
    rig->press("Phasor");
    QWidget* window = rig->topLevel("PhasorWindow");
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Phasor Diagram"));
    QCOMPARE(window->accessibleName(), QStringLiteral("Phasor Diagram"));
    PhasorWindow* phasors = rig->navigator->phasorWindow();
    // The window found by name must be the one the navigator holds.
    QCOMPARE(phasors, window);

    // Each tick's reading is drawn: a clamp turned round on the meter turns the arrow round.
    const auto drawnTheta = [&] {
        // value(1) returns a default element until readings arrive, which is why the size check
        // waits for 3 elements first.
        const PhasorElement& e = phasors->model().elements.value(1);
        return PhasorAngles::wrapped(e.referenceDegrees - e.currentDegrees);
    };
    QTRY_COMPARE(phasors->model().elements.size(), 3);
    // Theta2 is divided by 10 to compare with the drawn angle; for example, a Theta2 of 1234 must
    // be drawn as 123.4 degrees, within 0.01.
    QTRY_VERIFY(std::abs(drawnTheta() - rig->session.liveReading.Theta2 / 10.0) < 0.01);
    QVERIFY(std::abs(drawnTheta()) < 90);
    Hookup reversed;
    Hookup::add(QStringLiteral("reversed=2"), reversed);
    // Reversing element 2 on the simulated meter must push the drawn angle past 90 degrees and
    // make current-reversed the first finding.
    rig->sim.model().setHookup(reversed);
    QTRY_VERIFY(std::abs(drawnTheta()) > 90);
    QTRY_COMPARE(phasors->findings().value(0).code, QStringLiteral("current-reversed"));

    // A silent meter is told; the last reading stays drawn until the meter answers again.
    auto* status = phasors->findChild<QLabel*>(QStringLiteral("StatusLbl"));
    rig->sim.model().setFault(MeterModel::Fault::Silent);
    QTRY_VERIFY(status->text().startsWith(QLatin1String("The meter does not answer")));
    // While the meter is silent, the reversed angle stays drawn.
    QVERIFY(std::abs(drawnTheta()) > 90);
    rig->sim.model().setFault(MeterModel::Fault::None);
    QTRY_VERIFY(status->text().startsWith(QLatin1String("Reading of")));

    // The normal page's button brings the same window forward.
    auto* pageButton = rig->panel.normalPic()->findChild<QPushButton*>(QStringLiteral("PhasorBtn"));
    QVERIFY(pageButton && pageButton->isVisible());
    // The normal page's button must not add a window; the count includes hidden top-level widgets
    // too.
    QTest::mouseClick(pageButton, Qt::LeftButton);
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += w->objectName() == QLatin1String("PhasorWindow");
    QCOMPARE(windows, 1);

    // Closed, it goes; opened again, it follows afresh.
    window->close();
    // After close, the navigator drops the window. The next click builds a new one that fills its
    // three elements again from the ticks.
    QTRY_VERIFY(!rig->navigator->phasorWindow());
    QTest::mouseClick(pageButton, Qt::LeftButton);
    QVERIFY(rig->topLevel("PhasorWindow"));
    QTRY_COMPARE(rig->navigator->phasorWindow()->model().elements.size(), 3);
}

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot as a test, with
// init and cleanup around each.
QTEST_MAIN(PanelNavigatorTest)
#include "tst_PanelNavigator.moc"
