#include "Grid.h"

#include "FlatScrollBarStyle.h"
#include "Twips.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

namespace {

void makeFixedRowHeights(QTableView& view) {
    QHeaderView* vertical = view.verticalHeader();
    vertical->setSectionResizeMode(QHeaderView::Fixed);
    vertical->setDefaultSectionSize(view.fontMetrics().height() + 4);
    vertical->setMinimumSectionSize(1);
    vertical->hide();
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view.horizontalHeader()->setHighlightSections(false);
}
// The room beside the scrolling part where the fixed columns sit: a row header that is never seen
// and never measures its rows (a header does that for its size after every added row).
class FixedColumnsRoom : public QHeaderView {
public:
    explicit FixedColumnsRoom(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}
    QSize sizeHint() const override { return {minimumWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent*) override {}
};
} // namespace

AppendedRows::AppendedRows(QAbstractItemModel& model, QObject* parent) : QObject(parent) {
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [this, &model](const QModelIndex&, int first, int last) {
                if (last == model.rowCount() - 1 && !otherChange_)
                    first_ = first_ < 0 ? first : qMin(first_, first);
                else
                    otherChange_ = true;
            });
    const auto other = [this] { otherChange_ = true; };
    connect(&model, &QAbstractItemModel::modelReset, this, other);
    connect(&model, &QAbstractItemModel::layoutChanged, this, other);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, other);
    connect(&model, &QAbstractItemModel::rowsMoved, this, other);
    connect(&model, &QAbstractItemModel::columnsInserted, this, other);
    connect(&model, &QAbstractItemModel::columnsRemoved, this, other);
}

int AppendedRows::take() {
    const int first = otherChange_ ? -1 : first_;
    first_ = -1;
    otherChange_ = false;
    return first;
}

FixedColumnsView::FixedColumnsView(QAbstractItemModel& model, QWidget* parent)
    : QTableView(parent), appended_(new AppendedRows(model, this)) {}

void FixedColumnsView::doItemsLayout() {
    const int first = appended_->take();
    if (first < 0) {
        QTableView::doItemsLayout();
        return;
    }
    updateGeometries();
    Grid::layOutAppendedRows(*this, first);
}

Grid::Grid(int columns, int fixedColumns, QWidget* parent)
    : QTableView(parent), model_(columns), fixedColumns_(fixedColumns) {
    if (fixedColumns_ > 0)
        setVerticalHeader(new FixedColumnsRoom(this));
    setModel(&model_);
    makeFixedRowHeights(*this);
    // Rows scroll by pixels held to whole rows (see wholeRows): scrolling by item makes the view
    // look up the position of the top row, which after every appended row costs a walk over all
    // rows; by pixels the offset is the scroll value itself, whatever the length of the list.
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setCornerButtonEnabled(false);

    // Flat, opaque scroll bars, one style for every grid's (see FlatScrollBarStyle).
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        bar->setStyle(FlatScrollBarStyle::shared());

    appended_ = new AppendedRows(model_, this);

    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        row_ = index.row() + 1;
        col_ = index.column();
        emit gridClicked();
    });
    // A dragged scroll bar stops on whole rows; a value set any other way is brought to one.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        QScrollBar* bar = verticalScrollBar();
        bar->setSliderPosition(wholeRows(bar->sliderPosition()));
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (wholeRows(value) != value)
            verticalScrollBar()->setValue(wholeRows(value));
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit gridScrolled(); });

    if (fixedColumns_ > 0) {
        frozen_ = new FixedColumnsView(model_, this);
        frozen_->setObjectName(QStringLiteral("FixedColumns"));
        frozen_->setModel(&model_);
        frozen_->setSelectionModel(selectionModel());
        frozen_->setFocusPolicy(Qt::NoFocus);
        frozen_->setEditTriggers(NoEditTriggers);
        frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollMode(ScrollPerPixel);
        frozen_->setTextElideMode(Qt::ElideNone);
        // A palette, not a style sheet: a styled background would keep the view from scrolling
        // by moving its pixels.
        frozen_->setFrameShape(QFrame::NoFrame);
        QPalette shaded = frozen_->palette();
        shaded.setColor(QPalette::Base, shaded.color(QPalette::Button));
        frozen_->setPalette(shaded);
        makeFixedRowHeights(*frozen_);
        frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        // The fixed columns sit beside the scrolling part, in the room of this view's row header
        // (made as wide as they are and never seen), not over it: a viewport that nothing
        // overlaps scrolls by moving its pixels and drawing only the row that came into view.
        verticalHeader()->show();
        auto splitColumns = [this] {
            for (int c = 0; c < model_.gridColumns(); ++c) {
                frozen_->setColumnHidden(c, c >= fixedColumns_);
                setColumnHidden(c, c < fixedColumns_);
            }
            updateFrozenGeometry();
        };
        connect(&model_, &QAbstractItemModel::columnsInserted, this, splitColumns);
        splitColumns();
        // The fixed column follows the scrolling part; its own range may lag behind (it lays out
        // separately), so it takes the range too, and wheel turns over it go to the scrolling part.
        connect(verticalScrollBar(), &QScrollBar::rangeChanged, frozen_->verticalScrollBar(),
                &QScrollBar::setRange);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            // The value now, not the one signalled: a value brought to whole rows in between
            // arrives here after the corrected one.
            const int value = verticalScrollBar()->value();
            QScrollBar* bar = frozen_->verticalScrollBar();
            if (bar->maximum() < value)
                bar->setRange(0, verticalScrollBar()->maximum());
            bar->setValue(value);
        });
        frozen_->viewport()->installEventFilter(this);
        connect(frozen_, &QTableView::clicked, this, [this](const QModelIndex& index) {
            row_ = index.row() + 1;
            col_ = index.column();
            emit gridClicked();
        });
        frozen_->show();
    }
}

int Grid::rowHeightPx() const {
    return qMax(1, verticalHeader()->defaultSectionSize());
}

int Grid::wholeRows(int value) const {
    // Up to the next whole row, so that a row brought into view at the bottom stays in view.
    const int h = rowHeightPx();
    return qMin((value + h - 1) / h * h, verticalScrollBar()->maximum());
}

int Grid::topRow() const {
    return verticalScrollBar()->value() / rowHeightPx() + 1;
}

void Grid::setTopRow(int row) {
    const int value = qMax(0, row - 1) * rowHeightPx();
    // The views lay out added rows lazily; do it now, so that a freshly added row can be scrolled
    // to at once and the window is drawn once for both, not once for each.
    executeDelayedItemsLayout();
    if (frozen_)
        frozen_->layOutNow();
    if (verticalScrollBar()->maximum() < value)
        updateGeometries();
    verticalScrollBar()->setValue(value);
}

void Grid::setColWidthTwips(int column, int twips) {
    const int pixels = int(std::lround(double(twips) / Twips::PerPixel));
    if (frozen_ && column < fixedColumns_) {
        frozen_->setColumnWidth(column, pixels);
        updateFrozenGeometry();
        return;
    }
    setColumnWidth(column, pixels);
}

int Grid::colWidthTwips(int column) const {
    const bool fixed = frozen_ && column < fixedColumns_;
    return (fixed ? frozen_->columnWidth(column) : columnWidth(column)) * Twips::PerPixel;
}

void Grid::setColAlignment(int column, int code) {
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    switch (code) {
    case 0:
        alignment = Qt::AlignLeft | Qt::AlignTop;
        break;
    case 1:
        alignment = Qt::AlignLeft | Qt::AlignVCenter;
        break;
    case 2:
        alignment = Qt::AlignLeft | Qt::AlignBottom;
        break;
    case 3:
        alignment = Qt::AlignHCenter | Qt::AlignTop;
        break;
    case AlignCenterCenter:
        alignment = Qt::AlignCenter;
        break;
    case 5:
        alignment = Qt::AlignHCenter | Qt::AlignBottom;
        break;
    case 6:
        alignment = Qt::AlignRight | Qt::AlignTop;
        break;
    case 7:
        alignment = Qt::AlignRight | Qt::AlignVCenter;
        break;
    case 8:
        alignment = Qt::AlignRight | Qt::AlignBottom;
        break;
    default:
        break;
    }
    model_.setColumnAlignment(column, alignment);
}

void Grid::setScrollBars(ScrollBars bars) {
    scrollBars_ = bars;
    setVerticalScrollBarPolicy(bars == ScrollBars::Vertical ? Qt::ScrollBarAsNeeded
                                                            : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(bars == ScrollBars::Vertical ? Qt::ScrollBarAsNeeded
                                                              : Qt::ScrollBarAlwaysOff);
}

int Grid::widthForAllColumns() const {
    int width = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (int c = 0; c < model_.gridColumns(); ++c)
        width += (frozen_ && c < fixedColumns_) ? frozen_->columnWidth(c) : columnWidth(c);
    return width;
}

int Grid::textWidthTwips(const QString& sample) const {
    return int(std::lround(fontMetrics().horizontalAdvance(sample) * double(Twips::PerPixel)));
}

bool Grid::eventFilter(QObject* watched, QEvent* event) {
    if (frozen_ && watched == frozen_->viewport() && event->type() == QEvent::Wheel) {
        QCoreApplication::sendEvent(viewport(), event);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void Grid::updateGeometries() {
    QTableView::updateGeometries();
    // Whole rows: the end of the range is rounded up to a row, so the last row shows whole at the
    // bottom, and every step (arrow, wheel, page) is a number of rows.
    QScrollBar* bar = verticalScrollBar();
    const int h = rowHeightPx();
    const int max = bar->maximum() > 0 ? (bar->maximum() + h - 1) / h * h : 0;
    if (bar->maximum() != max)
        bar->setMaximum(max);
    bar->setSingleStep(h);
    bar->setPageStep(qMax(h, viewport()->height() / h * h));
    if (frozen_) {
        frozen_->verticalScrollBar()->setRange(0, verticalScrollBar()->maximum());
        frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    }
}

void Grid::doItemsLayout() {
    const int first = appended_ ? appended_->take() : -1;
    if (first < 0) {
        QTableView::doItemsLayout();
        return;
    }
    updateGeometries();
    layOutAppendedRows(*this, first);
}

void Grid::layOutAppendedRows(QTableView& view, int first) {
    // Rows were only appended: what is drawn above them stays as it is. The item view would
    // redraw its whole viewport for each one.
    QWidget* port = view.viewport();
    const int top = qMax(0, view.rowViewportPosition(first));
    if (top < port->height())
        port->update(0, top, port->width(), port->height() - top);
    if (!view.verticalHeader()->updatesEnabled())
        view.verticalHeader()->setUpdatesEnabled(true);
}

void Grid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

void Grid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // Clicking a cell under the fixed column must not scroll it out from under the overlay.
    if (index.column() >= fixedColumns_)
        QTableView::scrollTo(index, hint);
}

void Grid::updateFrozenGeometry() {
    if (!frozen_)
        return;
    int width = 0;
    for (int c = 0; c < fixedColumns_ && c < model_.gridColumns(); ++c)
        width += frozen_->columnWidth(c);
    if (verticalHeader()->width() != width || verticalHeader()->minimumWidth() != width)
        verticalHeader()->setFixedWidth(width);
    frozen_->setGeometry(frameWidth(), frameWidth(), width,
                         viewport()->height() + horizontalHeader()->height());
}
