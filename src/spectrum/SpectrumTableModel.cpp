/*
 * Turns a HarmonicSpectrum into a read-only Qt table. show() swaps in the spectrum, the view mode,
 * the standard and the current basis under one model reset, and data() and headerData() then
 * derive every cell and heading from that state. overLimit() decides the red text, the spoken
 * suffix and the tooltip. It judges voltages in percent of the fundamental, and judges currents
 * only under IEEE 519, in percent of IL.
 */
#include "SpectrumTableModel.h"

#include <QBrush>
#include <QColor>

namespace {
// U1..U3 (columns 1..3) are voltages and I1..I3 (4..6) are currents. Order (0) would also count as
// voltage, so callers deal with it before calling this.
HarmonicQuantity quantityOf(int column) {
    return column <= SpectrumTableModel::U3 ? HarmonicQuantity::Voltage : HarmonicQuantity::Current;
}
// Gives phase 0..2 within either group: U3 gives (3-1)%3 = 2, and I1 gives (4-1)%3 = 0.
int phaseOf(int column) {
    return (column - SpectrumTableModel::U1) % 3;
}
} // namespace

SpectrumTableModel::SpectrumTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// All state is replaced between beginResetModel and endResetModel, so views re-read every cell and
// also the headers, whose units follow the percent flag.
void SpectrumTableModel::show(const HarmonicSpectrum& spectrum, bool percent,
                              std::optional<HarmonicStandard> standard, const CurrentBasis& basis) {
    beginResetModel();
    spectrum_ = spectrum;
    percent_ = percent;
    standard_ = standard;
    basis_ = basis;
    endResetModel();
}

int SpectrumTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : HarmonicSpectrum::LastOrder;
}

int SpectrumTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// Voltages are judged on their percent of the fundamental, whatever the view shows. Currents are
// judged only under IEEE 519 with a valid basis, as amperes over IL: 12 A with IL 200 A gives 6 %,
// which is compared with the limit for that Isc/IL and order. The limit itself is returned so the
// tooltip can quote it.
std::optional<double> SpectrumTableModel::overLimit(int order, int column) const {
    if (!standard_ || column < U1 || column >= ColumnCount)
        return std::nullopt;
    const HarmonicQuantity q = quantityOf(column);
    const int phase = phaseOf(column);
    if (q == HarmonicQuantity::Voltage) {
        const auto limit = HarmonicLimits::individual(*standard_, order);
        const auto pct = spectrum_.percent(q, phase, order);
        if (limit && pct && HarmonicLimits::exceeds(*pct, *limit))
            return limit;
        return std::nullopt;
    }
    if (*standard_ != HarmonicStandard::Ieee519 || !basis_.valid())
        return std::nullopt;
    const auto limit = HarmonicLimits::currentLimit(basis_.iscOverIl, order);
    const auto amps = spectrum_.magnitude(q, phase, order);
    if (limit && amps && HarmonicLimits::exceeds(*amps / basis_.loadAmps * 100, *limit))
        return limit;
    return std::nullopt;
}

QVariant SpectrumTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // Row r holds order r+1, so row 0 is the fundamental.
    const int order = index.row() + 1;
    const int column = index.column();
    // Alignment is answered for every column, the Order column included, before any other role.
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (column == Order) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return QString::number(order);
        return {};
    }
    const HarmonicQuantity q = quantityOf(column);
    const int phase = phaseOf(column);
    // The shown value follows the view, but overLimit does not, so a cell in V / A can still be
    // red.
    const auto value =
        percent_ ? spectrum_.percent(q, phase, order) : spectrum_.magnitude(q, phase, order);
    const auto over = overLimit(order, column);
    switch (role) {
    case Qt::DisplayRole:
        if (!value)
            return QStringLiteral("-");
        // Two decimals in percent and one in V or A: 3.14159 shows as 3.14 in percent.
        return QString::number(*value, 'f', percent_ ? 2 : 1);
    case Qt::AccessibleTextRole:
        if (!value)
            return QStringLiteral("missing");
        return QString::number(*value, 'f', percent_ ? 2 : 1) +
               (over ? QStringLiteral(", over the limit") : QString());
    case Qt::ForegroundRole:
        return over ? QVariant(QBrush(QColor(200, 20, 20))) : QVariant();
    case Qt::ToolTipRole:
        if (!over)
            return {};
        // The first % stays literal and only %3 is a placeholder, so a current reads "of 5.00 % of
        // IL" and a voltage reads "of 5.00 %".
        return QStringLiteral("Over the %1 limit of %2 %%3")
            .arg(HarmonicLimits::name(*standard_))
            .arg(*over, 0, 'f', 2)
            .arg(q == HarmonicQuantity::Current ? QStringLiteral(" of IL") : QString());
    default:
        return {};
    }
}

QVariant SpectrumTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == Order)
        return QStringLiteral("Order");
    const HarmonicQuantity q = quantityOf(section);
    const QString name =
        (q == HarmonicQuantity::Voltage ? QStringLiteral("U") : QStringLiteral("I")) +
        QString::number(phaseOf(section) + 1);
    const QString unit =
        percent_ ? QStringLiteral("%")
                 : (q == HarmonicQuantity::Voltage ? QStringLiteral("V") : QStringLiteral("A"));
    return QStringLiteral("%1 (%2)").arg(name, unit);
}
