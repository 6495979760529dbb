// Costs of the graph windows, each beside a floor measured in the same run on the same machine:
//   open the single-graph window on a full 432001-sample history   vs  a bare QCustomPlot of the
//     (window, copy, set data, first replot)                             same size setting and
//                                                                         replotting the same data
//   one wall sample (31 strip-chart appends and 31 replots)        vs  31 bare QCustomPlot graphs
//                                                                         doing the same
//   resident memory of the idle main window before and after the wall was opened once, and with
//     a full history
// Figures and floors are measured in turns (floor, figure, floor, figure, ...) so that a busy
// moment of the machine hits both, and the median of the turns is reported. Everything runs
// offscreen; queued replots are delivered as the event loop would deliver them.
#include "BenchSupport.h"
#include "GraphHistory.h"
#include "LiveGraphs.h"
#include "NullPort.h"
#include "Panel.h"
#include "PanelNavigator.h"
#include "RealTimeAllFrm.h"
#include "Session.h"
#include "SingleGraphWindow.h"
#include "UiServices.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <malloc.h>
#include <qcustomplot.h>
#include <vector>

namespace {

long statusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    return -1;
}

template <typename F> double timeMs(F&& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// What the event loop does between two events: deliver the queued replots.
void deliverQueued() {
    QCoreApplication::sendPostedEvents();
}

void report(const char* what, double value, const char* unit, double floor, double goal) {
    std::printf("%-52s %9.3f %s   floor %9.3f %s   ratio %5.2f   (goal <= %.1fx)\n", what, value,
                unit, floor, unit, value / floor, goal);
}

// A voltage that wanders, as a long recording shows it.
double voltageAt(qint64 s) {
    return std::round((230 + 4 * std::sin(double(s) / 5000.0) + 0.3 * std::sin(double(s) / 7.0)) *
                      10) /
           10;
}

// The bare floor of a small wall graph: the same QCustomPlot work as one strip-chart append.
struct BareStrip {
    explicit BareStrip(QWidget* parent) : plot(new QCustomPlot(parent)) {
        plot->addGraph();
        plot->resize(249, 105);
        plot->xAxis->setLabel(QStringLiteral("V1"));
    }
    void append(double value) {
        ++n;
        const double first = n > 300 ? double(n - 299) : 1.0;
        plot->graph(0)->addData(double(n), value);
        plot->graph(0)->data()->removeBefore(first);
        plot->xAxis->setRange(first, first + 299);
        plot->graph(0)->rescaleValueAxis(false, true);
        plot->replot();
    }
    QCustomPlot* plot;
    quint64 n = 0;
};

constexpr int Turns = 15;

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuietUi ui;
    Session session(std::make_unique<NullPort>(), ui);

    // The idle main window with its toolbar, as the program shows it before "Graph".
    Panel panel(session);
    auto* navigator = new PanelNavigator(session, panel);
    panel.show();
    deliverQueued();
    const long rssIdle = statusKiB("VmRSS");
    const long anonIdle = statusKiB("RssAnon");
    const long vmIdle = statusKiB("VmSize");

    navigator->action(QStringLiteral("Graph"))->trigger();
    auto* graphs = navigator->findChild<LiveGraphs*>();
    RealTimeAllFrm* wall = graphs->wall();
    wall->Timer1.stop();
    deliverQueued();
    wall->close();
    deliverQueued();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const long rssAfterWall = statusKiB("VmRSS");
    const long anonAfterWall = statusKiB("RssAnon");
    const long vmAfterWall = statusKiB("VmSize");
    // What of that the allocator keeps for reuse rather than what the program still holds.
    malloc_trim(0);
    const long anonAfterWallTrimmed = statusKiB("RssAnon");

    // One wall sample against 31 bare graphs doing the same, past the first 300 samples so
    // every append also drops the oldest point.
    navigator->action(QStringLiteral("Graph"))->trigger();
    wall = graphs->wall();
    wall->Timer1.stop();
    QWidget bareHolder;
    bareHolder.resize(993, 832);
    std::vector<BareStrip> bare;
    for (int i = 0; i < WallIndex::Count; ++i)
        bare.emplace_back(&bareHolder);
    bareHolder.show();
    wall->show();
    deliverQueued();
    qint64 s = 0;
    auto nextReading = [&] {
        ++s;
        LiveReading& r = session.liveReading;
        r.V1 = r.V2 = r.V3 = float(voltageAt(s) * 10);
        r.I1 = float(100 + s % 13);
        r.KW1 = float(20000 + 37 * (s % 101));
        r.PF1 = float(900 + s % 50);
        r.TKVAR = float(-3000 + s % 77);
    };
    for (int warm = 0; warm < 320; ++warm) {
        nextReading();
        wall->sample();
        const auto values = WallIndex::values(session.liveReading);
        for (int i = 0; i < WallIndex::Count; ++i)
            bare[std::size_t(i)].append(values[std::size_t(i)]);
        deliverQueued();
    }
    std::vector<double> sampleTurns, bareSampleTurns;
    for (int turn = 0; turn < 41; ++turn) {
        nextReading();
        const auto values = WallIndex::values(session.liveReading);
        bareSampleTurns.push_back(timeMs([&] {
            for (int i = 0; i < WallIndex::Count; ++i)
                bare[std::size_t(i)].append(values[std::size_t(i)]);
            deliverQueued(); // painted, as the wall is
        }));
        sampleTurns.push_back(timeMs([&] {
            wall->sample();
            deliverQueued();
        }));
    }

    // A full history: 432001 samples of every quantity, written straight into the ring as the
    // wall would have written them over five days.
    GraphHistory& history = graphs->history();
    const long rssBeforeFill = statusKiB("VmRSS");
    std::array<double, WallIndex::Count> values{};
    for (qint64 k = 1; k <= GraphHistory::Capacity; ++k) {
        values[0] = voltageAt(k);
        for (int q = 1; q < WallIndex::Count; ++q)
            values[std::size_t(q)] = values[0] + q;
        history.append(values);
    }
    const long rssFullHistory = statusKiB("VmRSS");

    // Opening V1 on the full history against a bare QCustomPlot of the graph's size that sets
    // and replots the same data (its keys and values made beforehand, not timed).
    QVector<double> keys(GraphHistory::Capacity), series = history.series(0);
    for (qsizetype k = 0; k < keys.size(); ++k)
        keys[k] = double(k + 1);
    // The window opens with the small graph's value range, which shows only its last 300 samples.
    const GraphRules::Range shownRange = wall->graph(0)->axisRange(GraphControl::Axis::Value);
    std::vector<double> openTurns, bareOpenTurns;
    for (int turn = 0; turn < Turns; ++turn) {
        bareOpenTurns.push_back(timeMs([&] {
            QCustomPlot plot;
            plot.addGraph();
            plot.resize(688, 352);
            plot.show();
            plot.graph(0)->setData(keys, series, true);
            plot.xAxis->setRange(1, double(keys.size()));
            plot.yAxis->setRange(shownRange.min, shownRange.max);
            plot.replot();
            deliverQueued(); // and painted, as the window is
        }));
        openTurns.push_back(timeMs([&] {
            SingleGraphWindow* w = wall->OpenLiveGraph(0);
            deliverQueued();
            if (!w || w->graph()->axisRange(GraphControl::Axis::X).max != GraphHistory::Capacity)
                std::printf("the window did not open on the full history\n");
        }));
    }
    SingleGraphWindow::closeOpen(SingleGraphWindow::Twin::Live);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (qEnvironmentVariableIsSet("BENCH_PARTS")) {
        std::vector<double> window, open, shown;
        for (int turn = 0; turn < Turns; ++turn) {
            QElapsedTimer t;
            t.start();
            auto* w = new RealTimeGraphFrm(session, &panel);
            window.push_back(double(t.nsecsElapsed()) / 1e6);
            int replots = 0;
            QObject::connect(w->graph()->findChild<QCustomPlot*>(), &QCustomPlot::afterReplot,
                             [&] { ++replots; });
            t.restart();
            SingleGraphWindow::Opening opening;
            opening.label = opening.xCaption = QStringLiteral("V1");
            opening.valueRange = shownRange;
            const auto parts = history.seriesParts(0);
            w->open(opening, parts[0], parts[1]);
            open.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            deliverQueued();
            shown.push_back(double(t.nsecsElapsed()) / 1e6);
            if (turn == 0)
                std::printf("parts: the opening replots the graph %d times (the first one empty, "
                            "when the window is shown)\n",
                            replots);
            delete w;
        }
        std::printf("parts: window %.2f ms, fill and plot %.2f ms, replot and paint %.2f ms\n",
                    median(window), median(open), median(shown));
    }

    std::printf("medians of the turns, each figure measured beside its floor (offscreen)\n\n");
    report("open RealTimeGraphFrm on 432001 samples", median(openTurns), "ms",
           median(bareOpenTurns), 1.5);
    report("one wall sample: 31 appends and replots", median(sampleTurns), "ms",
           median(bareSampleTurns), 1.5);
    const long historyKiB =
        long(sizeof(double) * GraphHistory::Quantities * GraphHistory::Capacity / 1024);
    std::printf("\nmemory of the idle main window (KiB; resident = heap + mapped library code)\n");
    std::printf("  before the wall was opened:   resident %7ld, heap %7ld, reserved %7ld\n",
                rssIdle, anonIdle, vmIdle);
    std::printf("  after it was opened once:     resident %7ld, heap %7ld, reserved %7ld\n",
                rssAfterWall, anonAfterWall, vmAfterWall);
    std::printf("  difference:                   resident %+7ld, heap %+7ld, reserved %+7ld "
                "(history %ld reserved, not yet written)\n",
                rssAfterWall - rssIdle, anonAfterWall - anonIdle, vmAfterWall - vmIdle, historyKiB);
    std::printf("  heap after malloc_trim(0):    %+7ld over the idle window\n",
                anonAfterWallTrimmed - anonIdle);
    std::printf("  filling the whole history:    resident %+7ld (history %ld)\n",
                rssFullHistory - rssBeforeFill, historyKiB);
    wall->close();
    return 0;
}
