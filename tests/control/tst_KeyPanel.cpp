/*
 * Drives KeyPanel_frm on a ControlRig, whose port records every frame written to the simulator.
 * init builds a new rig and a new panel for each test, and cleanup removes them again. poll runs
 * one live-reading exchange through the session's poller, waits until it is accepted and then has
 * the panel follow the reading. The tests check the frame each key sends, ExitMax following the
 * meter's max mode, a click made during an exchange going out after that exchange, the panel's
 * placement and open flag, and the disabled power key.
 */
#include "ControlRig.h"
#include "KeyPanel_frm.h"
#include "LinkWait.h"
#include "LiveDecoder.h"
#include "LivePoller.h"
#include "MeterCommands.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class KeyPanelTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void eachKeySendsItsFrameWhilePollingRuns_data();
    void eachKeySendsItsFrameWhilePollingRuns();
    void exitMaxFollowsTheMetersMaxModeFromLiveFrames();
    void exitMaxIsWrittenOnlyWhenTheModeChanges();
    void keyClickedDuringAnotherExchangeIsSentAfterIt();
    void loadPlacesThePanelBesideTheMainWindowAndUnloadClearsTheFlag();
    void powerKeyCannotBePressed();

private:
    void poll();
    std::unique_ptr<ControlRig> rig;
    QPointer<KeyPanel_frm> panel;
};

void KeyPanelTest::init() {
    rig = std::make_unique<ControlRig>();
    QVERIFY(rig->sim.isOpen());
    QVERIFY(rig->opened);
    panel = new KeyPanel_frm(*rig->session, &rig->mainWindow);
    panel->show();
}

// panel is a QPointer, so after a test whose window has destroyed itself this deletes nothing. The
// panel goes before the rig because it was made on the rig's session.
void KeyPanelTest::cleanup() {
    delete panel;
    rig.reset();
}

void KeyPanelTest::poll() {
    int accepted = 0;
    // The connection lives only as long as context, so the lambda holding a reference to the local
    // counter is disconnected when poll returns.
    QObject context;
    connect(&rig->session->poller, &LivePoller::accepted, &context, [&accepted] { ++accepted; });
    QVERIFY(rig->session->poller.PollLiveReading());
    // QTRY_COMPARE runs the event loop until the simulator's answer has been accepted.
    QTRY_COMPARE(accepted, 1);
    panel->followMeter();
}

void KeyPanelTest::eachKeySendsItsFrameWhilePollingRuns_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("frame");
    // Each button is paired with the exact frame that its click must put on the line.
    const struct {
        const char* button;
        const char* frame;
    } rows[] = {
        {"LockBtn", "4200000001000000"},   {"ReadBtn", "4200000002000000"},
        {"TimeBtn", "4200000004000000"},   {"HzBtn", "4200000008000000"},
        {"PFBtn", "4200000010000000"},     {"LightBtn", "4200000020000000"},
        {"MagBtn", "4200000040000000"},    {"EnergyBtn", "4200000080000000"},
        {"StopBtn", "4200000100000000"},   {"RightBtn", "4200000200000000"},
        {"UpBtn", "4200000400000000"},     {"HoldBtn", "4200000800000000"},
        {"PwDownBtn", "4200001000000000"}, {"PwUpBtn", "4200002000000000"},
        {"StartBtn", "4200004000000000"},  {"DownBtn", "4200008000000000"},
        {"EnterBtn", "4200010000000000"},  {"RL123Btn", "4200020000000000"},
        {"MemoryBtn", "4200040000000000"}, {"SetBtn", "4200080000000000"},
        {"ThdBtn", "4200100000000000"},    {"LeftBtn", "4200200000000000"},
        {"MaxBtn", "4200400000000000"},    {"WiringBtn", "4200800000000000"},
        {"ExitMax", "4200000000010000"},
    };
    for (const auto& row : rows)
        QTest::newRow(row.button) << QString::fromLatin1(row.button) << hexFrame(row.frame);
}

void KeyPanelTest::eachKeySendsItsFrameWhilePollingRuns() {
    QFETCH(QString, button);
    QFETCH(QByteArray, frame);
    Session& session = *rig->session;
    // Putting the simulator into max mode before the poll makes ExitMax enabled, so its row can be
    // clicked too.
    rig->sim.model().pressKeys(MeterModel::KeyMax, 0); // so that ExitMAX can be pressed
    poll();
    // The key is queued on the link like any request: polling need not stop for it.
    session.ResumePolling(PollingHold::Stopped);

    QPushButton* b = panel->button(button);
    QVERIFY(b);
    QVERIFY(b->isEnabled());
    // After the clear, the list must become exactly the key's frame: any other frame written in
    // between would make it differ.
    rig->port->written.clear();
    QTest::mouseClick(b, Qt::LeftButton);

    QTRY_COMPARE(rig->port->written, QList<QByteArray>{frame});
    // Polling must still be running after the key has been sent.
    QTRY_VERIFY(session.Timer1.isActive());
    QVERIFY(session.Timer2.isActive());
}

void KeyPanelTest::exitMaxFollowsTheMetersMaxModeFromLiveFrames() {
    QPushButton* exitMax = panel->button(QStringLiteral("ExitMax"));
    QVERIFY(!exitMax->isEnabled());
    // After a poll outside max mode, ExitMax stays disabled.
    poll();
    QVERIFY(!exitMax->isEnabled());

    QTest::mouseClick(panel->button(QStringLiteral("MaxBtn")), Qt::LeftButton);
    QTRY_VERIFY(rig->sim.model().maxHold());
    // The click alone does not enable ExitMax; the panel follows the live reading, so a poll is
    // needed first.
    poll();
    QVERIFY(rig->session->liveReading.MaxHold);
    QVERIFY(exitMax->isEnabled());

    QTest::mouseClick(exitMax, Qt::LeftButton);
    QTRY_VERIFY(!rig->sim.model().maxHold());
    poll();
    QVERIFY(!exitMax->isEnabled());
    // A click on the disabled button sends nothing.
    rig->port->written.clear();
    QTest::mouseClick(exitMax, Qt::LeftButton);
    QVERIFY(rig->port->written.isEmpty());
}

namespace {
// Counts the EnabledChange events that reach the watched widget; returning false lets every event
// through.
class EnabledChanges : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange)
            ++count;
        return false;
    }
};
} // namespace

void KeyPanelTest::exitMaxIsWrittenOnlyWhenTheModeChanges() {
    QPushButton* exitMax = panel->button(QStringLiteral("ExitMax"));
    EnabledChanges changes;
    exitMax->installEventFilter(&changes);
    LiveReading& reading = rig->session->liveReading;
    // Seven updates hold only two changes of mode, from false to true and back, so the count must
    // be 2.
    const bool modes[] = {false, false, true, true, true, false, false};
    for (bool maxMode : modes) {
        reading.MaxHold = maxMode;
        panel->followMeter();
        QCOMPARE(exitMax->isEnabled(), maxMode);
    }
    QCOMPARE(changes.count, 2);
}

void KeyPanelTest::keyClickedDuringAnotherExchangeIsSentAfterIt() {
    // A click that lands while the live exchange waits for its answer must neither be lost nor
    // put on the line in the middle of that exchange.
    MeterLink& link = rig->session->link;
    QPushButton* max = panel->button(QStringLiteral("MaxBtn"));
    LinkWait::Outcome live;
    bool clickedInsideTheWait = false;
    int writtenAtTheEndOfTheLiveExchange = -1;
    // After 50 ms the live exchange below is still waiting for its answer. The click is made then,
    // and the lambda records whether the link was busy at that moment.
    QTimer::singleShot(50, max, [&] {
        clickedInsideTheWait = !live.ended() && !link.idle();
        QTest::mouseClick(max, Qt::LeftButton);
    });
    rig->port->written.clear();
    // The completion handler notes how many frames had been written when the live exchange ended;
    // 1 means that only the live request had gone out.
    link.Transact(Frames::Live(), nullptr, [&, h = live.handler()](const ExchangeResult& r) {
        writtenAtTheEndOfTheLiveExchange = int(rig->port->written.size());
        h(r);
    });
    QVERIFY(live.wait());
    QVERIFY(clickedInsideTheWait);
    // The full live answer arrived, so the click did not cut the exchange short.
    QCOMPARE(live.result().answer.size(), LiveFrameBytes);
    QCOMPARE(writtenAtTheEndOfTheLiveExchange, 1);

    // The queued key frame then follows as the second write.
    QTRY_COMPARE(rig->port->written.size(), 2);
    QCOMPARE(rig->port->written.at(0), Frames::Live().toByteArray());
    QCOMPARE(rig->port->written.at(1), hexFrame("4200400000000000"));
    QTRY_VERIFY(rig->sim.model().maxHold());
}

void KeyPanelTest::loadPlacesThePanelBesideTheMainWindowAndUnloadClearsTheFlag() {
    const QRect main = rig->mainWindow.frameGeometry();
    // The panel's outer left edge sits at the right edge of the main window's frame, at the same
    // top.
    QCOMPARE(panel->frameGeometry().topLeft(), QPoint(main.x() + main.width(), main.y()));
    QCOMPARE(panel->windowTitle(), QStringLiteral("Key Panel"));
    // The panel's size in twips, divided by 15 twips per pixel, gives 288 by 350 pixels.
    QCOMPARE(panel->size(), QSize(4320 / 15, 5250 / 15));
    QVERIFY(rig->session->flags.KeyPanel_frmOpen);
    panel->close();
    QVERIFY(!rig->session->flags.KeyPanel_frmOpen);
    // Deletion is deferred, so QTRY waits for the QPointer to become null.
    QTRY_VERIFY(panel.isNull()); // unloading destroys the window
}

void KeyPanelTest::powerKeyCannotBePressed() {
    // The power button exists on the panel but is disabled, so a click on it writes nothing.
    QPushButton* power = panel->button(QStringLiteral("PowerBtn"));
    QVERIFY(power);
    QVERIFY(!power->isEnabled());
    rig->port->written.clear();
    QTest::mouseClick(power, Qt::LeftButton);
    QVERIFY(rig->port->written.isEmpty());
}

// The tests create widgets, so they need the full application object rather than a GUI-less one.
QTEST_MAIN(KeyPanelTest)
#include "tst_KeyPanel.moc"
