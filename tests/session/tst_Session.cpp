/*
 * Checks how Session suspends and resumes polling through PollingHold reasons. Polling runs only
 * while no reason holds, and pollingChanged fires only when that state flips. Each row is a
 * sequence of holds and releases applied after Stopped has been let go of, which is how a started
 * session is. The test then compares pollingEnabled, both timers and the signal's arguments in
 * order. A new session begins held by Stopped, so nothing polls until ResumePolling(Stopped).
 */
#include "NullPort.h"
#include "ScriptedUiServices.h"
#include "Session.h"

#include <QSignalSpy>
#include <QTest>

// Polling runs only while no reason holds it: one job letting go never restarts it under another.
class SessionTest : public QObject {
    Q_OBJECT
private slots:
    void pollingRunsOnlyWhenNoReasonHolds_data();
    void pollingRunsOnlyWhenNoReasonHolds();
    void aNewSessionDoesNotPollUntilStarted();
};

namespace {
// A step: '+' holds the reason, '-' lets go of it.
struct Step {
    char op;
    PollingHold reason;
};
} // namespace

// Lets a list of steps be a QTest column; QList<bool> needs no declaration.
Q_DECLARE_METATYPE(QList<Step>)

void SessionTest::pollingRunsOnlyWhenNoReasonHolds_data() {
    using H = PollingHold;
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QList<bool>>("changes"); // pollingChanged, in order

    // No steps: polling stays on and the spy sees nothing, since Stopped was released before the
    // spy existed.
    QTest::newRow("started") << QList<Step>{} << true << QList<bool>{};
    QTest::newRow("clock window open")
        << QList<Step>{{'+', H::ClockWindow}} << false << QList<bool>{false};
    QTest::newRow("clock window closed")
        << QList<Step>{{'+', H::ClockWindow}, {'-', H::ClockWindow}} << true
        << QList<bool>{false, true};
    // Releasing Download while ClockWindow still holds emits nothing, because the state stays off.
    QTest::newRow("a download ends under the clock window")
        << QList<Step>{{'+', H::Download}, {'+', H::ClockWindow}, {'-', H::Download}} << false
        << QList<bool>{false};
    QTest::newRow("then the clock window closes") << QList<Step>{{'+', H::Download},
                                                                 {'+', H::ClockWindow},
                                                                 {'-', H::Download},
                                                                 {'-', H::ClockWindow}}
                                                  << true << QList<bool>{false, true};
    // Holding a reason twice does not stack: one release frees it, so holds behave as a set, not a
    // counter.
    QTest::newRow("a reason held twice is let go of once")
        << QList<Step>{{'+', H::Listing}, {'+', H::Listing}, {'-', H::Listing}} << true
        << QList<bool>{false, true};
    // Releasing PrintSnapshot, which nothing held, leaves Sweep in force and emits nothing.
    QTest::newRow("letting go of a reason not held changes nothing")
        << QList<Step>{{'+', H::Sweep}, {'-', H::PrintSnapshot}} << false << QList<bool>{false};
    // Stopped can be held again while another reason holds; letting go of Sweep then keeps polling
    // off.
    QTest::newRow("the main window closes during a sweep")
        << QList<Step>{{'+', H::Sweep}, {'+', H::Stopped}, {'-', H::Sweep}} << false
        << QList<bool>{false};
}

void SessionTest::pollingRunsOnlyWhenNoReasonHolds() {
    QFETCH(QList<Step>, steps);
    QFETCH(bool, enabled);
    QFETCH(QList<bool>, changes);
    ScriptedUiServices ui;
    Session session(std::make_unique<NullPort>(), ui);
    // Releases Stopped first, as starting the program would, so every row begins polling.
    session.ResumePolling(PollingHold::Stopped);
    // The spy is made after that release, so the true it caused is not among the changes.
    QSignalSpy changed(&session, &Session::pollingChanged);
    for (const Step& s : steps) {
        if (s.op == '+')
            session.SuspendPolling(s.reason);
        else
            session.ResumePolling(s.reason);
    }
    QCOMPARE(session.pollingEnabled(), enabled);
    QCOMPARE(session.Timer1.isActive(), enabled);
    QCOMPARE(session.Timer2.isActive(), enabled);
    QList<bool> seen;
    for (const QList<QVariant>& args : changed)
        seen << args.at(0).toBool();
    QCOMPARE(seen, changes);
}

void SessionTest::aNewSessionDoesNotPollUntilStarted() {
    ScriptedUiServices ui;
    Session session(std::make_unique<NullPort>(), ui);
    QVERIFY(!session.pollingEnabled());
    QVERIFY(session.pollingHeldBy(PollingHold::Stopped));
    QVERIFY(!session.Timer1.isActive());
    session.ResumePolling(PollingHold::Stopped);
    QVERIFY(session.Timer1.isActive());
    // A recording interval of 0 keeps the recording tick off while polling runs.
    session.setTimer2Interval(0);
    QVERIFY(session.Timer1.isActive());
    QVERIFY(!session.Timer2.isActive());
}

QTEST_MAIN(SessionTest)
#include "tst_Session.moc"
