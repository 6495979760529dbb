/*
 * Exercises the live wall of small graphs that LiveGraphs opens over a plain main window. It
 * checks what each sample() puts on the charts and in the GraphHistory that LiveGraphs shares with
 * the wall. Each test gets a fresh GraphTestRig, whose session holds the raw live reading, the PC
 * interval and the open-window flags that cleanup expects cleared. Clicking a small graph opens a
 * single-graph window, which the helpers below find again by object name among the top-level
 * widgets. Most tests stop the wall's timer, so samples come only from explicit sample() calls.
 */
#include "GraphTestRig.h"
#include "LiveGraphs.h"
#include "NumEdit.h"
#include "RealTimeAllFrm.h"
#include "SingleGraphWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QScreen>
#include <cmath>

using Axis = GraphControl::Axis;
using Range = GraphRules::Range;

namespace {
// Returns the first visible top-level widget named "RealTimeGraphFrm", or null when none is shown;
// qobject_cast also yields null if that widget is not a SingleGraphWindow.
SingleGraphWindow* openLiveWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("RealTimeGraphFrm") && w->isVisible())
            return qobject_cast<SingleGraphWindow*>(w);
    return nullptr;
}
// Counts such windows; each bool comparison adds 0 or 1, so a test can tell a replaced window from
// a second one left open.
int openLiveWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->objectName() == QLatin1String("RealTimeGraphFrm") && w->isVisible();
    return n;
}
} // namespace

// The live wall driven sample by sample (its timer stopped), except where its timing is tested.
class RealTimeAllFrmTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sampleChartsAndKeepsTheRoundedLiveValues();
    void wallBelongsToTheMainWindowAndStaysOnTheScreen();
    void samplesWithoutAnAnswerAreGapsThatKeepTheirNumbers();
    void stripChartShowsTheLatest300Samples();
    void openingAfterTheRingTurnedShowsTheLatestSamplesInOrder();
    void clickBeforeTheFirstSampleShowsAnEmptyPlotWithANote();
    void clickOnAnotherGraphReplacesTheWindowInNormalMode();
    void reopeningStartsChartsAndHistoryAnew();
    void firstSampleAfterOneSecondThenAtThePcInterval();
    void pcIntervalZeroPausesTheWall();

private:
    RealTimeAllFrm* openWall();
    std::unique_ptr<GraphTestRig> rig;
    std::unique_ptr<QWidget> mainWindow;
    std::unique_ptr<LiveGraphs> graphs;
};

void RealTimeAllFrmTest::init() {
    // The C locale makes numbers format with a point, so expected texts do not depend on the
    // machine's settings.
    QLocale::setDefault(QLocale::c());
    rig = std::make_unique<GraphTestRig>();
    mainWindow = std::make_unique<QWidget>();
    // A small, shown main window gives the wall and its single-graph windows a parent to belong to
    // and to be placed beside.
    mainWindow->setGeometry(40, 60, 300, 200);
    mainWindow->show();
    // LiveGraphs is built on the rig's session and the main window; the wall and the history both
    // come from it.
    graphs = std::make_unique<LiveGraphs>(rig->session, mainWindow.get());
}

void RealTimeAllFrmTest::cleanup() {
    // Closes every other visible top-level window, then frees LiveGraphs and the main window;
    // after both, neither open flag may remain set.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != mainWindow.get() && w->isVisible())
            w->close();
    // graphs is released while the main window it was built with still exists.
    graphs.reset();
    mainWindow.reset(); // deletes the windows it owns
    QVERIFY(!rig->session.flags.RealTimeAllFrmOpen);
    QVERIFY(!rig->session.flags.RealTimeGraphFrmOpen);
    rig.reset();
}

// Stops Timer1 at once, so only the test's own sample() calls add samples; yields null if the
// window is never exposed, which callers catch with QVERIFY.
RealTimeAllFrm* RealTimeAllFrmTest::openWall() {
    RealTimeAllFrm* wall = graphs->openWall();
    wall->Timer1.stop();
    return QTest::qWaitForWindowExposed(wall) ? wall : nullptr;
}

void RealTimeAllFrmTest::sampleChartsAndKeepsTheRoundedLiveValues() {
    RealTimeAllFrm* wall = openWall();
    QVERIFY(wall);
    QVERIFY(rig->session.flags.RealTimeAllFrmOpen);
    QCOMPARE(wall->windowTitle(), QStringLiteral("Real Time graph"));

    LiveReading& r = rig->session.liveReading;
    // Raw readings are scaled by the wall: V1 2304 gives 230.4 and KVAR2 -8800 gives -880.0
    // (divided by 10), while PF1 853 gives 0.853 and TPF -990 gives -0.99 (divided by 1000).
    r.V1 = 2304, r.PF1 = 853, r.KVAR2 = -8800, r.TPF = -990;
    wall->sample();
    r.V1 = 2311;
    wall->sample();

    // Samples are numbered from 1 on the X axis; graph 0 carries V1, 5 PF1, 11 KVAR2 and 28 the
    // total PF.
    QCOMPARE(GraphTestRig::points(wall->graph(0)), (QVector<QPointF>{{1, 230.4}, {2, 231.1}}));
    QCOMPARE(GraphTestRig::points(wall->graph(5)).last(), QPointF(2, 0.853));
    QCOMPARE(GraphTestRig::points(wall->graph(11)).last(), QPointF(2, -880.0));
    QCOMPARE(GraphTestRig::points(wall->graph(28)).last(), QPointF(2, -0.99));
    QCOMPARE(graphs->history().series(0), (QVector<double>{230.4, 231.1}));
    // KVAR2 did not change between the two samples, so its history holds -880.0 twice.
    QCOMPARE(graphs->history().series(11), (QVector<double>{-880.0, -880.0}));
    // The value axis scales itself around what is shown.
    const Range v1 = wall->graph(0)->axisRange(Axis::Value);
    // A span under 2 around a 0.7 spread shows the autoscale stays close to the data.
    QVERIFY(v1.min < 230.4 && v1.max > 231.1 && v1.max - v1.min < 2);
}

void RealTimeAllFrmTest::wallBelongsToTheMainWindowAndStaysOnTheScreen() {
    // The main window at the right edge of the screen: the wall cannot go beside it.
    const QRect screen = mainWindow->screen()->availableGeometry();
    // Puts the main window's left edge 320 pixels inside the screen's right edge, leaving the wall
    // no room to its right.
    mainWindow->move(screen.right() - 320, screen.top() + 40);
    RealTimeAllFrm* wall = openWall();
    QVERIFY(wall);
    QCOMPARE(wall->parentWidget(), mainWindow.get());
    QCOMPARE(wall->windowType(), Qt::Dialog); // no task-bar entry of its own
    // The whole frame, title bar included, must lie in the available screen area; on failure the
    // frame geometry is printed.
    QVERIFY2(screen.contains(wall->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(wall->frameGeometry().x())
                            .arg(wall->frameGeometry().y())
                            .arg(wall->frameGeometry().width())
                            .arg(wall->frameGeometry().height())));
    // The grid holds, whatever room it got: column 3's top cell is empty, I4 starts its second
    // row, and every graph lies within the window.
    QCOMPARE(wall->graph(24)->geometry().top(), wall->graph(1)->geometry().top());
    QVERIFY(wall->graph(24)->geometry().left() > wall->graph(16)->geometry().left());
    // Graph 7 starts the left column at x 0.
    QCOMPARE(wall->graph(7)->geometry().left(), 0);
    // (The bottom row reaches one pixel past the window, as in the window definition.)
    for (int i = 0; i < WallIndex::Count; ++i)
        QVERIFY(wall->rect().adjusted(0, 0, 0, 1).contains(wall->graph(i)->geometry()));
    // Graph 30 reaches the bottom-right corner to within two pixels, so the grid uses the whole
    // window.
    QVERIFY(wall->graph(30)->geometry().bottom() >= wall->height() - 2);
    QVERIFY(wall->graph(30)->geometry().right() >= wall->width() - 2);

    // Its single-graph windows belong to the main window as well, and go with it.
    wall->sample();
    // A sample is taken first so the single window has data to show.
    QPointer<SingleGraphWindow> single = wall->OpenLiveGraph(0);
    QVERIFY(single);
    QCOMPARE(single->parentWidget(), mainWindow.get());
    QCOMPARE(single->windowType(), Qt::Dialog);
    QPointer<RealTimeAllFrm> kept(wall);
    // Destroying the main window must take the wall and the single window with it, which turns
    // both QPointers null.
    mainWindow.reset();
    QVERIFY(!kept && !single);
}

void RealTimeAllFrmTest::samplesWithoutAnAnswerAreGapsThatKeepTheirNumbers() {
    RealTimeAllFrm* wall = openWall();
    QVERIFY(wall);
    LiveReading& r = rig->session.liveReading;
    r.V1 = 2304;
    wall->sample();
    // "No  COM": the reading still holds the last values, but they are not charted as live.
    graphs->setMeterAnswering(false);
    // Two silent samples become NaN gaps, yet the X numbering keeps counting, so the next answered
    // sample lands at x 4.
    wall->sample();
    wall->sample();
    graphs->setMeterAnswering(true);
    r.V1 = 2311;
    wall->sample();

    const QVector<QPointF> shown = GraphTestRig::points(wall->graph(0));
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown[0], QPointF(1, 230.4));
    QVERIFY(std::isnan(shown[1].y()) && std::isnan(shown[2].y()));
    QCOMPARE(shown[3], QPointF(4, 231.1));
    const QVector<double> history = graphs->history().series(0);
    QCOMPARE(history.size(), 4);
    // The history records the same NaNs, so a window opened from it later shows the gap too.
    QVERIFY(std::isnan(history[1]) && std::isnan(history[2]));
    QCOMPARE(history[3], 231.1);
    // The value axis scales around the values, not the gaps; a few points are marked.
    const Range v1 = wall->graph(0)->axisRange(Axis::Value);
    QVERIFY(v1.min < 230.4 && v1.max > 231.1);
    // Four points are in view, few enough to be drawn as dots.
    QVERIFY(wall->graph(0)->pointsMarked());

    // A wall opened while the meter is silent starts with gaps.
    graphs->setMeterAnswering(false);
    // Opening again replaces the wall and empties the history, so the first sample taken while
    // silent is a gap.
    wall = openWall();
    wall->sample();
    QVERIFY(std::isnan(GraphTestRig::points(wall->graph(0)).constFirst().y()));
    // The graph's accessible description reports that there is no reading.
    QCOMPARE(wall->graph(0)->accessibleDescription(), QStringLiteral("no reading"));
}

void RealTimeAllFrmTest::stripChartShowsTheLatest300Samples() {
    RealTimeAllFrm* wall = openWall();
    QVERIFY(wall);
    // 305 samples with I1 = k, which graph 1 shows as k / 10.
    for (int k = 1; k <= 305; ++k) {
        rig->session.liveReading.I1 = float(k);
        wall->sample();
    }
    const QVector<QPointF> shown = GraphTestRig::points(wall->graph(1));
    // Only the latest 300 stay in view: samples 6 to 305, values 0.6 to 30.5, with the X axis
    // following them.
    QCOMPARE(shown.size(), 300);
    QCOMPARE(shown.first(), QPointF(6, 0.6));
    QCOMPARE(shown.last(), QPointF(305, 30.5));
    QVERIFY(!wall->graph(1)->pointsMarked()); // 300 points in view: a line alone
    QCOMPARE(wall->graph(1)->axisRange(Axis::X), (Range{6, 305}));
    const Range value = wall->graph(1)->axisRange(Axis::Value);
    QVERIFY(value.min < 0.6 && value.max > 30.5);
    QCOMPARE(graphs->history().size(), 305); // the history keeps them all
}

void RealTimeAllFrmTest::openingAfterTheRingTurnedShowsTheLatestSamplesInOrder() {
    RealTimeAllFrm* wall = openWall();
    QVERIFY(wall);
    // The ring is filled to 432001 + 7 - 3 samples directly, then the wall takes the last 3.
    constexpr qsizetype k = 7;
    GraphHistory& history = graphs->history();
    std::array<double, WallIndex::Count> values{};
    // Only slot 2, the series of graph 2, gets the running number s; the other slots stay 0.
    for (qsizetype s = 1; s <= GraphHistory::Capacity + k - 3; ++s) {
        values[2] = double(s);
        history.append(values);
    }
    // Raw KW1 values -10, -20 and -30 become -1, -2 and -3 through the wall's division by 10.
    for (float raw : {-10.f, -20.f, -30.f}) {
        rig->session.liveReading.KW1 = raw;
        wall->sample();
    }

    // Clicking graph 2 opens its single window, filled from the whole history.
    GraphTestRig::click(wall->graph(2));
    SingleGraphWindow* single = openLiveWindow();
    QVERIFY(single);
    QVERIFY(rig->session.flags.RealTimeGraphFrmOpen);
    const QVector<QPointF> shown = GraphTestRig::points(single->graph());
    // The window renumbers the held samples 1..Capacity, so the oldest one kept, value k + 1 = 8,
    // sits at x 1, and the last one appended directly, value Capacity + 4, sits at Capacity - 3.
    QCOMPARE(shown.size(), GraphHistory::Capacity);
    QCOMPARE(shown.first(), QPointF(1, double(k + 1))); // the oldest sample still held
    QCOMPARE(shown[shown.size() - 4],
             QPointF(GraphHistory::Capacity - 3, double(GraphHistory::Capacity + k - 3)));
    QCOMPARE(shown[shown.size() - 3], QPointF(GraphHistory::Capacity - 2, -1.0));
    QCOMPARE(shown.last(), QPointF(GraphHistory::Capacity, -3.0));
    QCOMPARE(single->axisMin(1)->value(), 1.0);
    // Both X edits and the X axis span the whole renumbered history.
    QCOMPARE(single->axisMax(1)->value(), double(GraphHistory::Capacity));
    QCOMPARE(single->graph()->axisRange(Axis::X), (Range{1, double(GraphHistory::Capacity)}));
    // The value range is the small graph's, as it stood.
    QCOMPARE(single->graph()->axisRange(Axis::Value), wall->graph(2)->axisRange(Axis::Value));
}

void RealTimeAllFrmTest::clickBeforeTheFirstSampleShowsAnEmptyPlotWithANote() {
    RealTimeAllFrm* wall = openWall();
    QVERIFY(wall);
    // Graph 5 (PF1) is clicked before any sample is taken.
    GraphTestRig::click(wall->graph(5));
    SingleGraphWindow* single = openLiveWindow();
    QVERIFY(single);
    QVERIFY(GraphTestRig::points(single->graph()).isEmpty());
    // Instead of points, the plot shows a non-empty message.
    QVERIFY(!single->graph()->message().isEmpty());
    const Range x = single->graph()->axisRange(Axis::X);
    // Both axes still get ranges that GraphRules accepts as usable, and the X edits mirror the X
    // range.
    QVERIFY(GraphRules::usable(x));
    QCOMPARE(single->axisMin(1)->value(), x.min);
    QCOMPARE(single->axisMax(1)->value(), x.max);
    QVERIFY(GraphRules::usable(single->graph()->axisRange(Axis::Value)));
    // The value edits use three decimals, the PF format.
    QCOMPARE(single->axisMax(2)->displayFormat(), QStringLiteral("0.000"));

    // Once there are samples, the next opening has no note.
    wall->sample();
    GraphTestRig::click(wall->graph(5));
    // Clicking again replaces the open window; QTRY_COMPARE waits until only one remains, since
    // the old one may close later.
    QTRY_COMPARE(openLiveWindows(), 1);
    QCOMPARE(openLiveWindow()->graph()->message(), QString());
    QCOMPARE(GraphTestRig::points(openLiveWindow()->graph()).size(), 1);
}

void RealTimeAllFrmTest::clickOnAnotherGraphReplacesTheWindowInNormalMode() {
    RealTimeAllFrm* wall = openWall();
    QVERIFY(wall);
    // V2 2290 and PF2 871 are raw values; graph 13 should show PF2 as 0.871.
    rig->session.liveReading.V2 = 2290;
    rig->session.liveReading.PF2 = 871;
    wall->sample();
    wall->sample();
    GraphTestRig::click(wall->graph(8));
    QPointer<SingleGraphWindow> first = openLiveWindow();
    QVERIFY(first);
    // A non-default track mode is set in the first window, so the test can show that the second
    // window starts in Normal again.
    first->trackModeList()->setCurrentIndex(1);

    GraphTestRig::click(wall->graph(13));
    QTRY_VERIFY(first.isNull()); // closed and gone, not merely hidden
    SingleGraphWindow* second = openLiveWindow();
    QVERIFY(second);
    // Exactly one single-graph window is open after the replacement.
    QCOMPARE(openLiveWindows(), 1);
    QCOMPARE(second->graph()->xCaption(), QStringLiteral("PF2"));
    QCOMPARE(second->trackModeList()->currentText(), QStringLiteral("Normal"));
    QCOMPARE(GraphTestRig::points(second->graph()).last(), QPointF(2, 0.871));

    // The single graph stays when the wall closes, and no later sample reaches it.
    wall->close();
    QVERIFY(second->isVisible());
    // The single window's flag stays set while that window is open.
    QVERIFY(rig->session.flags.RealTimeGraphFrmOpen);
}

void RealTimeAllFrmTest::reopeningStartsChartsAndHistoryAnew() {
    // Held by a QPointer because opening a second wall deletes the first.
    QPointer<RealTimeAllFrm> first = openWall();
    QVERIFY(first);
    first->sample();
    first->sample();
    RealTimeAllFrm* second = openWall();
    // The old wall is gone, the flag stays set for the new one, the shared history is emptied, and
    // the new wall's numbering restarts at 1.
    QTRY_VERIFY(first.isNull());
    QVERIFY(rig->session.flags.RealTimeAllFrmOpen);
    QCOMPARE(graphs->history().size(), 0);
    QVERIFY(GraphTestRig::points(second->graph(0)).isEmpty());
    second->sample();
    QCOMPARE(GraphTestRig::points(second->graph(0)).first().x(), 1.0);
}

void RealTimeAllFrmTest::firstSampleAfterOneSecondThenAtThePcInterval() {
    // Unlike the other tests, this one leaves Timer1 running, with a 5000 ms PC interval.
    rig->session.PcIntervalMs = 5000;
    QElapsedTimer clock;
    clock.start();
    RealTimeAllFrm* wall = graphs->openWall(); // its timer running
    QCOMPARE(graphs->history().size(), 0);
    // The first sample arrives after about one second: at least 900 ms, within a 3000 ms wait.
    QTRY_COMPARE_WITH_TIMEOUT(graphs->history().size(), 1, 3000);
    QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
    // After that first tick the timer switches to the PC interval, so another 1500 ms brings no
    // second sample.
    QCOMPARE(wall->Timer1.interval(), 5000);
    QTest::qWait(1500);
    QCOMPARE(graphs->history().size(), 1);
}

void RealTimeAllFrmTest::pcIntervalZeroPausesTheWall() {
    RealTimeAllFrm* wall = openWall();
    QVERIFY(wall);
    rig->session.PcIntervalMs = 0; // "00" was set: PC recording stops, and so does the wall
    // Calls the timer slot directly: with a zero interval it takes no sample and keeps a positive
    // timer interval instead of taking on 0.
    wall->Timer1_Timer();
    QCOMPARE(graphs->history().size(), 0);
    QVERIFY(wall->Timer1.interval() > 0);
    rig->session.PcIntervalMs = 2000;
    // Once 2000 ms is set, the next tick samples again and the timer takes that interval.
    wall->Timer1_Timer();
    QCOMPARE(graphs->history().size(), 1);
    QCOMPARE(wall->Timer1.interval(), 2000);
}

QTEST_MAIN(RealTimeAllFrmTest)
#include "tst_RealTimeAllFrm.moc"
