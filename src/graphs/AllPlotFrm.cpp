/*
 * The file graph wall plots each wall column of its own RecordTable copy over the record number,
 * and opens a PlotFrm on a clicked column. The session's AllPlotFrmOpen flag is set by the
 * constructor and cleared by closeEvent, or by the destructor when the wall was never closed.
 * flagCleared_ keeps a closed wall's later destruction from clearing the flag that a newer wall
 * has set.
 */
#include "AllPlotFrm.h"

#include "FileGraph.h"
#include "GraphsLog.h"
#include "Session.h"
#include "SingleGraphWindow.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>

AllPlotFrm::AllPlotFrm(Session& session, const RecordTable& table, QWidget* mainWindow)
    : GraphWall(QStringLiteral("AllPlotFrm"), QStringLiteral("Plot Data/File"), 12495, mainWindow),
      session_(session), table_(table) {
    WindowPlacement::screenTopLeft(*this);
    session_.flags.AllPlotFrmOpen = true;
    connect(this, &GraphWall::graphClicked, this, &AllPlotFrm::OpenFileGraph);
}

AllPlotFrm::~AllPlotFrm() {
    if (!flagCleared_)
        session_.flags.AllPlotFrmOpen = false;
}

void AllPlotFrm::closeEvent(QCloseEvent* event) {
    session_.flags.AllPlotFrmOpen = false;
    flagCleared_ = true;
    event->accept();
}

AllPlotFrm* AllPlotFrm::PlotFileWall(Session& session, QWidget& tableWindow,
                                     const RecordTable& table, QWidget* mainWindow) {
    const QString caption = tableWindow.windowTitle();
    tableWindow.setWindowTitle(QStringLiteral("Plotting "));
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // Closing the old wall runs its closeEvent, which clears the flag before the new wall's
    // constructor sets it again.
    if (session.flags.AllPlotFrmOpen)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("AllPlotFrm") && w->isVisible())
                w->close();
    auto* wall = new AllPlotFrm(session, table, mainWindow);
    wall->show();
    wall->plotColumns();

    QApplication::restoreOverrideCursor();
    tableWindow.setWindowTitle(caption);
    return wall;
}

void AllPlotFrm::plotColumns() {
    const int n = table_.recordCount();
    // All columns share one X range, taken from the record count.
    const GraphRules::Range x = GraphRules::pointRange(n);
    for (int i = 0; i < WallIndex::Count; ++i) {
        GraphControl* g = CWGraph1[std::size_t(i)];
        const QVector<double> values = FileGraph::wallSeries(table_, i);
        g->setAxisRange(GraphControl::Axis::X, x.min, x.max);
        // With no records, each graph shows a message.
        g->setMessage(n == 0 ? QStringLiteral("No records") : QString());
        // Records are numbered from 1 in steps of 1 along X.
        g->plot(std::span<const double>(values.constData(), std::size_t(values.size())), 1, 1);
    }
}

PlotFrm* AllPlotFrm::OpenFileGraph(int index) {
    if (index < 0 || index >= WallIndex::Count)
        return nullptr;
    // An open file single-graph window is closed before the new one opens.
    if (session_.flags.PlotFrmOpen)
        SingleGraphWindow::closeOpen(SingleGraphWindow::Twin::File);

    const FileGraph::Column column = FileGraph::openSeries(table_, index);
    qCDebug(lcGraphs) << "opening column" << column.label << "with" << column.values.size()
                      << "records";
    // Like the wall, it belongs to the main window (and outlives the wall).
    auto* window = new PlotFrm(session_, parentWidget());
    SingleGraphWindow::Opening opening;
    opening.label = column.label;
    opening.quantityIndex = index;
    // The symmetric range that openSeries widened value by value, at least -1..1.
    opening.valueRange = {column.rangeMin, column.rangeMax};
    opening.emptyText = QStringLiteral("The list holds no records.");
    window->open(opening, std::span<const double>(column.values.constData(),
                                                  std::size_t(column.values.size())));
    return window;
}
