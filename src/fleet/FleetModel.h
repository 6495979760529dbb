#pragma once

#include "FleetTable.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QTimer>

// The meters on a broker as a table: one row per meter, in the order they were first heard of.
// Fed with the messages of a FleetSubscriber (take); the statuses are looked at again every
// second, so a meter whose readings stop turns "stale" without a message. Every cell has an
// accessible text; the trend cell's says how TKW went.
class FleetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Meter, Status, Time, V1, V2, V3, I1, I2, I3, Tkw, Pf, Trend, ColumnCount };
    // The trend cell's TKW history: a QVariantList of QPointF (ms since the model began, kW).
    static constexpr int TrendRole = Qt::UserRole + 1;

    explicit FleetModel(const QString& prefix, QObject* parent = nullptr);

    void take(const QString& topic, const QByteArray& payload);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const FleetTable& table() const { return table_; }
    // The row of `meter`, or -1.
    int rowOf(const QString& meter) const;
    qint64 now() const { return clock_.elapsed(); }
    // Looks at the statuses again (every second by itself).
    void refreshStatuses();

signals:
    // A reading came for the meter of `row`.
    void readingTaken(int row);

private:
    QString valueText(const FleetTable::Meter& m, const char* key) const;
    QString trendText(const FleetTable::Meter& m) const;

    FleetTable table_;
    QElapsedTimer clock_;
    QTimer refresh_;
    QStringList shown_; // the status each row showed last
};
