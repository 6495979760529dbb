/*
 * Holds a grid of text cells column by column and offers it as a Qt table model whose rows are the
 * grid's rows after the first. Grid row 0 is the header row, read through headerData, so data row
 * r is model row r - 1 and rowCount is gridRows_ - 1. Each change to size or cells is bracketed by
 * the matching begin/end call or followed by a change signal, so attached views update as the grid
 * grows.
 */
#include "GridModel.h"

GridModel::GridModel(int columns, QObject* parent) : QAbstractTableModel(parent) {
    setGridColumns(columns);
}

void GridModel::setGridRows(int rows) {
    // At least 1, the header row. Worked example: shrinking from 5 grid rows to 3 removes model
    // rows 2..3; growing from 3 to 5 inserts model rows 2..3.
    rows = qMax(1, rows);
    if (rows == gridRows_)
        return;
    if (rows < gridRows_) {
        beginRemoveRows({}, rows - 1, gridRows_ - 2);
        for (auto& column : columns_)
            column.resize(rows);
        gridRows_ = rows;
        endRemoveRows();
    } else {
        beginInsertRows({}, gridRows_ - 1, rows - 2);
        for (auto& column : columns_)
            column.resize(rows);
        gridRows_ = rows;
        endInsertRows();
    }
}

void GridModel::setGridColumns(int columns) {
    columns = qMax(1, columns);
    const int old = gridColumns();
    if (columns == old)
        return;
    if (columns < old) {
        beginRemoveColumns({}, columns, old - 1);
        columns_.resize(columns);
        alignments_.resize(columns);
        endRemoveColumns();
    } else {
        beginInsertColumns({}, old, columns - 1);
        columns_.resize(columns);
        alignments_.resize(columns);
        // New columns get a cell for every existing row and left, vertically centred alignment.
        for (int c = old; c < columns; ++c) {
            columns_[c].resize(gridRows_);
            alignments_[c] = Qt::AlignLeft | Qt::AlignVCenter;
        }
        endInsertColumns();
    }
    if (columns != old)
        emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
}

QString GridModel::cellText(int row, int column) const {
    if (row < 0 || row >= gridRows_ || column < 0 || column >= gridColumns())
        return {};
    return columns_[column][row];
}

// Out-of-range cells are ignored; row 0 is announced as a header change, any other row as a change
// to model row row - 1.
void GridModel::setCellText(int row, int column, const QString& text) {
    if (row < 0 || row >= gridRows_ || column < 0 || column >= gridColumns())
        return;
    columns_[column][row] = text;
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, column, column);
    } else {
        const QModelIndex at = index(row - 1, column);
        emit dataChanged(at, at, {Qt::DisplayRole});
    }
}

void GridModel::addRow(const QString& tabSeparated) {
    addRow(tabSeparated.split(QLatin1Char('\t')));
}

void GridModel::addRow(const QStringList& cells) {
    // Appended after the last data row; cells beyond the column count are dropped, and missing
    // ones are left empty.
    const int modelRow = gridRows_ - 1;
    beginInsertRows({}, modelRow, modelRow);
    for (int c = 0; c < gridColumns(); ++c)
        columns_[c].append(c < cells.size() ? cells[c] : QString());
    ++gridRows_;
    endInsertRows();
}

// Fills column 0 only; every other column is padded with empty cells to the new row count. Worked
// example: from 1 grid row, 3 texts insert model rows 0..2.
void GridModel::appendColumnRows(QStringList texts) {
    if (texts.isEmpty())
        return;
    const int first = gridRows_ - 1;
    beginInsertRows({}, first, first + int(texts.size()) - 1);
    if (columns_[0].size() == 1)
        columns_[0].append(std::move(texts)); // takes the list over without copying its texts
    else
        columns_[0].append(texts);
    for (int c = 1; c < gridColumns(); ++c)
        columns_[c].resize(gridRows_ + texts.size());
    gridRows_ += int(texts.size());
    endInsertRows();
}

void GridModel::setColumnAlignment(int column, Qt::Alignment alignment) {
    if (column < 0 || column >= gridColumns())
        return;
    alignments_[column] = alignment;
    // Data rows are refreshed only when there are any, and the header too, since it reads the same
    // alignment.
    if (gridRows_ > 1)
        emit dataChanged(index(0, column), index(gridRows_ - 2, column), {Qt::TextAlignmentRole});
    emit headerDataChanged(Qt::Horizontal, column, column);
}

Qt::Alignment GridModel::columnAlignment(int column) const {
    return (column >= 0 && column < gridColumns()) ? alignments_[column] : Qt::Alignment{};
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : gridRows_ - 1;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : gridColumns();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return columns_[index.column()][index.row() + 1];
    if (role == Qt::TextAlignmentRole)
        return int(alignments_[index.column()]);
    return {};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole)
            return cellText(0, section);
        if (role == Qt::TextAlignmentRole)
            return int(columnAlignment(section));
        return {};
    }
    // Vertical headers number the data rows from 1.
    if (role == Qt::DisplayRole)
        return section + 1;
    return {};
}
