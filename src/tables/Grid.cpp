#include "Grid.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <cmath>

namespace {
constexpr int TwipsPerPixel = 15;

void makeFixedRowHeights(QTableView& view) {
    QHeaderView* vertical = view.verticalHeader();
    vertical->setSectionResizeMode(QHeaderView::Fixed);
    vertical->setDefaultSectionSize(view.fontMetrics().height() + 4);
    vertical->setMinimumSectionSize(1);
    vertical->hide();
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view.horizontalHeader()->setHighlightSections(false);
}
} // namespace

Grid::Grid(int columns, int fixedColumns, QWidget* parent)
    : QTableView(parent), model_(columns), fixedColumns_(fixedColumns) {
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
        frozen_ = new QTableView(this);
        frozen_->setObjectName(QStringLiteral("FixedColumns"));
        frozen_->setModel(&model_);
        frozen_->setSelectionModel(selectionModel());
        frozen_->setFocusPolicy(Qt::NoFocus);
        frozen_->setEditTriggers(NoEditTriggers);
        frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollMode(ScrollPerPixel);
        frozen_->setTextElideMode(Qt::ElideNone);
        frozen_->setStyleSheet(
            QStringLiteral("QTableView { border: none; background: palette(button); }"));
        makeFixedRowHeights(*frozen_);
        frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        viewport()->stackUnder(frozen_);
        auto hideUnfrozen = [this] {
            for (int c = 0; c < model_.gridColumns(); ++c)
                frozen_->setColumnHidden(c, c >= fixedColumns_);
            updateFrozenGeometry();
        };
        connect(&model_, &QAbstractItemModel::columnsInserted, this, hideUnfrozen);
        hideUnfrozen();
        connect(horizontalHeader(), &QHeaderView::sectionResized, this,
                [this](int column, int, int size) {
                    if (column < fixedColumns_) {
                        frozen_->setColumnWidth(column, size);
                        updateFrozenGeometry();
                    }
                });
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
    // The range follows the model lazily; bring it up to date so a freshly added row can be
    // scrolled to at once.
    if (verticalScrollBar()->maximum() < value)
        updateGeometries();
    verticalScrollBar()->setValue(value);
}

void Grid::setColWidthTwips(int column, int twips) {
    setColumnWidth(column, int(std::lround(double(twips) / TwipsPerPixel)));
}

int Grid::colWidthTwips(int column) const {
    return columnWidth(column) * TwipsPerPixel;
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

int Grid::textWidthTwips(const QString& sample) const {
    return int(std::lround(fontMetrics().horizontalAdvance(sample) * double(TwipsPerPixel)));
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
        width += columnWidth(c);
    frozen_->setGeometry(frameWidth(), frameWidth(), width,
                         viewport()->height() + horizontalHeader()->height());
}
