#include "GraphWall.h"

namespace {
constexpr int twips(int value) {
    return value / 15;
}
} // namespace

GraphWall::GraphWall(const QString& name, const QString& caption, int heightTwips, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setObjectName(name);
    setWindowTitle(caption);
    setAccessibleName(caption);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twips(14895), twips(heightTwips));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    for (int i = 0; i < WallIndex::Count; ++i) {
        const int column = i < 24 ? i / 8 : 3;
        const int row = i < 24 ? i % 8 : i - 23;
        auto* g = new GraphControl(GraphControl::Look::Small, this);
        g->setObjectName(QStringLiteral("CWGraph1_%1").arg(i));
        g->setIndex(i);
        g->setXCaption(WallIndex::label(i));
        g->setValueAutoScale(true, WallIndex::decimals(i));
        g->setGeometry(twips(3720 * column), twips(1560 * row), twips(3735), twips(1575));
        g->setToolTip(QStringLiteral("Click to open %1 on its own").arg(WallIndex::label(i)));
        connect(g, &GraphControl::clicked, this, &GraphWall::graphClicked);
        CWGraph1[std::size_t(i)] = g;
    }
}
