/*
 * Presents a FleetTable as a Qt table model. take passes each message to the table, then inserts
 * or refreshes the matching row. A one-second timer re-evaluates each row's shown status, so a
 * meter can turn stale without any message. shown_ holds, row by row, the status each row last
 * displayed; rows only come from take, so it keeps the table's order and length. data builds cell
 * text from the last reading and gives the trend cell both its raw points (TrendRole) and a spoken
 * summary.
 */
#include "FleetModel.h"

#include "Quantities.h"

#include <QLocale>
#include <QPointF>

namespace {
// These keys are in the order of the columns V1 to Pf and are indexed by column - V1. Reordering
// Column means reordering this list too.
constexpr const char* ValueKeys[] = {"V1", "V2", "V3", "I1", "I2", "I3", "TKW", "PF"};

// Finds the quantity by a linear search on its label, returning null when no catalogue quantity
// has that label.
const Quantity* quantityFor(const char* key) {
    for (const Quantity& q : Quantities::all)
        if (qstrcmp(q.label, key) == 0)
            return &q;
    return nullptr;
}
} // namespace

FleetModel::FleetModel(const QString& prefix, QObject* parent)
    : QAbstractTableModel(parent), table_(prefix) {
    // The clock starts here, so now() counts milliseconds from the model's creation. Every time
    // stored in the table uses this clock.
    clock_.start();
    refresh_.setInterval(1000);
    connect(&refresh_, &QTimer::timeout, this, &FleetModel::refreshStatuses);
    refresh_.start();
}

void FleetModel::take(const QString& topic, const QByteArray& payload) {
    // The row count before take is the index a new meter's row will get.
    const int before = int(table_.meters().size());
    bool added = false;
    // The row is appended inside take(); the view is told before it can ask for it.
    const int row = table_.take(topic, payload, now(), &added);
    // A negative row means the table ignored the message: a foreign topic or an empty payload.
    if (row < 0)
        return;
    if (added) {
        // FleetTable has appended it already: announce the insertion around nothing more.
        beginInsertRows({}, before, before);
        shown_.append(table_.shownStatus(table_.meters().at(row), now()));
        endInsertRows();
    } else {
        shown_[row] = table_.shownStatus(table_.meters().at(row), now());
        // A message can change any cell of its row, so the whole row is reported.
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
    // Status and meta messages change the row but do not emit this signal.
    if (topic.endsWith(QLatin1String("/reading")))
        emit readingTaken(row);
}

void FleetModel::refreshStatuses() {
    // A signal is emitted only where the status text actually changed, so an idle tick emits
    // nothing.
    for (int row = 0; row < shown_.size(); ++row) {
        const QString status = table_.shownStatus(table_.meters().at(row), now());
        if (status != shown_[row]) {
            shown_[row] = status;
            emit dataChanged(index(row, Status), index(row, Status));
        }
    }
}

int FleetModel::rowOf(const QString& meter) const {
    for (int row = 0; row < table_.meters().size(); ++row)
        if (table_.meters().at(row).id == meter)
            return row;
    return -1;
}

int FleetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(shown_.size());
}

int FleetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// Returns an empty string before any reading. Returns "-" when the reading lacks the key or holds
// a non-number such as null. Otherwise formats with the quantity's CSV decimals, or 1 decimal for
// an unknown key.
QString FleetModel::valueText(const FleetTable::Meter& m, const char* key) const {
    const QJsonValue v = m.reading.value(QLatin1String(key));
    if (!v.isDouble())
        return m.reading.isEmpty() ? QString() : QStringLiteral("-");
    const Quantity* q = quantityFor(key);
    return QLocale().toString(v.toDouble(), 'f', q ? q->csvDecimals() : 1);
}

QString FleetModel::trendText(const FleetTable::Meter& m) const {
    // A trend needs at least two points, the same threshold the delegate uses before it draws a
    // line.
    if (m.tkw.size() < 2)
        return tr("TKW trend: not enough readings yet");
    // Example: TKW values 4, 2.5 and 6 give "from 4.000 to 6.000 kW, lowest 2.500, highest 6.000".
    double low = m.tkw.first().y(), high = low;
    for (const QPointF& p : m.tkw) {
        low = qMin(low, p.y());
        high = qMax(high, p.y());
    }
    const QLocale l;
    return tr("TKW trend over %1 readings: from %2 to %3 kW, lowest %4, highest %5")
        .arg(m.tkw.size())
        .arg(l.toString(m.tkw.first().y(), 'f', 3), l.toString(m.tkw.last().y(), 'f', 3),
             l.toString(low, 'f', 3), l.toString(high, 'f', 3));
}

QVariant FleetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= shown_.size())
        return {};
    // rowCount is shown_'s size, so the check above also keeps this index inside the table's
    // meters.
    const FleetTable::Meter& m = table_.meters().at(index.row());
    const int column = index.column();
    if (role == TrendRole && column == Trend) {
        QVariantList points;
        for (const QPointF& p : m.tkw)
            points << p;
        return points;
    }
    // The numeric columns are right-aligned so the decimal places line up.
    if (role == Qt::TextAlignmentRole && column >= V1 && column <= Pf)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && column == Tkw)
        return tr("Open the graph of %1's TKW").arg(m.id);
    // Every role other than the two text roles gets nothing from here on.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (column) {
    case Meter:
        return m.id;
    case Status:
        return shown_.at(index.row());
    case Time:
        return m.time;
    case Trend:
        // Drawn by the view; read out in words.
        return role == Qt::AccessibleTextRole ? QVariant(trendText(m)) : QVariant();
    default: {
        // This branch covers the value columns V1 to Pf, since every other column is handled
        // above.
        const QString text = valueText(m, ValueKeys[column - V1]);
        if (role == Qt::DisplayRole)
            return text;
        const Quantity* q = quantityFor(ValueKeys[column - V1]);
        const QString unit = q ? QString::fromLatin1(q->unit()) : QString();
        // Examples of the accessible text: "V1 230.1 V", "PF 0.98" with no unit, or "I2 no reading
        // yet".
        return QStringLiteral("%1 %2%3").arg(
            QString::fromLatin1(ValueKeys[column - V1]),
            text.isEmpty() ? tr("no reading yet") : text,
            text.isEmpty() || unit.isEmpty() ? QString() : QLatin1Char(' ') + unit);
    }
    }
}

QVariant FleetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    switch (section) {
    case Meter:
        return tr("Meter");
    case Status:
        return tr("Status");
    case Time:
        return tr("Last reading");
    case Trend:
        return tr("TKW trend");
    default:
        // The value columns take their headers from the catalogue's CSV headers.
        if (section >= V1 && section <= Pf) {
            const Quantity* q = quantityFor(ValueKeys[section - V1]);
            return q ? q->csvHeader() : QString();
        }
    }
    return {};
}
