#pragma once

#include "GraphControl.h"
#include "WallIndex.h"

#include <QWidget>
#include <array>

// A window of 31 small graphs, one per wall index, in four columns of eight: phase 1, 2 and 3 top
// to bottom in columns 0..2, I4 and the totals in rows 1..7 of column 3 (its top cell stays
// empty). Each graph carries its quantity's label as its X-axis caption and scales its value
// axis to the values it shows. The live wall and the file wall are this window. It belongs to the
// main window: no task-bar entry of its own, and it goes when the main window goes.
class GraphWall : public QWidget {
    Q_OBJECT
public:
    GraphControl* graph(int index) const { return CWGraph1.at(std::size_t(index)); }

    // Shrinks the wall where it is larger than `room` with its `frame` (title bar and borders)
    // added; the graphs shrink with it and keep their places in the grid.
    void fitInto(QSize room, QSize frame);

signals:
    void graphClicked(int index);

protected:
    // `heightTwips` is the client height (the two walls differ by a pixel).
    GraphWall(const QString& name, const QString& caption, int heightTwips, QWidget* parent);
    void resizeEvent(QResizeEvent* event) override;

    std::array<GraphControl*, WallIndex::Count> CWGraph1{};

private:
    void placeGraphs();
    QSize designSize_;
};
