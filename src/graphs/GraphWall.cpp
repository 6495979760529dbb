/*
 * Builds a wall of 31 small graphs. Each one reports clicks by its index through graphClicked. The
 * graphs are laid out on a twip grid, scaled to the window's current size. fitInto() can shrink
 * the window, and every resize places the graphs again.
 */
#include "GraphWall.h"

#include "Twips.h"
#include <QResizeEvent>
#include <cmath>

GraphWall::GraphWall(const QString& name, const QString& caption, int heightTwips, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setObjectName(name);
    setWindowTitle(caption);
    setAccessibleName(caption);
    setAttribute(Qt::WA_DeleteOnClose);
    // The width is the same for every wall; only the client height comes from the subclass.
    designSize_ = QSize(Twips::px(14895), Twips::px(heightTwips));
    setFixedSize(designSize_);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    for (int i = 0; i < WallIndex::Count; ++i) {
        auto* g = new GraphControl(GraphControl::Look::Small, this);
        // The index set here is what clicked() reports, and it is forwarded unchanged through
        // graphClicked.
        g->setObjectName(QStringLiteral("CWGraph1_%1").arg(i));
        g->setIndex(i);
        const Quantity& q = Quantities::all[std::size_t(i)];
        const QString label = QString::fromLatin1(q.label);
        g->setXCaption(label);
        // The quantity's decimals decide the band drawn around a flat line.
        g->setValueAutoScale(true, q.decimals());
        g->setToolTip(QStringLiteral("Click to open %1 on its own").arg(label));
        connect(g, &GraphControl::clicked, this, &GraphWall::graphClicked);
        CWGraph1[std::size_t(i)] = g;
    }
    placeGraphs();
}

void GraphWall::placeGraphs() {
    // At the design size the grid of the window definition; smaller, the same grid scaled.
    const double sx = double(width()) / designSize_.width();
    const double sy = double(height()) / designSize_.height();
    const auto x = [sx](int tw) { return int(std::lround(Twips::px(tw) * sx)); };
    const auto y = [sy](int tw) { return int(std::lround(Twips::px(tw) * sy)); };
    for (int i = 0; i < WallIndex::Count; ++i) {
        // Graphs 0..23 fill columns 0..2 top to bottom (graph 9: column 1, row 1); graphs 24..30
        // go to column 3, rows 1..7.
        const int column = i < 24 ? i / 8 : 3;
        const int row = i < 24 ? i % 8 : i - 23;
        const int left = x(3720 * column);
        const int top = y(1560 * row);
        // Cells are 3720 × 1560 twips, but each graph is 3735 × 1575 wide and high, so neighbours
        // overlap by 15 twips. Sizes are taken as differences of rounded edges, so scaling leaves
        // no one-pixel gaps between cells.
        CWGraph1[std::size_t(i)]->setGeometry(left, top, x(3720 * column + 3735) - left,
                                              y(1560 * row + 1575) - top);
    }
}

void GraphWall::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The graphs are placed again after each size change, including the ones setFixedSize makes in
    // fitInto().
    placeGraphs();
}

void GraphWall::fitInto(QSize room, QSize frame) {
    // The available room minus the frame, never larger than the design size, so the wall only
    // shrinks. A negative result (invalid size) or an unchanged size leaves the window as it is.
    const QSize fits = (room - frame).boundedTo(designSize_);
    if (fits.isValid() && fits != size())
        setFixedSize(fits);
}
