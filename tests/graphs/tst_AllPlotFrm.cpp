/*
 * Tests the window flow that starts from a FileListFrm table window. Its "Plot" toolbar action
 * opens an AllPlotFrm wall of per-quantity graphs, and clicking one of those graphs opens a
 * single-graph "PlotFrm" window. Each test gets a fresh GraphTestRig session with the window
 * openers installed on it in init, and cleanup closes every window and waits until the session's
 * open flags are all cleared. Windows are found as visible top-level widgets by object name. The
 * tests cover text parsing, axis ranges, window replacement, empty tables and parenting.
 */
#include "AllPlotFrm.h"
#include "GraphTestRig.h"
#include "NumEdit.h"
#include "RecordTableWindow.h"
#include "SingleGraphWindow.h"
#include "WindowOpenerSetup.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

using Axis = GraphControl::Axis;
using Range = GraphRules::Range;

namespace {
// Returns the first visible top-level widget with this object name, or null. Hidden widgets are
// skipped, so a window that has been closed but not yet deleted does not count.
QWidget* openWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}
// Counting is used to check that a replaced window leaves exactly one of its kind open.
int openWindows(const char* name) {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->objectName() == QLatin1String(name) && w->isVisible();
    return n;
}

// Three records as a list file holds them: voltages with and without a unit, an overload of each
// sign on KW1, a power in kilo-units on the UT page, power factors.
RecordTable threeRecords() {
    RecordTable t;
    t.wireType = QStringLiteral("3P4W");
    const char* v1[] = {"230.1", "229.8V", "231.0"};
    const char* kw1[] = {"OL", "-OL", "12.5"};
    const char* pf1[] = {"0.853", "-0.998", ""};
    const char* tkw[] = {"12.3 k", "987.6", "x"};
    for (int r = 0; r < 3; ++r) {
        RecordTable::Row row;
        // In every page, column 0 holds the record number and column c holds r + c. Cells not
        // overwritten below therefore have known values: UT column 7 of the first record is 7.
        for (auto& page : row) {
            page[0] = QString::number(r + 1);
            for (int c = 1; c < RecordTable::ColumnCount; ++c)
                page[std::size_t(c)] = QString::number(r + c);
        }
        // U1 columns 1, 3 and 6 feed wall graphs 0, 2 and 5 (V1, KW1 and PF1), and UT column 2
        // feeds wall graph 25.
        row[RecordTable::U1][1] = QLatin1String(v1[r]);
        row[RecordTable::U1][3] = QLatin1String(kw1[r]);
        row[RecordTable::U1][6] = QLatin1String(pf1[r]);
        row[RecordTable::UT][2] = QLatin1String(tkw[r]);
        // UT column 8 is left empty, matching a list file; it has no wall graph.
        row[RecordTable::UT][8].clear();
        t.addRow(row);
    }
    return t;
}
} // namespace

class AllPlotFrmTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void plotButtonDrawsEveryColumnOverTheRecordNumber();
    void clickOpensTheColumnAfterTheTableWindowClosed();
    void plotAgainAndClickAgainReplaceTheirWindows();
    void tableWithoutRecordsOpensEmptyPlotsWithANote();
    void wallAndPlotBelongToTheMainWindow();

private:
    FileListFrm* tableWindow(const RecordTable& table);
    AllPlotFrm* pressPlot(FileListFrm* window);
    std::unique_ptr<GraphTestRig> rig;
};

void AllPlotFrmTest::init() {
    // The C locale makes decimals parse and display with a point, which the expected texts such as
    // "460.2" depend on.
    QLocale::setDefault(QLocale::c());
    rig = std::make_unique<GraphTestRig>();
    installWindowOpeners(rig->session);
}

void AllPlotFrmTest::cleanup() {
    QApplication::closeAllWindows();
    // Closing may finish through the event loop, so this waits for the flags to clear before the
    // session is destroyed.
    QTRY_VERIFY(!rig->session.flags.AllPlotFrmOpen && !rig->session.flags.PlotFrmOpen &&
                !rig->session.flags.FileListFrmOpen);
    rig.reset();
}

FileListFrm* AllPlotFrmTest::tableWindow(const RecordTable& table) {
    auto* window = new FileListFrm(rig->session);
    window->setTable(table);
    window->show();
    return window;
}

// Returns null when the Plot action is missing or disabled, so callers' QVERIFY(wall) fails
// instead of the test crashing.
AllPlotFrm* AllPlotFrmTest::pressPlot(FileListFrm* window) {
    QAction* plot = window->toolbarAction(QStringLiteral("Plot"));
    if (!plot || !plot->isEnabled())
        return nullptr;
    plot->trigger();
    return qobject_cast<AllPlotFrm*>(openWindow("AllPlotFrm"));
}

void AllPlotFrmTest::plotButtonDrawsEveryColumnOverTheRecordNumber() {
    FileListFrm* window = tableWindow(threeRecords());
    QSignalSpy captions(window, &QWidget::windowTitleChanged);
    AllPlotFrm* wall = pressPlot(window);
    QVERIFY(wall);
    QVERIFY(rig->session.flags.AllPlotFrmOpen);
    QCOMPARE(wall->windowTitle(), QStringLiteral("Plot Data/File"));
    // The table window's caption changes twice while plotting: first to "Plotting ", and it ends
    // back at "FileList".
    QCOMPARE(captions.size(), 2);
    QCOMPARE(captions[0][0].toString(), QStringLiteral("Plotting "));
    QCOMPARE(window->windowTitle(), QStringLiteral("FileList"));

    // x is the record number 1..3. "229.8V" reads as 229.8, with the unit dropped.
    QCOMPARE(GraphTestRig::points(wall->graph(0)),
             (QVector<QPointF>{{1, 230.1}, {2, 229.8}, {3, 231.0}}));
    // On the wall, OL and -OL on KW1 are drawn at +1000 and -1000.
    QCOMPARE(GraphTestRig::points(wall->graph(2)),
             (QVector<QPointF>{{1, 1000}, {2, -1000}, {3, 12.5}}));
    // An empty power factor text is drawn as 0.
    QCOMPARE(GraphTestRig::points(wall->graph(5)),
             (QVector<QPointF>{{1, 0.853}, {2, -0.998}, {3, 0}}));
    // "12.3 k" reads as 12300, and the unreadable "x" is drawn as 0.
    QCOMPARE(GraphTestRig::points(wall->graph(25)),
             (QVector<QPointF>{{1, 12300}, {2, 987.6}, {3, 0}}));
    // Wall index 30 is UT column 7; UT column 8 is not plotted.
    QCOMPARE(GraphTestRig::points(wall->graph(30)).first(), QPointF(1, 7));
    // Each wall graph's x caption is the label of the quantity at the same index, and every x
    // range spans the records, 1 to 3.
    for (int i = 0; i < WallIndex::Count; ++i) {
        QCOMPARE(wall->graph(i)->xCaption(),
                 QString::fromLatin1(Quantities::all[std::size_t(i)].label));
        QCOMPARE(wall->graph(i)->axisRange(Axis::X), (Range{1, 3}));
    }
    const Range kw1 = wall->graph(2)->axisRange(Axis::Value);
    // The KW1 value range reaches past ±1000, so the overload points stay inside the plot.
    QVERIFY(kw1.min < -1000 && kw1.max > 1000);
}

void AllPlotFrmTest::clickOpensTheColumnAfterTheTableWindowClosed() {
    FileListFrm* window = tableWindow(threeRecords());
    AllPlotFrm* wall = pressPlot(window);
    QVERIFY(wall);
    // The wall must keep working after its table window has gone.
    window->close();
    QTRY_VERIFY(!openWindow("FileListFrm"));

    GraphTestRig::click(wall->graph(0));
    auto* plot = qobject_cast<SingleGraphWindow*>(openWindow("PlotFrm"));
    QVERIFY(plot);
    QVERIFY(rig->session.flags.PlotFrmOpen);
    QCOMPARE(plot->windowTitle(), QStringLiteral("Plot"));
    QCOMPARE(plot->findChild<QLabel*>(QStringLiteral("LblUnit"))->text(), QStringLiteral("V1"));
    // The single graph has no x caption; the quantity name is shown in the LblUnit label instead.
    QCOMPARE(plot->graph()->xCaption(), QString());
    QCOMPARE(GraphTestRig::points(plot->graph()),
             (QVector<QPointF>{{1, 230.1}, {2, 229.8}, {3, 231.0}}));
    // The first value, 230.1, sets the bound to twice itself, 460.2. The later values lie inside
    // that bound and leave it unchanged, so the range is ±460.2 rather than twice the largest
    // value.
    QCOMPARE(plot->graph()->axisRange(Axis::Value), (Range{-460.2, 460.2}));
    QCOMPARE(plot->axisMax(2)->text(), QStringLiteral("460.2"));
    QCOMPARE(plot->axisMin(2)->text(), QStringLiteral("-460.2"));
    // The edit boxes show the bound with one decimal for a voltage and step by 0.1.
    QCOMPARE(plot->axisMax(2)->singleStep(), 0.1);
    QCOMPARE(plot->graph()->axisRange(Axis::X), (Range{1, 3}));

    // A power factor column: three decimals; the overload substitutes of the single graph are
    // the range reached so far, so OL on KW1 doubles it.
    GraphTestRig::click(wall->graph(5));
    QTRY_COMPARE(openWindows("PlotFrm"), 1);
    plot = qobject_cast<SingleGraphWindow*>(openWindow("PlotFrm"));
    // The power factor bound is 2 × 0.853 = 1.706.
    QCOMPARE(plot->axisMax(2)->text(), QStringLiteral("1.706"));
    QCOMPARE(plot->axisMax(2)->singleStep(), 0.001);
    GraphTestRig::click(wall->graph(2));
    QTRY_COMPARE(openWindows("PlotFrm"), 1);
    plot = qobject_cast<SingleGraphWindow*>(openWindow("PlotFrm"));
    // OL comes before any bound has been reached, so it becomes 0, and so does -OL. Then 12.5 sets
    // the range to ±25.
    QCOMPARE(GraphTestRig::points(plot->graph()), (QVector<QPointF>{{1, 0}, {2, 0}, {3, 12.5}}));
    QCOMPARE(plot->graph()->axisRange(Axis::Value), (Range{-25, 25}));
}

void AllPlotFrmTest::plotAgainAndClickAgainReplaceTheirWindows() {
    FileListFrm* window = tableWindow(threeRecords());
    QPointer<AllPlotFrm> first = pressPlot(window);
    QVERIFY(first);
    GraphTestRig::click(first->graph(0));
    QPointer<QWidget> firstPlot = openWindow("PlotFrm");
    QVERIFY(firstPlot);
    GraphTestRig::click(first->graph(1));
    // Clicking another graph replaces the single-graph window; the QPointer turns null once the
    // first window is deleted.
    QTRY_VERIFY(firstPlot.isNull());
    QCOMPARE(openWindows("PlotFrm"), 1);

    // Pressing Plot again replaces the wall itself in the same way.
    AllPlotFrm* second = pressPlot(window);
    QTRY_VERIFY(first.isNull());
    QVERIFY(second);
    QCOMPARE(openWindows("AllPlotFrm"), 1);
    QVERIFY(rig->session.flags.AllPlotFrmOpen);
}

void AllPlotFrmTest::tableWithoutRecordsOpensEmptyPlotsWithANote() {
    FileListFrm* window = tableWindow(RecordTable());
    AllPlotFrm* wall = pressPlot(window);
    QVERIFY(wall);
    // With no records, the graphs are empty and show a note, but their x range must still be
    // usable.
    QVERIFY(GraphTestRig::points(wall->graph(0)).isEmpty());
    QVERIFY(!wall->graph(0)->message().isEmpty());
    QVERIFY(GraphRules::usable(wall->graph(0)->axisRange(Axis::X)));

    GraphTestRig::click(wall->graph(3));
    auto* plot = qobject_cast<SingleGraphWindow*>(openWindow("PlotFrm"));
    QVERIFY(plot);
    QVERIFY(!plot->graph()->message().isEmpty());
    // The single graph falls back to a value range of ±1 when there is nothing to scale it by.
    QCOMPARE(plot->graph()->axisRange(Axis::Value), (Range{-1, 1}));
    QVERIFY(GraphRules::usable(plot->graph()->axisRange(Axis::X)));
}

void AllPlotFrmTest::wallAndPlotBelongToTheMainWindow() {
    auto main = std::make_unique<QWidget>();
    main->show();
    // Passing main as the parent is what makes the wall and the single graph parented to main as
    // dialogs.
    auto* window = new FileListFrm(rig->session, main.get());
    window->setTable(threeRecords());
    window->show();
    QPointer<AllPlotFrm> wall = pressPlot(window);
    QVERIFY(wall);
    QCOMPARE(wall->parentWidget(), main.get());
    QCOMPARE(wall->windowType(), Qt::Dialog); // no task-bar entry of its own
    GraphTestRig::click(wall->graph(0));
    QPointer<QWidget> plot = openWindow("PlotFrm");
    QVERIFY(plot);
    QCOMPARE(plot->parentWidget(), main.get());
    QCOMPARE(plot->windowType(), Qt::Dialog);
    // Three records: each one is marked, so that a lone record shows.
    QVERIFY(static_cast<SingleGraphWindow*>(plot.data())->graph()->pointsMarked());
    // Destroying main takes both child windows with it, so both QPointers turn null.
    main.reset();
    QVERIFY(!wall && !plot);
}

QTEST_MAIN(AllPlotFrmTest)
#include "tst_AllPlotFrm.moc"
