#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

// The cells of one grid: rows x columns of texts, stored and returned unchanged. Grid row 0 is the
// fixed header row; the Qt model exposes it as the horizontal header and grid rows 1.. as model
// rows 0... Cells are kept column by column so that appending a row is amortised O(1) and a
// one-column grid of 10000 records is a single list.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(int columns = 1, QObject* parent = nullptr);

    // Grid terms: rows including the header row (at least 1).
    int gridRows() const { return gridRows_; }
    // Writing 1 cuts the grid back to its header row; a larger count adds empty rows.
    void setGridRows(int rows);
    int gridColumns() const { return int(columns_.size()); }
    void setGridColumns(int columns);

    QString cellText(int row, int column) const;
    // The stored text of a cell inside the grid, without a copy (for writers walking every cell).
    const QString& cellRef(int row, int column) const { return columns_[column][row]; }
    void setCellText(int row, int column, const QString& text);

    // Appends one row; tabs split the text into cells from column 0 on. Extra fields are dropped.
    void addRow(const QString& tabSeparated);
    void addRow(const QStringList& cells);
    // Appends a whole column's worth of data rows to a one-column grid (or the first column),
    // in one insertion.
    void appendColumnRows(QStringList texts);

    void setColumnAlignment(int column, Qt::Alignment alignment);
    Qt::Alignment columnAlignment(int column) const;

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<QStringList> columns_; // columns_[c][r], r = grid row
    QList<Qt::Alignment> alignments_;
    int gridRows_ = 1;
};
