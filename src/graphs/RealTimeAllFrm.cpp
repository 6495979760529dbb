#include "RealTimeAllFrm.h"

#include "GraphHistory.h"
#include "GraphsLog.h"
#include "Session.h"
#include "SingleGraphWindow.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QScreen>
#include <cmath>
#include <limits>

namespace {
constexpr int FirstSampleMs = 1000;
// While the PC interval is 0 (which stops PC recording) the wall takes no samples and looks
// again this often whether an interval has been set.
constexpr int PausedRecheckMs = 1000;
} // namespace

RealTimeAllFrm::RealTimeAllFrm(Session& session, GraphHistory& history, QWidget* mainWindow)
    : GraphWall(QStringLiteral("RealTimeAllFrm"), QStringLiteral("Real Time graph"), 12480,
                mainWindow),
      session_(session), history_(history), mainWindow_(mainWindow) {
    if (mainWindow) {
        // Beside the main window, but on the screen: shrunk to the screen where the screen is
        // smaller than the wall, and moved back onto it when shown.
        if (const QScreen* screen = mainWindow->screen())
            fitInto(screen->availableGeometry().size(),
                    mainWindow->frameGeometry().size() - mainWindow->size());
        WindowPlacement::besideMain(*this, mainWindow);
    }
    session_.flags.RealTimeAllFrmOpen = true;
    history_.restart();

    Timer1.setInterval(FirstSampleMs);
    connect(&Timer1, &QTimer::timeout, this, &RealTimeAllFrm::Timer1_Timer);
    connect(this, &GraphWall::graphClicked, this, &RealTimeAllFrm::OpenLiveGraph);
    Timer1.start();
}

RealTimeAllFrm::~RealTimeAllFrm() {
    if (!flagCleared_)
        session_.flags.RealTimeAllFrmOpen = false;
}

void RealTimeAllFrm::closeEvent(QCloseEvent* event) {
    Timer1.stop();
    session_.flags.RealTimeAllFrmOpen = false;
    flagCleared_ = true;
    event->accept();
}

void RealTimeAllFrm::Timer1_Timer() {
    const int intervalMs = int(std::lround(double(session_.PcIntervalMs)));
    if (intervalMs <= 0) {
        // A timer must not run with interval 0 (it would fire without pause).
        Timer1.setInterval(PausedRecheckMs);
        return;
    }
    if (Timer1.interval() != intervalMs)
        Timer1.setInterval(intervalMs);
    sample();
}

void RealTimeAllFrm::sample() {
    std::array<double, WallIndex::Count> values;
    if (meterAnswering_)
        values = WallIndex::values(session_.liveReading);
    else
        values.fill(std::numeric_limits<double>::quiet_NaN());
    for (int i = 0; i < WallIndex::Count; ++i)
        CWGraph1[std::size_t(i)]->appendStrip(values[std::size_t(i)]);
    history_.append(values);
}

RealTimeGraphFrm* RealTimeAllFrm::OpenLiveGraph(int index) {
    if (index < 0 || index >= WallIndex::Count)
        return nullptr;
    if (session_.flags.RealTimeGraphFrmOpen)
        SingleGraphWindow::closeOpen(SingleGraphWindow::Twin::Live);

    GraphControl* small = CWGraph1[std::size_t(index)];
    qCDebug(lcGraphs) << "opening" << small->xCaption() << "with" << history_.size() << "samples";

    // The single-graph window outlives the wall: it belongs to the main window.
    auto* window = new RealTimeGraphFrm(session_, mainWindow_);
    SingleGraphWindow::Opening opening;
    opening.label = small->xCaption();
    opening.xCaption = opening.label;
    opening.quantityIndex = index;
    opening.valueRange = small->axisRange(GraphControl::Axis::Value);
    opening.emptyText = QStringLiteral("No samples yet: the wall takes its first one a second "
                                       "after it opens.");
    // The held samples, oldest first, go straight from the ring into the window's graph.
    const auto parts = history_.seriesParts(index);
    window->open(opening, parts[0], parts[1]);
    return window;
}
