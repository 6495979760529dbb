#include "CliRun.h"
#include "FleetModel.h"
#include "FleetWindow.h"
#include "MosquittoBroker.h"
#include "PythonCsv.h"
#include "SimOnPty.h"
#include "TkwGraphWindow.h"

#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <qcustomplot.h>

// The Fleet window against two publishers on a real broker.
class FleetWindowTest : public QObject {
    Q_OBJECT
private slots:
    void twoMetersShowTheValuesOfTheirCsvsAndTkwOpensTheGraph();
    void brokerLineTellsWhyNothingComes();
};

namespace {
PublishSettings brokerAt(int port, const QString& prefix) {
    PublishSettings::Texts texts;
    texts.url = QStringLiteral("mqtt://127.0.0.1:%1/%2").arg(port).arg(prefix);
    PublishSettings s;
    PublishSettings::parseBroker(texts, s);
    return s;
}

// The CSV row of `time`, or an empty list.
QStringList csvRowAt(const QString& path, const QString& time) {
    const auto rows = readWithPythonCsv(path);
    if (rows)
        for (const QStringList& row : *rows)
            if (row.value(0) == time)
                return row;
    return {};
}
} // namespace

void FleetWindowTest::twoMetersShowTheValuesOfTheirCsvsAndTkwOpensTheGraph() {
    MosquittoBroker broker;
    QVERIFY(broker.start());
    SimOnPty simA, simB;
    simB.model().setLoads({PhaseLoad{240, 3, 0.5}, PhaseLoad{238, 4, 0.6}, PhaseLoad{236, 5, 0.7}});
    QTemporaryDir dir;
    const QString csvA = dir.filePath("a.csv"), csvB = dir.filePath("b.csv");
    FleetWindow window(brokerAt(broker.port(), "site"));
    window.show();
    QVERIFY(
        QTest::qWaitFor([&] { return window.brokerLine().text().startsWith("Listening"); }, 5000));
    CliRun a(simA, {"--port", "COM 1", "live", "-o", csvA, "--mqtt", broker.url("site"),
                    "--meter-id", "north"});
    CliRun b(simB, {"--port", "COM 1", "live", "-o", csvB, "--mqtt", broker.url("site"),
                    "--meter-id", "south"});
    FleetModel& model = window.model();
    const auto readings = [&](const QString& meter) {
        const int row = model.rowOf(meter);
        return row < 0 ? 0 : int(model.table().meters().at(row).tkw.size());
    };
    QVERIFY(
        QTest::qWaitFor([&] { return readings("north") >= 3 && readings("south") >= 3; }, 15000));
    QCOMPARE(model.rowCount(), 2);

    const QLocale locale;
    for (const auto& [meter, csv] :
         {std::pair{QStringLiteral("north"), csvA}, std::pair{QStringLiteral("south"), csvB}}) {
        const int row = model.rowOf(meter);
        const auto cell = [&](int column, int role = Qt::DisplayRole) {
            return model.data(model.index(row, column), role).toString();
        };
        QCOMPARE(cell(FleetModel::Meter), meter);
        QCOMPARE(cell(FleetModel::Status), QStringLiteral("online"));
        const QStringList csvRow = csvRowAt(csv, cell(FleetModel::Time));
        QVERIFY2(!csvRow.isEmpty(), qPrintable(cell(FleetModel::Time)));
        // The CSV's columns: time, wiring, then the quantities in wall order.
        const QList<std::pair<int, int>> columns{
            {FleetModel::V1, 2 + 0},   {FleetModel::V2, 2 + 8}, {FleetModel::V3, 2 + 16},
            {FleetModel::I1, 2 + 1},   {FleetModel::I2, 2 + 9}, {FleetModel::I3, 2 + 17},
            {FleetModel::Tkw, 2 + 25}, {FleetModel::Pf, 2 + 28}};
        for (const auto& [column, csvColumn] : columns) {
            bool ok = false;
            const double shown = locale.toDouble(cell(column), &ok);
            QVERIFY2(ok, qPrintable(cell(column)));
            QCOMPARE(shown, csvRow.at(csvColumn).toDouble());
        }
        // What a screen reader says of a value and of the trend.
        QCOMPARE(cell(FleetModel::V1, Qt::AccessibleTextRole), "V1 " + cell(FleetModel::V1) + " V");
        QVERIFY2(cell(FleetModel::Trend, Qt::AccessibleTextRole).startsWith("TKW trend over"),
                 qPrintable(cell(FleetModel::Trend, Qt::AccessibleTextRole)));
    }
    QVERIFY(model.data(model.index(model.rowOf("north"), FleetModel::V1)) !=
            model.data(model.index(model.rowOf("south"), FleetModel::V1)));

    // A click on south's TKW opens its graph, which grows with its readings.
    QTableView& view = window.table();
    const QModelIndex tkw = model.index(model.rowOf("south"), FleetModel::Tkw);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(tkw).center());
    TkwGraphWindow* graph = window.graphOf("south");
    QVERIFY(graph);
    QVERIFY(graph->isVisible());
    QCOMPARE(graph->windowTitle(), QStringLiteral("TKW of south"));
    const int before = graph->plot().graph(0)->dataCount();
    QCOMPARE(before, readings("south"));
    QVERIFY(QTest::qWaitFor([&] { return graph->plot().graph(0)->dataCount() > before; }, 5000));
    QCOMPARE(graph->plot().graph(0)->dataCount(), readings("south"));
    QVERIFY(!window.graphOf("north"));

    // A publisher killed: offline by its will.
    b.process.kill();
    QVERIFY(QTest::qWaitFor(
        [&] {
            return model.data(model.index(model.rowOf("south"), FleetModel::Status)).toString() ==
                   "offline";
        },
        5000));
    a.process.terminate();
    QVERIFY(a.finish());
}

void FleetWindowTest::brokerLineTellsWhyNothingComes() {
    const int port = MosquittoBroker::freePort();
    FleetWindow window(brokerAt(port, "site"));
    window.show();
    QVERIFY(QTest::qWaitFor(
        [&] { return window.brokerLine().text().contains("connection refused"); }, 5000));
    QCOMPARE(window.brokerLine().text(),
             QStringLiteral("Cannot listen to the broker at mqtt://127.0.0.1:%1 (connection "
                            "refused: is a broker listening on port %1?)")
                 .arg(port));
    QCOMPARE(window.brokerLine().accessibleName(), window.brokerLine().text());
    QCOMPARE(window.model().rowCount(), 0);
}

QTEST_MAIN(FleetWindowTest)
#include "tst_FleetWindow.moc"
