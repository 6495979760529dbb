#pragma once

#include "GridModel.h"

#include <QTableView>

// Tells a view whether, since its last layout, rows were only appended at the end of its model
// (a recording adds one a second), and from which row.
class AppendedRows : public QObject {
    Q_OBJECT
public:
    AppendedRows(QAbstractItemModel& model, QObject* parent);
    // The first appended row, or -1 when nothing was appended or anything else changed; starts
    // afresh.
    int take();

private:
    int first_ = -1;
    bool otherChange_ = false;
};

// The fixed first columns of a grid, a view of the same model.
class FixedColumnsView : public QTableView {
    Q_OBJECT
public:
    FixedColumnsView(QAbstractItemModel& model, QWidget* parent);
    // Any layout the view has put off, now.
    void layOutNow() { executeDelayedItemsLayout(); }

protected:
    void doItemsLayout() override;

private:
    AppendedRows* appended_;
};

// A table of text cells with a fixed header row (shown as the horizontal header, so it stays in
// place while rows scroll) and optionally a fixed first column. It offers the grid operations the
// windows rely on: row and column counts, a current cell whose text is read and written, appending
// a row from tab-separated text, the first visible row, column widths in twips, alignment, scroll
// bars, and click and scroll notifications. Rows have a fixed height so that a list of 10000 rows
// never lays itself out row by row.
class Grid : public QTableView {
    Q_OBJECT
public:
    enum class ScrollBars { None, Vertical };
    // Alignment code 4: centred both ways.
    static constexpr int AlignCenterCenter = 4;

    explicit Grid(int columns = 1, int fixedColumns = 0, QWidget* parent = nullptr);

    GridModel& cells() { return model_; }
    const GridModel& cells() const { return model_; }

    int rows() const { return model_.gridRows(); }
    void setRows(int rows) { model_.setGridRows(rows); }
    int cols() const { return model_.gridColumns(); }
    void setCols(int cols) { model_.setGridColumns(cols); }

    int row() const { return row_; }
    void setRow(int row) { row_ = row; }
    int col() const { return col_; }
    void setCol(int col) { col_ = col; }
    QString text() const { return model_.cellText(row_, col_); }
    void setText(const QString& text) { model_.setCellText(row_, col_, text); }

    void addItem(const QString& tabSeparated) { model_.addRow(tabSeparated); }

    // First visible data row (grid row numbering, so at least 1).
    int topRow() const;
    void setTopRow(int row);

    void setColWidthTwips(int column, int twips);
    int colWidthTwips(int column) const;
    // Alignment codes as the grid knows them; only 4 (centre) is used by the windows.
    void setColAlignment(int column, int code);
    void setScrollBars(ScrollBars bars);
    ScrollBars scrollBars() const { return scrollBars_; }

    // Width of a sample text in this grid's font, in twips.
    int textWidthTwips(const QString& sample) const;
    // Pixels the grid needs to show every column side by side, with its frame and a vertical
    // scroll bar, so that no horizontal scrolling is needed.
    int widthForAllColumns() const;

signals:
    // A click on a data row; that row has become the current row.
    void gridClicked();
    // The first visible row changed.
    void gridScrolled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void doItemsLayout() override;

public:
    // After rows were appended from `first` on (and the view's geometry updated): a redraw of the
    // new rows only.
    static void layOutAppendedRows(QTableView& view, int first);

protected:
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    void updateFrozenGeometry();
    int rowHeightPx() const;
    // A scroll value brought to a whole number of rows.
    int wholeRows(int value) const;

    GridModel model_;
    FixedColumnsView* frozen_ = nullptr; // the fixed first columns, beside the scrolling ones
    int fixedColumns_ = 0;
    AppendedRows* appended_ = nullptr;
    int row_ = 0;
    int col_ = 0;
    ScrollBars scrollBars_ = ScrollBars::Vertical;
};
