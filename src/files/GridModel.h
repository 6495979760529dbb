#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include "TextCells.h"

// The cells of one grid: rows x columns of texts, stored and returned unchanged. Grid row 0 is the
// fixed header row; the Qt model exposes it as the horizontal header and grid rows 1.. as model
// rows 0... The data cells live in one TextCells store, so appending a row is amortised O(1) with
// no allocation per cell, and a full real-time list stays a few megabytes.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(int columns = 1, QObject* parent = nullptr);

    // Grid terms: rows including the header row (at least 1).
    int gridRows() const { return gridRows_; }
    // Writing 1 cuts the grid back to its header row; a larger count adds empty rows.
    void setGridRows(int rows);
    int gridColumns() const { return int(header_.size()); }
    void setGridColumns(int columns);

    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);

    // Appends one row; tabs split the text into cells from column 0 on. Extra fields are dropped.
    void addRow(const QString& tabSeparated);
    void addRow(const QStringList& cells);
    // Appends data rows given cell after cell, row by row, in one insertion; an incomplete last
    // row is filled with empty cells. Shares the texts when the grid has no data rows yet.
    void appendRows(const TextCells& rowByRow);
    // The data rows, cell after cell, row by row (shares the stored texts).
    const TextCells& dataCells() const { return cells_; }

    // Row `row` as a line of a table file: every cell as single-byte text followed by a tab.
    void appendFileLine(int row, QByteArray& out) const;

    void setColumnAlignment(int column, Qt::Alignment alignment);
    Qt::Alignment columnAlignment(int column) const;

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    qsizetype cellIndex(int row, int column) const {
        return qsizetype(row - 1) * gridColumns() + column;
    }

    QStringList header_; // grid row 0
    TextCells cells_;    // grid rows 1.., row by row
    QList<Qt::Alignment> alignments_;
    int gridRows_ = 1;
};
