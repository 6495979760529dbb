#pragma once

#include "GraphWall.h"
#include "RecordTable.h"

class PlotFrm;
class Session;

// The file graph wall: the 31 quantity columns of a loaded record table over the record number.
// The wall keeps its own copy of the table (sharing the texts), so a click still opens the column
// as plotted after the table window has been closed.
class AllPlotFrm : public GraphWall {
    Q_OBJECT
public:
    AllPlotFrm(Session& session, const RecordTable& table, QWidget* mainWindow = nullptr);
    ~AllPlotFrm() override;

    // "Plot" of a table window: plots `table` on a new wall (an open one is closed first). The
    // table window's caption reads "Plotting " meanwhile. The wall, and the single-graph windows
    // it opens, belong to `mainWindow`.
    static AllPlotFrm* PlotFileWall(Session& session, QWidget& tableWindow,
                                    const RecordTable& table, QWidget* mainWindow = nullptr);

    // Opens (a fresh) PlotFrm on the column of wall index `index`.
    PlotFrm* OpenFileGraph(int index);

    int recordCount() const { return table_.recordCount(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void plotColumns();

    Session& session_;
    RecordTable table_;
    bool flagCleared_ = false;
};
