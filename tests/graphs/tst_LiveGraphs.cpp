#include "GraphTestRig.h"
#include "LiveGraphs.h"
#include "Panel.h"
#include "PanelNavigator.h"
#include "RealTimeAllFrm.h"
#include "SimOnPty.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolBar>
#include <cmath>

// "Graph" on the running main window, polling the simulated meter on a real pseudo-terminal.
class LiveGraphsTest : public QObject {
    Q_OBJECT
private slots:
    void graphChartsTheLiveValuesOfTheMeter();
};

void LiveGraphsTest::graphChartsTheLiveValuesOfTheMeter() {
    SimOnPty sim;
    sim.model().setNoise(0);
    PhaseLoad first;
    first.volts = 230.4;
    first.powerFactor = 0.853;
    sim.model().setLoad(0, first);
    PhaseLoad second;
    second.capacitive = true; // negative reactive power and power factor
    sim.model().setLoad(1, second);

    ScriptedUiServices ui;
    QTemporaryDir programDir;
    Session session(sim.portFor(1), ui);
    session.PortNumber = QStringLiteral(" 1");
    session.dataDir = programDir.path();
    Panel panel(session);
    auto* navigator = new PanelNavigator(session, panel);
    QVERIFY(panel.load());
    panel.show();
    auto* graphs = navigator->findChild<LiveGraphs*>();
    QVERIFY(graphs);
    QVERIFY(!graphs->history().isAllocated()); // not before the wall first opens

    QAction* button = navigator->action(QStringLiteral("Graph"));
    QVERIFY(button->isEnabled());
    QTest::mouseClick(panel.toolbar()->widgetForAction(button), Qt::LeftButton);
    QPointer<RealTimeAllFrm> wall = graphs->wall();
    QVERIFY(wall);
    QVERIFY(wall->isVisible());
    QVERIFY(session.flags.RealTimeAllFrmOpen);
    QVERIFY(graphs->history().isAllocated());
    session.PcIntervalMs = 200; // after the first sample, five a second

    QTRY_VERIFY_WITH_TIMEOUT(graphs->history().size() >= 3, 5000);
    const LiveReading& live = session.liveReading;
    for (int i = 0; i < WallIndex::Count; ++i) {
        const QVector<QPointF> shown = GraphTestRig::points(wall->graph(i));
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.last().y(), WallIndex::value(i, live));
        QCOMPARE(graphs->history().series(i).last(), WallIndex::value(i, live));
    }
    QCOMPARE(GraphTestRig::points(wall->graph(0)).last().y(), 230.4);
    QCOMPARE(GraphTestRig::points(wall->graph(5)).last().y(), 0.853);
    QVERIFY(GraphTestRig::points(wall->graph(11)).last().y() < 0); // KVAR2
    QVERIFY(GraphTestRig::points(wall->graph(13)).last().y() < 0); // PF2

    // A silent meter ("No  COM") does not stop the wall, but the last values decoded are not
    // charted as if they were live: its samples are gaps that keep their numbers.
    sim.model().setFault(MeterModel::Fault::Silent);
    const qsizetype before = graphs->history().size();
    QTRY_VERIFY_WITH_TIMEOUT(std::isnan(graphs->history().series(0).last()), 5000);
    QVERIFY(graphs->history().size() > before);
    QVERIFY(std::isnan(GraphTestRig::points(wall->graph(0)).last().y()));
    QCOMPARE(GraphTestRig::points(wall->graph(0)).last().x(), double(graphs->history().size()));
    // Back: charted again.
    sim.model().setFault(MeterModel::Fault::None);
    QTRY_COMPARE_WITH_TIMEOUT(graphs->history().series(0).last(), 230.4, 5000);

    // "Graph" again: the old wall goes, the new one starts from nothing.
    QTest::mouseClick(panel.toolbar()->widgetForAction(button), Qt::LeftButton);
    QTRY_VERIFY(wall.isNull());
    QVERIFY(graphs->wall());
    QCOMPARE(graphs->history().size(), 0);
    QVERIFY(GraphTestRig::points(graphs->wall()->graph(0)).isEmpty());

    // The meter on its THD page closes the wall at the next recording tick.
    sim.model().pressKeys(MeterModel::KeyThd, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!session.flags.RealTimeAllFrmOpen, 5000);
    QTRY_VERIFY(!graphs->wall());
}

QTEST_MAIN(LiveGraphsTest)
#include "tst_LiveGraphs.moc"
