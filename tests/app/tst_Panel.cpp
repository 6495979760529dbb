/*
 * Tests the main panel window against a simulated meter, driving polling by hand so each exchange
 * on the line is one the test caused. A Rig builds the simulator and wraps its port in a
 * TappedPort that records every written frame. It hands that port to a Session, which the Panel
 * reads. Rig::load stops polling, so only tick() runs Timer1_Timer, and tick() waits for
 * tickEnded. Tests change the simulated meter's wiring, faults, keys and answers, then compare
 * label texts, visible pictures and written frames. A few tests let the real timers run to check
 * queuing, CPU use, unplugging and printing.
 */
#include "EnergyPic.h"
#include "HarmonicPic.h"
#include "LiveDecoder.h"
#include "MeterCommands.h"
#include "NormalPic.h"
#include "Panel.h"
#include "PluggableSim.h"
#include "PrintPicture.h"
#include "ScriptedUiServices.h"
#include "Session.h"
#include "SimOnPty.h"
#include "SystemPortFactory.h"
#include "TappedPort.h"
#include "ThdPic.h"

#include <QAccessible>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <ctime>

namespace {

// The panel on the simulated meter behind "COM  <port>". Polling is left to the test: it calls
// the tick itself, so every exchange is one the test asked for.
struct Rig {
    // Members are built in declaration order. written and tappedPort are declared before session,
    // so they are already initialised when tap() fills them here; declared after it, tappedPort's
    // nullptr initialiser would overwrite the stored pointer. Noise is set to zero so that
    // repeated readings give identical label texts.
    explicit Rig(int port = 1) : session(tap(sim.portFor(port)), ui), panel(session) {
        sim.model().setNoise(0);
        // A field width of 2 right-aligns the number: port 1 gives " 1" and port 12 gives "12".
        // The expected labels "COM   1" and "COM  12" keep the same width either way.
        session.PortNumber = QStringLiteral("%1").arg(port, 2);
    }
    bool load() {
        const bool ok = panel.load();
        // Holding polling at Stopped right after loading keeps the timers from firing on their
        // own. Tests that want the real timers call ResumePolling with the same hold.
        session.SuspendPolling(PollingHold::Stopped);
        return ok;
    }
    // One polling tick, run to its end.
    bool tick() {
        // The spy exists before Timer1_Timer runs, so the tick's end cannot slip past it. tick()
        // returns false if no tickEnded arrives within 5 seconds.
        QSignalSpy ended(&panel, &Panel::tickEnded);
        panel.Timer1_Timer();
        return ended.wait(5000);
    }
    template <typename T> T* child(const char* name) {
        // Aborts the whole run with qFatal when a control is missing, so a renamed control stops
        // the tests at once instead of leading to a null pointer use.
        auto* c = panel.findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    QString text(const char* label) { return child<QLabel>(label)->text(); }
    // Every label of the window with its text.
    QMap<QString, QString> labels() {
        // Keyed by objectName, so unnamed labels, or two labels with the same name, collapse into
        // one entry. The map is used to prove that a bad tick changed nothing.
        QMap<QString, QString> texts;
        for (QLabel* l : panel.findChildren<QLabel*>())
            texts.insert(l->objectName(), l->text());
        return texts;
    }
    QList<QByteArray> framesStartingWith(char letter, char sub) const {
        QList<QByteArray> frames;
        // Only 8-byte frames count as commands, and the first two bytes select them. For example,
        // 'E', 2 matches the frame 0x45 2 8 2 0 0 0 0 sent when the harmonic order is chosen.
        for (const QByteArray& f : written)
            if (f.size() == 8 && f.at(0) == letter && f.at(1) == sub)
                frames.append(f);
        return frames;
    }
    // Passes the frame's bytes to the simulated meter's answer(). The harmonic and interval tests
    // use this to set the meter's state as if it had been chosen on the meter itself.
    void meterAnswers(const CommandFrame& frame) { sim.model().answer(frame.toByteArray()); }
    std::unique_ptr<SerialPort> tap(std::unique_ptr<SerialPort> port) {
        // Every write through the tapped port is appended to written. Ownership moves to the
        // Session, while tappedPort keeps a raw pointer for later use, such as setting alter.
        auto tapped = std::make_unique<TappedPort>(std::move(port), written);
        tappedPort = tapped.get();
        return tapped;
    }

    SimOnPty sim;
    QList<QByteArray> written;
    TappedPort* tappedPort = nullptr;
    ScriptedUiServices ui;
    Session session;
    Panel panel;
};

// CPU time this process has used, in milliseconds.
double cpuMs() {
    // CLOCK_PROCESS_CPUTIME_ID counts CPU time used by this process, not elapsed time, so time
    // spent idle in the event loop adds almost nothing.
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Seconds and nanoseconds combine into milliseconds: 2 s and 500000 ns give 2000.5 ms.
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Counts the paint events a widget receives.
class Paints : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returns false so that the paint still reaches the widget; the filter only counts.
        return false;
    }
};

// Lets expected frames be written as numbers, each truncated to one char; for example, the list
// 0x44 2 4 0 0 0 0 0 becomes the eight bytes of a 'D' frame.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

} // namespace

// Every slot builds its own Rig or session, so no state carries over between tests. Each _data
// slot feeds rows to the slot of the same name.
class PanelTest : public QObject {
    Q_OBJECT
private slots:
    void aPortThatCannotBeOpenedEndsTheProgram();
    void loadShowsThePortAndStartsPolling_data();
    void loadShowsThePortAndStartsPolling();
    void noGoodAnswerShowsNoComAndKeepsEveryLabel();
    void wiringOfTheMeterChoosesRowsAndPicture_data();
    void wiringOfTheMeterChoosesRowsAndPicture();
    void pagesFollowTheMeter();
    void ticksNeverPileUpBehindTheLine();
    void unpluggedMeterShowsNoComAndComesBackWhenPluggedIn();
    void harmonicListsFollowTheMeterAndOnlyTheUserSends();
    void harmonicPagePrintsTheStampedWindowWithoutItsToolbar();
    void aChoiceMadeWhileTheTickWaitsIsSentAfterIt();
    void anOrderOrPhaseOutsideTheListsKeepsThePanelRunning();
    void pcIntervalPanel();
    void meterIntervalPanel();
    void meterIntervalRequestWaitsForAnAnswer();
    void portLabelClickTogglesTheCaption();
    void closingThePanelEndsTheProgram();
    void everyValueLabelIsReadAsTheValueItShows();
};

void PanelTest::aPortThatCannotBeOpenedEndsTheProgram() {
    // The factory resolves only the port-3 name, and only to a path that does not exist, and it
    // lists no system devices, so opening port 3 must fail.
    SystemPortFactory ports(
        [](const QString& name) {
            return name == QLatin1String("TARNWELL_COM3") ? QStringLiteral("/nonexistent/tty-meter")
                                                          : QString();
        },
        [] { return QList<SystemPortFactory::SystemDevice>(); });
    ScriptedUiServices ui;
    Session session(ports.create(), ui);
    session.PortNumber = QStringLiteral(" 3");
    Panel panel(session);
    QVERIFY(!panel.load());
    // Exactly two critical boxes appear, in this order. Only the first carries a detail, and that
    // detail is the reason the open failed.
    QCOMPARE(ui.messageTexts(), (QStringList{"Open Port Error", "No Device !!!"}));
    // The fixed texts stay; under the first, why the port did not open.
    QCOMPARE(ui.messages[0].detail, QStringLiteral("No such device: /nonexistent/tty-meter is not "
                                                   "there (is the meter's adapter plugged in?)."));
    QVERIFY(ui.messages[1].detail.isEmpty());
    for (const auto& m : ui.messages)
        QCOMPARE(m.icon, UiServices::Icon::Critical);
    // After a failed load, neither timer is left running.
    QVERIFY(!session.Timer1.isActive());
    QVERIFY(!session.Timer2.isActive());
}

void PanelTest::loadShowsThePortAndStartsPolling_data() {
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("comLbl");
    // Both labels are seven characters long: "COM" followed by blanks and the right-aligned
    // number.
    QTest::newRow("port 1: three blanks") << 1 << "COM   1";
    QTest::newRow("port 12") << 12 << "COM  12";
}

void PanelTest::loadShowsThePortAndStartsPolling() {
    QFETCH(int, port);
    QFETCH(QString, comLbl);
    Rig rig(port);
    // Set to 5000 before loading, to show that load() puts the PC interval back to 1000 ms instead
    // of keeping the session's value.
    rig.session.PcIntervalMs = 5000;
    QVERIFY(rig.panel.load());
    QCOMPARE(rig.text("ComLbl"), comLbl);
    QCOMPARE(rig.session.PcIntervalMs, 1000.f);
    QCOMPARE(rig.panel.windowTitle(), QStringLiteral("Tarnwell Panel V10.04"));
    QVERIFY(rig.ui.messages.isEmpty());

    // A second rig on another simulated port; its timers run freely while the first rig stays
    // untouched.
    Rig polling(port == 1 ? 2 : 1);
    QVERIFY(polling.panel.load());
    polling.session.ResumePolling(PollingHold::Stopped);
    QVERIFY(polling.session.Timer1.isActive());
    // Timer1 is the 250 ms polling tick. Timer2 is only checked to be running.
    QCOMPARE(polling.session.Timer1.interval(), 250);
    QVERIFY(polling.session.Timer2.isActive());
    // The timer ticks on its own: the labels leave their design texts.
    QTRY_VERIFY_WITH_TIMEOUT(polling.text("U1VValLbl") != QStringLiteral("110.0V"), 3000);
}

void PanelTest::noGoodAnswerShowsNoComAndKeepsEveryLabel() {
    Rig rig;
    QVERIFY(rig.load());
    // Counts the readings shown. None of the faulty ticks below may add to this count.
    QSignalSpy shown(&rig.panel, &Panel::liveReadingShown);
    QVERIFY(rig.tick());
    QCOMPARE(shown.count(), 1);
    QCOMPARE(rig.text("ComLbl"), QStringLiteral("COM   1"));
    const LiveReading& r = rig.session.liveReading;
    // Expected texts come from PanelRules, the same formatting the panel uses, so this checks
    // which value goes in which label, not the number format.
    QVERIFY(r.V1 > 0);
    const QLocale loc = rig.panel.locale();
    QCOMPARE(rig.text("WireLbl"), QStringLiteral("3P4W"));
    QCOMPARE(rig.text("U1VValLbl"), PanelRules::phaseRows(r, loc).volts[0]);
    QCOMPARE(rig.text("U3AValLbl"), PanelRules::phaseRows(r, loc).amps[2]);
    QCOMPARE(rig.text("PPFLbl"), PanelRules::shownPhase(r, loc).P);
    QCOMPARE(rig.text("PFValLbl"), PanelRules::shownPhase(r, loc).smallValue);
    const auto before = rig.labels();

    rig.sim.model().setFault(MeterModel::Fault::Silent);
    // Silence is combined with a wiring change. If anything from the silent tick reached the
    // labels, WireLbl would turn to 1P2W.
    rig.sim.model().setWiring(MeterModel::W1P2W);
    QVERIFY(rig.tick());
    QCOMPARE(rig.text("ComLbl"), QStringLiteral("No  COM"));
    auto after = rig.labels();
    // Only ComLbl may differ, so its earlier text is put back into the map before the comparison.
    after.insert(QStringLiteral("ComLbl"), before.value(QStringLiteral("ComLbl")));
    QCOMPARE(after, before);
    QCOMPARE(shown.count(), 1);

    rig.sim.model().setFault(MeterModel::Fault::Short);
    // A short answer also leaves the previous wiring in place.
    QVERIFY(rig.tick());
    QCOMPARE(rig.text("ComLbl"), QStringLiteral("No  COM"));
    QCOMPARE(rig.text("WireLbl"), QStringLiteral("3P4W"));

    // A frame with one mark wrong is garbled: none of its values is shown.
    rig.sim.model().setFault(MeterModel::Fault::Mismarked);
    QVERIFY(rig.tick());
    QCOMPARE(rig.text("ComLbl"), QStringLiteral("No  COM"));
    after = rig.labels();
    after.insert(QStringLiteral("ComLbl"), before.value(QStringLiteral("ComLbl")));
    QCOMPARE(after, before);

    rig.sim.model().setFault(MeterModel::Fault::None);
    QVERIFY(rig.tick());
    QCOMPARE(rig.text("ComLbl"), QStringLiteral("COM   1"));
    // Once the faults are cleared, the wiring set during the silent tick finally shows, and the
    // shown count reaches 2.
    QCOMPARE(rig.text("WireLbl"), QStringLiteral("1P2W"));
    QCOMPARE(shown.count(), 2);
}

void PanelTest::wiringOfTheMeterChoosesRowsAndPicture_data() {
    // Each row gives the simulator's wiring code 0 to 4, the one picture that must show, and
    // whether the second- and third-phase rows are visible.
    QTest::addColumn<int>("wiring");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("u2");
    QTest::addColumn<bool>("u3");
    QTest::newRow("1P2W") << 0 << "P1P2W" << false << false;
    QTest::newRow("1P3W") << 1 << "P1P3W" << true << false;
    QTest::newRow("3P3W2M") << 2 << "P3P3W2M" << true << false;
    QTest::newRow("3P3W3M") << 3 << "P3P3W3M" << true << true;
    QTest::newRow("3P4W") << 4 << "P3P4W" << true << true;
}

void PanelTest::wiringOfTheMeterChoosesRowsAndPicture() {
    QFETCH(int, wiring);
    QFETCH(QString, picture);
    QFETCH(bool, u2);
    QFETCH(bool, u3);
    Rig rig;
    QVERIFY(rig.load());
    rig.sim.model().setWiring(std::uint8_t(wiring));
    QVERIFY(rig.tick());
    QCOMPARE(rig.text("ComLbl"), QStringLiteral("COM   1"));
    // Exactly one of the five pictures is shown: the one named in the row.
    for (const char* name : {"P1P2W", "P1P3W", "P3P3W2M", "P3P3W3M", "P3P4W"})
        QCOMPARE(rig.child<QWidget>(name)->isHidden(), picture != QLatin1String(name));
    for (const char* name : {"U2Lbl", "U2VValLbl", "U2AValLbl"})
        QCOMPARE(!rig.child<QLabel>(name)->isHidden(), u2);
    for (const char* name : {"U3Lbl", "U3VValLbl", "U3AValLbl"})
        QCOMPARE(!rig.child<QLabel>(name)->isHidden(), u3);
    QVERIFY(!rig.child<QLabel>("U1VValLbl")->isHidden());
}

void PanelTest::pagesFollowTheMeter() {
    Rig rig;
    QVERIFY(rig.load());
    // Lists the pages visible after a tick, always in the same order, so the results compare as
    // plain lists.
    const auto shown = [&] {
        QStringList pages;
        for (const char* name : {"NormalPic", "ThdPic", "HarmonicPic", "EnergyPic"})
            if (!rig.child<QWidget>(name)->isHidden())
                pages.append(QLatin1String(name));
        return pages;
    };
    QVERIFY(rig.tick());
    QCOMPARE(shown(), QStringList{"NormalPic"});

    // The energy key adds the energy page next to the normal page instead of replacing it.
    rig.sim.model().pressKeys(MeterModel::KeyEnergy, 0);
    QVERIFY(rig.tick());
    QCOMPARE(shown(), (QStringList{"NormalPic", "EnergyPic"}));
    QVERIFY(rig.text("EnergyStartTimeLbl").startsWith(QStringLiteral("StartTime : 20")));

    rig.sim.model().pressKeys(MeterModel::KeyThd, 0);
    QVERIFY(rig.tick());
    QCOMPARE(shown(), QStringList{"ThdPic"});
    QCOMPARE(rig.text("ThdrU1Val"),
             PanelRules::thd(rig.session.liveReading, rig.panel.locale()).thdr[0]);
    // Guards the comparison above: if the reading carried no THD, both sides could be "0" and
    // still match.
    QVERIFY(rig.text("ThdrU1Val") != QStringLiteral("0"));

    rig.sim.model().pressKeys(MeterModel::KeyThd, 0);
    // The THD key is pressed again, then the magnitude key; after this tick the harmonic page
    // alone is shown.
    rig.sim.model().pressKeys(MeterModel::KeyMag, 0);
    QVERIFY(rig.tick());
    QCOMPARE(shown(), QStringList{"HarmonicPic"});
}

void PanelTest::ticksNeverPileUpBehindTheLine() {
    Rig rig;
    QVERIFY(rig.load());
    rig.sim.model().setFault(MeterModel::Fault::Silent);
    // Something holds the line for about a second while the polling timer goes on ticking.
    LongExchange held;
    // A frame that expects 1025 bytes from a silent meter will stall after 1000 ms. It is queued
    // straight on the link with no callback, so it holds the line while the ticks come.
    held.frame = CommandFrame::make('F', 4, 1, 2);
    held.expectedBytes = 1025;
    held.settleMs = 0;
    held.stallMs = 1000;
    rig.session.link.Gather(held, nullptr, {});
    rig.written.clear();
    rig.session.ResumePolling(PollingHold::Stopped);
    QTest::qWait(700); // two ticks at least
    // The first tick is still waiting. Later timer ticks must not start new ones, so the queue
    // stays at two.
    QVERIFY(rig.panel.tickUnderWay());
    QCOMPARE(rig.session.link.pending(), 2); // the long exchange and one live request behind it
    QCOMPARE(rig.written.size(), 1);

    // Once the line is free (the long exchange stalled, and the line has been quiet for the
    // quiet time after a stall) the one tick goes out.
    rig.sim.model().setFault(MeterModel::Fault::None);
    // The timeout allows for the 1000 ms stall, the link's quiet time after a stall, and one more
    // second for the tick to go out.
    QTRY_VERIFY_WITH_TIMEOUT(rig.framesStartingWith('E', 1).size() >= 1,
                             1000 + MeterLink::QuietAfterStallMs + 1000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.text("ComLbl"), QStringLiteral("COM   1"), 2000);
    // At most one exchange is left queued, showing that the ticks held back did not add up.
    QVERIFY(rig.session.link.pending() <= 1);
}

void PanelTest::unpluggedMeterShowsNoComAndComesBackWhenPluggedIn() {
    PluggableSim sim;
    ScriptedUiServices ui;
    QList<QByteArray> written;
    // Built by hand instead of with Rig because the simulator has to be pluggable. The raw port
    // pointer is kept to count open attempts.
    auto tapped = std::make_unique<TappedPort>(sim.portFor(1), written);
    TappedPort* port = tapped.get();
    Session session(std::move(tapped), ui);
    session.PortNumber = QStringLiteral(" 1");
    Panel panel(session);
    QVERIFY(panel.load());
    panel.show();
    auto* comLbl = panel.findChild<QLabel*>(QStringLiteral("ComLbl"));
    auto* wireLbl = panel.findChild<QLabel*>(QStringLiteral("WireLbl"));
    QTRY_COMPARE_WITH_TIMEOUT(comLbl->text(), QStringLiteral("COM   1"), 2000);

    // What a meter that does not answer costs: a polling tick every 250 ms, each answer window
    // waited out.
    sim.model().setFault(MeterModel::Fault::Silent);
    QTRY_COMPARE_WITH_TIMEOUT(comLbl->text(), QStringLiteral("No  COM"), 2000);
    // CPU used over two seconds with a silent meter; this is the baseline for the unplugged case.
    double start = cpuMs();
    QTest::qWait(2000);
    const double silentMs = cpuMs() - start;
    sim.model().setFault(MeterModel::Fault::None);
    QTRY_COMPARE_WITH_TIMEOUT(comLbl->text(), QStringLiteral("COM   1"), 2000);

    // Pulled out.
    sim.unplug();
    QTRY_COMPARE_WITH_TIMEOUT(comLbl->text(), QStringLiteral("No  COM"), 2000);
    // Unplugging closes the link instead of leaving a dead port open.
    QVERIFY(!session.link.isOpen());
    const int opensBefore = port->opens;
    written.clear();
    Paints paints;
    // Paint events on the central widget are counted from here on, to show that the window still
    // repaints while unplugged.
    panel.centralWidget()->installEventFilter(&paints);
    start = cpuMs();
    QTest::qWait(2000);
    const double unpluggedMs = cpuMs() - start;
    qInfo("CPU over 2 s: %.1f ms silent meter, %.1f ms unplugged", silentMs, unpluggedMs);
    // No spinning: one open tried a second, nothing written, no more work than a silent meter.
    QVERIFY2(port->opens - opensBefore <= 3,
             qPrintable(QString::number(port->opens - opensBefore)));
    QVERIFY(written.isEmpty());
    // The allowance is twice the silent cost plus 40 ms, so scheduling noise on a nearly idle
    // process does not fail the test.
    QVERIFY2(
        unpluggedMs <= 2 * silentMs + 40,
        qPrintable(QStringLiteral("%1 ms unplugged, %2 ms silent").arg(unpluggedMs).arg(silentMs)));
    // The window still answers and repaints.
    const int painted = paints.count;
    panel.centralWidget()->update();
    QTRY_VERIFY(paints.count > painted);
    const QString caption = panel.windowTitle();
    // Clicking ComLbl toggles the caption. A changed title shows that input is still handled, and
    // the label keeps "No  COM".
    QTest::mouseClick(comLbl, Qt::LeftButton);
    QVERIFY(panel.windowTitle() != caption);
    QCOMPARE(comLbl->text(), QStringLiteral("No  COM"));

    // Back at the same path, with the meter on another wiring: live values within two seconds.
    sim.model().setWiring(MeterModel::W1P2W);
    QElapsedTimer back;
    back.start();
    QVERIFY(sim.plugIn());
    QTRY_VERIFY_WITH_TIMEOUT(comLbl->text() == QStringLiteral("COM   1") &&
                                 wireLbl->text() == QStringLiteral("1P2W"),
                             2000);
    // QTRY only polls until its timeout, so the time to come back is checked separately against
    // the two seconds.
    QVERIFY2(back.elapsed() <= 2000, qPrintable(QString::number(back.elapsed())));
    QVERIFY(session.link.isOpen());
}

void PanelTest::harmonicListsFollowTheMeterAndOnlyTheUserSends() {
    Rig rig;
    QVERIFY(rig.load());
    // Order 7 and phase 2 show as "7" and "U3" in the lists.
    rig.meterAnswers(Frames::SelectHarmonic(7, 2)); // chosen with the meter's own keys
    QVERIFY(rig.tick());
    auto* order = rig.child<QComboBox>("IndexCbx");
    auto* phase = rig.child<QComboBox>("PhaseCbx");
    QCOMPARE(order->currentText(), QStringLiteral("7"));
    QCOMPARE(phase->currentText(), QStringLiteral("U3"));
    // The group box titles repeat the choice, with the order followed by "!".
    QCOMPARE(rig.child<QGroupBox>("IndexFm")->title(), QStringLiteral("7!"));
    QCOMPARE(rig.child<QGroupBox>("PhaseFm")->title(), QStringLiteral("U3"));
    // Showing the meter's own choice must not send it back, so no 'E', 2 frame is written.
    QVERIFY(rig.framesStartingWith('E', 2).isEmpty());
    // Typing is no way to choose.
    QTest::keyClicks(order, QStringLiteral("3"));
    QCOMPARE(order->currentText(), QStringLiteral("7"));
    QVERIFY(rig.framesStartingWith('E', 2).isEmpty());

    // One step down from 7 sends order 8 with phase 2 unchanged: the bytes 'E', 2, 8, 2.
    QTest::keyClick(order, Qt::Key_Down);
    QTRY_COMPARE(rig.framesStartingWith('E', 2),
                 QList<QByteArray>{bytes({0x45, 2, 8, 2, 0, 0, 0, 0})});
    QTRY_COMPARE(int(rig.sim.model().harmonicOrder()), 8);
}

void PanelTest::harmonicPagePrintsTheStampedWindowWithoutItsToolbar() {
    Rig rig;
    QVERIFY(rig.load());
    rig.sim.model().pressKeys(MeterModel::KeyMag, 0);
    QVERIFY(rig.tick());
    // The clock is fixed so that the stamp drawn into the picture has a known text.
    rig.session.now = [] { return QDateTime(QDate(2026, 12, 13), QTime(3, 18, 43)); };
    rig.panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.panel));
    QVERIFY(!rig.panel.harmonicPic()->isHidden());
    // With the timers running, the test also shows that printing does not stop polling.
    rig.session.ResumePolling(PollingHold::Stopped); // the timers run as in the program

    // What the window looks like at the moment the stamp is drawn into the picture.
    struct AtPaint : QObject {
        QToolBar* toolbar = nullptr;
        int paints = 0;
        bool toolbarShown = true;
        QString stamp;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                ++paints;
                toolbarShown = toolbar->isVisible();
                stamp = static_cast<QLabel*>(watched)->text();
            }
            return false;
        }
    } atPaint;
    atPaint.toolbar = rig.panel.toolbar();
    rig.panel.dateTimeLbl()->installEventFilter(&atPaint);

    bool pollingDuringDialog = false;
    int paintsBeforeDialog = -1;
    // Runs while the printer dialog is open. It records whether polling was on and how many stamp
    // paints had happened, then hides the harmonic page.
    rig.ui.whilePrinterDialogShown = [&] {
        pollingDuringDialog = rig.session.pollingEnabled();
        // The picture was taken at the press, before the dialog: if the meter leaves its
        // harmonic page now, the harmonic page is printed all the same.
        paintsBeforeDialog = atPaint.paints;
        rig.panel.harmonicPic()->hide();
    };
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("harmonic.pdf"));
    // The dialog is answered with a PDF path, so the printout goes to a file in the temporary dir.
    rig.ui.printerPdfAnswers.enqueue(pdf);
    rig.child<QPushButton>("Command1")->click();
    // Printing can finish after the click returns, so the test waits up to 10 s for an outcome.
    QVERIFY(QTest::qWaitFor([&] { return !rig.ui.printOutcomes.isEmpty(); }, 10000));
    QVERIFY(rig.ui.printOutcomes[0].printed());
    QCOMPARE(rig.ui.printOutcomes[0].pages, 1);
    QVERIFY(QFileInfo(pdf).size() > 0);
    QCOMPARE(rig.ui.printerDialogOrientations[0], QPageLayout::Landscape);

    // One paint before the dialog and none after it: the stamp was drawn once, at the press.
    QCOMPARE(paintsBeforeDialog, 1);
    QCOMPARE(atPaint.paints, 1);
    QVERIFY(!atPaint.toolbarShown);
    QCOMPARE(atPaint.stamp, QStringLiteral("2026/12/13 03:18:43"));
    // The picture is the whole client area; where the toolbar was, only the stamp shows.
    const QImage picture = rig.ui.printouts[0].picture;
    QCOMPARE(picture.size(), rig.panel.size() * PrintPicture::Scale);
    // The stamp sits at the top-left corner, scaled. The strip is the rest of the toolbar's
    // height, to the right of the stamp.
    const QRect stamp(QPoint(0, 0), rig.panel.dateTimeLbl()->size() * PrintPicture::Scale);
    const QRect strip(stamp.right() + 1, 0, picture.width() - stamp.width(),
                      rig.panel.toolbar()->height() * PrintPicture::Scale);
    // Samples every second pixel in each direction to keep the check cheap.
    const auto colours = [&](const QRect& r) {
        QSet<QRgb> seen;
        for (int y = r.top(); y <= r.bottom(); y += 2)
            for (int x = r.left(); x <= r.right(); x += 2)
                seen.insert(picture.pixel(x, y));
        return seen;
    };
    // One colour in the strip means only background was drawn where the toolbar stood. More than
    // two colours in the stamp means text was drawn there.
    QCOMPARE(colours(strip).size(), 1);
    QVERIFY(colours(stamp).size() > 2);

    // Afterwards: the toolbar is back, the stamp hidden under it, polling never stopped.
    QVERIFY(pollingDuringDialog);
    QVERIFY(rig.panel.toolbar()->isVisible());
    QVERIFY(rig.panel.dateTimeLbl()->isHidden());
    QVERIFY(rig.session.Timer1.isActive() && rig.session.Timer2.isActive());
    // No busy cursor is left behind after printing.
    QVERIFY(!QApplication::overrideCursor());
    rig.session.SuspendPolling(PollingHold::Stopped);
}

void PanelTest::aChoiceMadeWhileTheTickWaitsIsSentAfterIt() {
    Rig rig;
    QVERIFY(rig.load());
    QVERIFY(rig.tick());
    rig.written.clear();
    auto* phase = rig.child<QComboBox>("PhaseCbx");
    // The click lands inside the tick's answer window.
    QTimer::singleShot(60, phase, [&] {
        QVERIFY(rig.panel.tickUnderWay());
        QCOMPARE(rig.session.link.pending(), 1);
        QTest::keyClick(phase, Qt::Key_Down);
    });
    QVERIFY(rig.tick());
    QCOMPARE(rig.text("ComLbl"), QStringLiteral("COM   1"));
    QTRY_COMPARE(rig.framesStartingWith('E', 2).size(), 1);
    // The phase moves from 0 to 1 with order 1, giving 'E', 2, 1, 1. It is written after the
    // tick's own 'E', 1 request, which stays first.
    QCOMPARE(rig.framesStartingWith('E', 2).first(), bytes({0x45, 2, 1, 1, 0, 0, 0, 0}));
    QCOMPARE(rig.written.first().left(2), bytes({0x45, 1}));
    QTRY_COMPARE(int(rig.sim.model().harmonicPhase()), 1);
}

void PanelTest::anOrderOrPhaseOutsideTheListsKeepsThePanelRunning() {
    Rig rig;
    QVERIFY(rig.load());
    QVERIFY(rig.tick());
    const QString captionBefore = rig.child<QGroupBox>("PhaseFm")->title();
    // A meter reporting an order and a phase that the lists do not hold.
    rig.tappedPort->alter = [](QByteArray& answer) {
        if (answer.size() == LiveFrameBytes) {
            answer[94] = char(64);
            answer[95] = char(3);
        }
    };
    rig.sim.model().pressKeys(MeterModel::KeyEnergy, 0);
    rig.sim.model().setWiring(MeterModel::W3P3W3M);
    QVERIFY(rig.tick());
    QCOMPARE(rig.text("ComLbl"), QStringLiteral("COM   1"));
    // Values outside the lists leave both combo boxes with no current item.
    QCOMPARE(rig.child<QComboBox>("IndexCbx")->currentIndex(), -1);
    QCOMPARE(rig.child<QComboBox>("PhaseCbx")->currentIndex(), -1);
    QCOMPARE(rig.child<QGroupBox>("IndexFm")->title(), QStringLiteral("64!"));
    // The order caption shows the raw 64, while the phase caption keeps its previous text.
    QCOMPARE(rig.child<QGroupBox>("PhaseFm")->title(), captionBefore);
    // The rest of the tick still ran.
    QCOMPARE(rig.text("WireLbl"), QStringLiteral("3P3W3M"));
    QVERIFY(!rig.child<QWidget>("EnergyPic")->isHidden());
    QVERIFY(rig.text("EnergyStartTimeLbl").startsWith(QStringLiteral("StartTime : 20")));

    // A choice from the empty lists brings the meter back to an order and phase it has.
    QTest::keyClick(rig.child<QComboBox>("PhaseCbx"), Qt::Key_Down);
    // From no selection, Down picks the first phase, and the first order goes with it: 'E', 2, 1,
    // 0.
    QTRY_COMPARE(rig.framesStartingWith('E', 2),
                 QList<QByteArray>{bytes({0x45, 2, 1, 0, 0, 0, 0, 0})});
}

void PanelTest::pcIntervalPanel() {
    Rig rig;
    QVERIFY(rig.load());
    auto* panel = rig.child<QWidget>("PcIntervalSSP");
    auto* seconds = rig.child<QComboBox>("PcSecCbx");
    QVERIFY(panel->isHidden());
    // 61 entries, 0 to 60 seconds; each entry's index equals its number of seconds.
    QCOMPARE(seconds->count(), 61);
    QCOMPARE(seconds->itemText(60), QStringLiteral("60"));

    rig.session.setTimer2Interval(5000);
    // Request 1 makes the next tick open the PC interval panel, and the tick resets the request to
    // 0.
    rig.session.IntervalPanelRequest = 1;
    QVERIFY(rig.tick());
    QVERIFY(!panel->isHidden());
    // 5000 ms is shown as two digits: "05".
    QCOMPARE(seconds->currentText(), QStringLiteral("05"));
    QCOMPARE(int(rig.session.IntervalPanelRequest), 0);

    seconds->setCurrentIndex(60);
    rig.child<QPushButton>("PcSetBtn")->click();
    QVERIFY(panel->isHidden());
    // Index 60 gives 60000 ms, both in PcIntervalMs and on Timer2.
    QCOMPARE(rig.session.PcIntervalMs, 60000.f);
    QCOMPARE(rig.session.timer2Interval(), 60000);
    QVERIFY(rig.ui.messages.isEmpty());

    rig.session.ResumePolling(PollingHold::Stopped);
    // Zero seconds brings up a critical message, stores 0 and stops Timer2.
    seconds->setCurrentIndex(0);
    rig.child<QPushButton>("PcSetBtn")->click();
    QCOMPARE(rig.ui.messageTexts(), QStringList{"Error Pc Sampling Rate = 0 !!!"});
    QCOMPARE(rig.ui.messages.first().icon, UiServices::Icon::Critical);
    QCOMPARE(rig.session.PcIntervalMs, 0.f);
    QVERIFY(!rig.session.Timer2.isActive()); // recording stops
    QVERIFY(panel->isHidden());

    rig.session.IntervalPanelRequest = 1;
    QVERIFY(rig.tick());
    // Opening the panel again shows the stored zero.
    QCOMPARE(seconds->currentText(), QStringLiteral("00"));
    rig.child<QPushButton>("PcExitBtn")->click();
    QVERIFY(panel->isHidden());
}

void PanelTest::meterIntervalPanel() {
    Rig rig;
    QVERIFY(rig.load());
    // Interval index 3 on the meter appears in the list as "1 Min".
    rig.meterAnswers(Frames::SetInterval(3));
    // Request 2 opens the meter interval panel instead of the PC one.
    rig.session.IntervalPanelRequest = 2;
    QVERIFY(rig.tick());
    auto* list = rig.child<QComboBox>("IntervalTimeListCbx");
    QVERIFY(!rig.child<QWidget>("IntervalSSP")->isHidden());
    QCOMPARE(list->currentText(), QStringLiteral("1 Min"));
    QCOMPARE(int(rig.session.IntervalPanelRequest), 0);

    list->setCurrentIndex(4);
    rig.child<QPushButton>("SetBtn")->click();
    QVERIFY(rig.child<QWidget>("IntervalSSP")->isHidden());
    QTRY_COMPARE(int(rig.sim.model().intervalIndex()), 4);
    // The new setting is sent once as 'D', 2, 4.
    QCOMPARE(rig.framesStartingWith('D', 2), QList<QByteArray>{bytes({0x44, 2, 4, 0, 0, 0, 0, 0})});
}

void PanelTest::meterIntervalRequestWaitsForAnAnswer() {
    Rig rig;
    QVERIFY(rig.load());
    rig.sim.model().setFault(MeterModel::Fault::Silent);
    rig.session.IntervalPanelRequest = 2;
    QVERIFY(rig.tick());
    QCOMPARE(rig.text("ComLbl"), QStringLiteral("No  COM"));
    // With no answer, the request stays at 2 and the panel stays hidden, so the next tick tries
    // again.
    QCOMPARE(int(rig.session.IntervalPanelRequest), 2);
    QVERIFY(rig.child<QWidget>("IntervalSSP")->isHidden());

    rig.sim.model().setFault(MeterModel::Fault::None);
    QVERIFY(rig.tick());
    QCOMPARE(int(rig.session.IntervalPanelRequest), 0);
    QVERIFY(!rig.child<QWidget>("IntervalSSP")->isHidden());
    QCOMPARE(rig.text("ComLbl"), QStringLiteral("COM   1"));
}

void PanelTest::portLabelClickTogglesTheCaption() {
    Rig rig;
    auto* label = rig.child<QLabel>("ComLbl");
    // No load is needed. Each click flips the caption between a short form and a long form with a
    // suffix.
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(rig.panel.windowTitle(), QStringLiteral("Tarnwell Panel V10.03   2016-07-07.01"));
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(rig.panel.windowTitle(), QStringLiteral("Tarnwell Panel V10.03"));
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(rig.panel.windowTitle(), QStringLiteral("Tarnwell Panel V10.03   2016-07-07.01"));
}

void PanelTest::closingThePanelEndsTheProgram() {
    Rig rig;
    QVERIFY(rig.load());
    rig.session.ResumePolling(PollingHold::Stopped);
    rig.panel.show();
    QSignalSpy closed(&rig.panel, &Panel::closed);
    rig.panel.close();
    // Closing emits closed exactly once and stops Timer1, even though polling was running.
    QCOMPARE(closed.count(), 1);
    QVERIFY(!rig.session.Timer1.isActive());
}

// What a screen reader (or any accessibility client) gets for a value label is the value shown,
// never the label's object name.
void PanelTest::everyValueLabelIsReadAsTheValueItShows() {
    Rig rig;
    QVERIFY(rig.load());
    LiveReading& r = rig.session.liveReading;
    r.ThdMode = true; // the THD labels are written only while their page is chosen
    // The values are non-zero so that every label below gets a non-empty text.
    r.V1 = 2304;
    r.I1 = 51;
    r.KW1 = 11500;
    r.PF1 = -998;
    r.ThdrU1 = 325;
    r.HarmonicOrder = 3;
    r.HarmV1 = 123;
    r.EnergyP = 123456;
    r.EnergyStartText = QStringLiteral("StartTime:2026/05/24  15:30:52");
    r.EnergyStopText = QStringLiteral("StopTime:2026/05/24  16:00:00");
    // Writes the reading into the labels directly, without a tick.
    rig.panel.showLiveReading();

    // Value labels only, grouped by page; the caption labels next to them are left out.
    const QStringList values{
        // normal page
        "WireLbl", "UVLbl", "UALbl", "PFValLbl", "PPFLbl", "QPFLbl", "SPFLbl", "U1VValLbl",
        "U2VValLbl", "U3VValLbl", "U1AValLbl", "U2AValLbl", "U3AValLbl",
        // THD page
        "ThdrU1Val", "ThdrU2Val", "ThdrU3Val", "ThdrI1Val", "ThdrI2Val", "ThdrI3Val", "ThdfU1Val",
        "ThdfU2Val", "ThdfU3Val", "ThdfI1Val", "ThdfI2Val", "ThdfI3Val",
        // harmonic page
        "VoltageVal", "VoltPercentageVal", "CurrentsVal", "CurrentsPercentageVal", "IndexPVal",
        "IndexQVal", "IndexSVal", "IndexPFVal",
        // energy page
        "EnergyStartTimeLbl", "EnergyStopTimeLbl", "EnergyPVal", "EnergyQVal", "EnergySVal",
        "EnergyPFVal",
        // the port
        "ComLbl"};
    for (const QString& name : values) {
        auto* label = rig.panel.findChild<QLabel*>(name);
        QVERIFY2(label, qPrintable(name));
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
        QVERIFY2(a, qPrintable(name));
        // Empty texts are rejected first; otherwise an empty accessible name would pass the
        // comparison below.
        QVERIFY2(!label->text().isEmpty(), qPrintable(name));
        QVERIFY2(a->text(QAccessible::Name) == label->text(),
                 qPrintable(name + ": read as \"" + a->text(QAccessible::Name) + "\""));
    }
    // Spot checks with their units, beyond matching the label's own text.
    QCOMPARE(
        QAccessible::queryAccessibleInterface(rig.child<QLabel>("UVLbl"))->text(QAccessible::Name),
        QStringLiteral("230.4 V"));
    QCOMPARE(
        QAccessible::queryAccessibleInterface(rig.child<QLabel>("PPFLbl"))->text(QAccessible::Name),
        QStringLiteral("1.2 kW"));
    QCOMPARE(
        QAccessible::queryAccessibleInterface(rig.child<QLabel>("ComLbl"))->text(QAccessible::Name),
        QStringLiteral("COM   1"));
}

// Creates the application and runs each private slot; the moc include supplies the Q_OBJECT code
// for the class defined in this file.
QTEST_MAIN(PanelTest)
#include "tst_Panel.moc"
