/*
 * Binds the session's window openers to the concrete window classes: the table-graphs opener goes
 * to AllPlotFrm::PlotFileWall, and both report openers go to ReportWindow::open, the live one also
 * handing over the live samples.
 */
#include "WindowOpenerSetup.h"

#include "AllPlotFrm.h"
#include "ReportWindow.h"
#include "Session.h"

void installWindowOpeners(Session& session) {
    // Each lambda keeps a reference to the session, so the session must outlive every call made
    // through these openers.
    session.open.tableGraphs = [&session](QWidget& tableWindow, const RecordTable& table,
                                          QWidget* mainWindow) {
        AllPlotFrm::PlotFileWall(session, tableWindow, table, mainWindow);
    };
    session.open.report = [&session](QWidget* from, const RecordTable& table,
                                     const TableSource& source) {
        ReportWindow::open(session.ui, from, table, source);
    };
    session.open.reportLive = [&session](QWidget* from, const RecordTable& table,
                                         const TableSource& source, const LiveSamples& samples) {
        ReportWindow::open(session.ui, from, table, source, samples);
    };
}
