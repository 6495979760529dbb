/*
 * Drives the clock-setting window against a rig's session, its serial port record and a simulated
 * meter, checking what the window writes, what its two labels show and how it holds and releases
 * polling. init builds a fresh rig, pins the session's clock to pcNow and opens the window.
 * cleanup deletes the window before the rig, because the window was built on the rig's session.
 * Meter reads are counted by how often the clock-read frame appears in the port's written record,
 * so checks take a reference count and wait for it to grow.
 */
#include "ControlRig.h"
#include "RTCSetup.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

class RTCSetupTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadSuspendsPollingAndCentresOverTheMainWindow();
    void setSendsTheLocalTimeAsBcdAndTheMeterTakesIt();
    void meterLabelSwitchesBetweenCaptionAndMeterClock();
    void pcLabelSwitchesBetweenCaptionAndPcClock();
    void wrongAnswerLengthLeavesTheShownMeterClock_data();
    void wrongAnswerLengthLeavesTheShownMeterClock();
    void setWithASilentMeterNeverShowsBcdCodesAsTime();
    void everyWayOfClosingResumesPolling_data();
    void everyWayOfClosingResumesPolling();

private:
    QLabel* label(const char* name) const {
        return window->findChild<QLabel*>(QLatin1String(name));
    }
    QPushButton* button(const char* name) const {
        return window->findChild<QPushButton*>(QLatin1String(name));
    }
    // Counts each written copy of the clock-read frame, so the difference between two calls is the
    // number of reads sent in between.
    int clockReads() const { return rig->port->written.count(hexFrame("4301000000000000")); }

    // A fixed PC time, so the frame written by the set and the PC label can be compared exactly.
    const QDateTime pcNow{QDate(2016, 5, 24), QTime(15, 30, 52)};
    std::unique_ptr<ControlRig> rig;
    QPointer<RTCSetup> window;
};

void RTCSetupTest::init() {
    rig = std::make_unique<ControlRig>();
    QVERIFY(rig->opened);
    rig->session->now = [this] { return pcNow; };
    // Polling is resumed before the window is created, so timers found stopped afterwards were
    // stopped by the window.
    rig->session->ResumePolling(PollingHold::Stopped);
    window = new RTCSetup(*rig->session, &rig->mainWindow);
    window->show();
}

void RTCSetupTest::cleanup() {
    delete window;
    rig.reset();
}

void RTCSetupTest::loadSuspendsPollingAndCentresOverTheMainWindow() {
    const Session& session = *rig->session;
    QVERIFY(session.flags.RTCSetupOpen);
    QVERIFY(!session.Timer1.isActive());
    QVERIFY(!session.Timer2.isActive());
    // Expected sizes and offsets are integer quotients by 15: 3255 / 15 = 217, 2430 / 15 = 162 and
    // 1000 / 15 = 66, so the window is centred across the main frame and sits 66 px below its top.
    QCOMPARE(window->size(), QSize(3255 / 15, 2430 / 15));
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window->isModal());
    const QRect main = rig->mainWindow.frameGeometry();
    QCOMPARE(window->pos(),
             QPoint(main.x() + (main.width() - window->width()) / 2, main.y() + 1000 / 15));
    QCOMPARE(label("LblPCTime")->text(), QStringLiteral("PC System Time"));
    QCOMPARE(label("LblMeterTime")->text(), QStringLiteral("Meter Time"));
}

void RTCSetupTest::setSendsTheLocalTimeAsBcdAndTheMeterTakesIt() {
    rig->port->written.clear();
    QTest::mouseClick(button("CmdSetTime"), Qt::LeftButton);
    // The frame's last six bytes are pcNow's fields as BCD digits, 16 05 24 15 30 52.
    QTRY_VERIFY(rig->port->written.contains(hexFrame("4302160524153052")));
    QVERIFY(window->isVisible()); // sent while the window is open
    // Two seconds of slack allow for the simulated clock running on between the set and the check;
    // on failure the message shows the meter's time.
    QTRY_VERIFY2(qAbs(rig->sim.model().clock().secsTo(pcNow)) <= 2,
                 qPrintable(rig->sim.model().clock().toString()));
    // Polling stays off: the window still holds the line.
    QVERIFY(!rig->session->Timer1.isActive());
}

void RTCSetupTest::meterLabelSwitchesBetweenCaptionAndMeterClock() {
    rig->sim.model().setClock(QDateTime(QDate(2016, 5, 24), QTime(15, 30, 40)));
    QLabel* meter = label("LblMeterTime");
    QTest::mouseClick(meter, Qt::LeftButton);
    // Only the prefix up to the tens of seconds is fixed, since the clock keeps running after
    // being set to 15:30:40; the full yy/MM/dd hh:mm:ss text is 17 characters.
    QTRY_VERIFY_WITH_TIMEOUT(meter->text().startsWith(QStringLiteral("16/05/24 15:30:4")), 1000);
    QCOMPARE(meter->text().size(), 17);
    QTest::mouseClick(meter, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(meter->text(), QStringLiteral("Meter Time"), 1000);
    // The meter is read only while its clock is on show.
    const int reads = clockReads();
    // No new clock-read frame during 800 ms shows that reads stop once the caption is back.
    QTest::qWait(800);
    QCOMPARE(clockReads(), reads);
}

void RTCSetupTest::pcLabelSwitchesBetweenCaptionAndPcClock() {
    QLabel* pc = label("LblPCTime");
    QTest::mouseClick(pc, Qt::LeftButton);
    // The PC label uses a four-digit year, and the fixed pcNow makes the whole text exact.
    QTRY_COMPARE_WITH_TIMEOUT(pc->text(), QStringLiteral("2016/05/24 15:30:52"), 1000);
    QTest::mouseClick(pc, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(pc->text(), QStringLiteral("PC System Time"), 1000);
}

// Each row gives the meter a fault, named by the length of what it then answers.
void RTCSetupTest::wrongAnswerLengthLeavesTheShownMeterClock_data() {
    QTest::addColumn<MeterModel::Fault>("fault");
    QTest::newRow("six bytes") << MeterModel::Fault::Short;
    QTest::newRow("twelve bytes") << MeterModel::Fault::Noisy;
    QTest::newRow("no answer") << MeterModel::Fault::Silent;
}

void RTCSetupTest::wrongAnswerLengthLeavesTheShownMeterClock() {
    QFETCH(MeterModel::Fault, fault);
    rig->sim.model().setClock(QDateTime(QDate(2021, 11, 3), QTime(9, 8, 7)));
    QLabel* meter = label("LblMeterTime");
    QTest::mouseClick(meter, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(meter->text().startsWith(QStringLiteral("21/11/03 09:08:")), 1000);

    rig->sim.model().setFault(fault);
    // The clock moves to 2030 only after the fault is set, so any answer that got through would
    // change the label away from 21/11/03.
    rig->sim.model().setClock(QDateTime(QDate(2030, 1, 1), QTime(1, 1, 1)));
    QTest::qWait(300); // let a read already under way finish before taking the reference
    const QString shown = meter->text();
    const int reads = clockReads();
    // Three more reads, each meeting the fault, must go out before the label and the stored year
    // are checked unchanged.
    QTRY_VERIFY_WITH_TIMEOUT(clockReads() >= reads + 3, 2000);
    QCOMPARE(meter->text(), shown);
    QCOMPARE(rig->session->meterClock.ClockYear, std::int16_t(21));
}

void RTCSetupTest::setWithASilentMeterNeverShowsBcdCodesAsTime() {
    // Nothing was ever read; the set must not leave its BCD codes (0x16 0x05 0x24 ...) where the
    // display would show them as 22/05/36 21:48:82.
    rig->sim.model().setFault(MeterModel::Fault::Silent);
    QLabel* meter = label("LblMeterTime");
    QTest::mouseClick(meter, Qt::LeftButton);
    // With no answer ever taken, the label shows an all-zero time.
    QTRY_COMPARE_WITH_TIMEOUT(meter->text(), QStringLiteral("00/00/00 00:00:00"), 1000);
    QTest::mouseClick(button("CmdSetTime"), Qt::LeftButton);
    QTRY_VERIFY(rig->port->written.contains(hexFrame("4302160524153052")));
    const int reads = clockReads();
    QTRY_VERIFY_WITH_TIMEOUT(clockReads() >= reads + 2, 2000);
    QCOMPARE(meter->text(), QStringLiteral("00/00/00 00:00:00"));
}

// Three ways the window can go: its Exit button, the Escape key, or being hidden while still open.
void RTCSetupTest::everyWayOfClosingResumesPolling_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Exit") << "exit";
    QTest::newRow("Escape key") << "escape";
    QTest::newRow("hidden while open") << "hidden";
}

void RTCSetupTest::everyWayOfClosingResumesPolling() {
    QFETCH(QString, how);
    Session& session = *rig->session;
    // The window holds polling for as long as it is open, and only its own reason.
    QVERIFY(session.flags.RTCSetupOpen);
    QVERIFY(session.pollingHeldBy(PollingHold::ClockWindow));
    QVERIFY(!session.Timer1.isActive());
    QVERIFY(!session.Timer2.isActive());

    if (how == QLatin1String("exit"))
        QTest::mouseClick(button("CmdExit"), Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(window, Qt::Key_Escape);
    else
        window->hide(); // its own tick finds it hidden and closes it

    // The flag is polled rather than checked at once, since closing may finish on a later event.
    QTRY_VERIFY_WITH_TIMEOUT(!session.flags.RTCSetupOpen, 1000);
    QVERIFY(!session.pollingHeldBy(PollingHold::ClockWindow));
    QVERIFY(session.Timer1.isActive());
    QVERIFY(session.Timer2.isActive());
    // The QPointer turns null once the widget is destroyed, which may be deferred to a later pass
    // of the event loop.
    QTRY_VERIFY(window.isNull()); // unloaded: the window is gone
}

QTEST_MAIN(RTCSetupTest)
#include "tst_RTCSetup.moc"
