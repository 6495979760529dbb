/*
 * Holds the header row in header_ and the data rows flattened in cells_. A cell sits at
 * (row-1)*columns+column, so grid row r is model row r-1. gridRows_ counts the header row and is
 * never below 1. Each change that alters the shape is wrapped in the matching begin/end pair so
 * that attached views stay in step.
 */
#include "GridModel.h"

GridModel::GridModel(int columns, QObject* parent) : QAbstractTableModel(parent) {
    // header_ starts empty, so old is 0 here and the first call inserts columns and sizes the
    // header and alignments.
    setGridColumns(columns);
}

void GridModel::setGridRows(int rows) {
    rows = qMax(1, rows);
    if (rows == gridRows_)
        return;
    // Model rows are one below grid rows. For example, going from 5 to 3 grid rows removes model
    // rows 2..3 and keeps 2*columns cells.
    if (rows < gridRows_) {
        beginRemoveRows({}, rows - 1, gridRows_ - 2);
        cells_.truncate(qsizetype(rows - 1) * gridColumns());
        gridRows_ = rows;
        endRemoveRows();
    } else {
        beginInsertRows({}, gridRows_ - 1, rows - 2);
        cells_.appendEmpty(qsizetype(rows - gridRows_) * gridColumns());
        gridRows_ = rows;
        endInsertRows();
    }
}

void GridModel::setGridColumns(int columns) {
    columns = qMax(1, columns);
    const int old = gridColumns();
    if (columns == old)
        return;
    // Columns change only while a grid is set up; the data rows are rebuilt around them.
    TextCells rebuilt;
    // The rebuild must happen before header_ is resized, because cellIndex() and gridColumns() use
    // the current header size. Each row keeps its first cells and is padded with empty texts.
    for (int r = 1; r < gridRows_; ++r)
        for (int c = 0; c < columns; ++c)
            rebuilt.append(c < old ? cells_.text(cellIndex(r, c)) : QString());
    if (columns < old)
        beginRemoveColumns({}, columns, old - 1);
    else
        beginInsertColumns({}, old, columns - 1);
    header_.resize(columns);
    alignments_.resize(columns);
    for (int c = old; c < columns; ++c)
        alignments_[c] = Qt::AlignLeft | Qt::AlignVCenter;
    cells_ = rebuilt;
    if (columns < old)
        endRemoveColumns();
    else
        endInsertColumns();
    emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
}

QString GridModel::cellText(int row, int column) const {
    if (row < 0 || row >= gridRows_ || column < 0 || column >= gridColumns())
        return {};
    return row == 0 ? header_[column] : cells_.text(cellIndex(row, column));
}

void GridModel::setCellText(int row, int column, const QString& text) {
    if (row < 0 || row >= gridRows_ || column < 0 || column >= gridColumns())
        return;
    // Header edits are reported as header changes, because row 0 is not a model row.
    if (row == 0) {
        header_[column] = text;
        emit headerDataChanged(Qt::Horizontal, column, column);
        return;
    }
    cells_.set(cellIndex(row, column), text);
    const QModelIndex at = index(row - 1, column);
    emit dataChanged(at, at, {Qt::DisplayRole});
}

void GridModel::addRow(const QString& tabSeparated) {
    const int modelRow = gridRows_ - 1;
    beginInsertRows({}, modelRow, modelRow);
    qsizetype added = 0;
    // With 3 columns, "a\tb" stores a, b and one empty cell; any field past the third is dropped.
    for (QStringView field : QStringView(tabSeparated).split(QLatin1Char('\t'))) {
        if (added == gridColumns())
            break;
        cells_.append(field);
        ++added;
    }
    cells_.appendEmpty(gridColumns() - added);
    ++gridRows_;
    endInsertRows();
}

void GridModel::addRow(const QStringList& cells) {
    const int modelRow = gridRows_ - 1;
    beginInsertRows({}, modelRow, modelRow);
    for (int c = 0; c < gridColumns(); ++c) {
        if (c < cells.size())
            cells_.append(cells[c]);
        else
            cells_.appendEmpty();
    }
    ++gridRows_;
    endInsertRows();
}

void GridModel::appendRows(const TextCells& rowByRow) {
    if (rowByRow.isEmpty())
        return;
    const int columns = gridColumns();
    // This is ceiling division: 7 cells in 3 columns make 3 rows, and 2 empty cells pad the last
    // one.
    const int added = int((rowByRow.count() + columns - 1) / columns);
    const int first = gridRows_ - 1;
    beginInsertRows({}, first, first + added - 1);
    cells_.appendAll(rowByRow);
    cells_.appendEmpty(qsizetype(added) * columns - rowByRow.count());
    gridRows_ += added;
    endInsertRows();
}

void GridModel::appendFileLine(int row, QByteArray& out) const {
    if (row < 0 || row >= gridRows_)
        return;
    if (row > 0) {
        cells_.appendLineLatin1To(cellIndex(row, 0), gridColumns(), out);
        return;
    }
    // The header is written as Latin-1, with any character above 0xFF replaced by '?'. Every cell
    // is followed by a tab, like the data rows.
    for (const QString& text : header_) {
        for (QChar ch : text)
            out.append(ch.unicode() < 0x100 ? char(ch.unicode()) : '?');
        out.append('\t');
    }
}

void GridModel::setColumnAlignment(int column, Qt::Alignment alignment) {
    if (column < 0 || column >= gridColumns())
        return;
    alignments_[column] = alignment;
    // Data cells are refreshed only when there are model rows, since otherwise the index range
    // would be empty.
    if (gridRows_ > 1)
        emit dataChanged(index(0, column), index(gridRows_ - 2, column), {Qt::TextAlignmentRole});
    emit headerDataChanged(Qt::Horizontal, column, column);
}

Qt::Alignment GridModel::columnAlignment(int column) const {
    return (column >= 0 && column < gridColumns()) ? alignments_[column] : Qt::Alignment{};
}

int GridModel::rowCount(const QModelIndex& parent) const {
    // A flat table: valid parents have no children, and the header row is not counted.
    return parent.isValid() ? 0 : gridRows_ - 1;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : gridColumns();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cells_.text(cellIndex(index.row() + 1, index.column()));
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
    if (role == Qt::DisplayRole)
        return section + 1;
    return {};
}
