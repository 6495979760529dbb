#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>

// The meters on a broker as their messages tell them: one row per meter id, from its status,
// its readings and its metadata under one prefix. What is shown as the status also weighs time:
// a meter whose status says "online" but whose readings have stopped for 3 intervals is
// "stale" (its publisher may be gone without the broker knowing). Times are milliseconds on one
// monotonic clock that the caller keeps.
class FleetTable {
public:
    static constexpr int StaleIntervals = 3;
    // The shown statuses.
    static constexpr const char* Online = "online";
    static constexpr const char* Silent = "meter silent";
    static constexpr const char* Offline = "offline";
    static constexpr const char* Stale = "stale";

    struct Meter {
        QString id;
        QString status; // as published; empty until one came
        qint64 statusAt = -1;
        QString time;        // the last reading's own time
        QJsonObject reading; // the last reading
        qint64 readingAt = -1;
        qint64 previousReadingAt = -1;
        int intervalSeconds = 0; // from the metadata; 0 when none came
        QJsonObject meta;
        QList<QPointF> tkw; // (ms, kW) of every reading with a TKW
    };

    explicit FleetTable(const QString& prefix) : prefix_(prefix) {}

    // Takes one message; the row it changed, or -1 when the topic is none of a meter's or the
    // payload says nothing. `added` is set when the row is new (appended at the end).
    int take(const QString& topic, const QByteArray& payload, qint64 now, bool* added = nullptr);

    const QList<Meter>& meters() const { return meters_; }
    // "online", "meter silent", "offline" or "stale", as the row stands at `now`.
    QString shownStatus(const Meter& meter, qint64 now) const;
    // The time between readings: the metadata's, else the gap between the last two, else 1 s.
    static int intervalMs(const Meter& meter);
    // [{"meter","status","time","values"}] in the order of the ids.
    QJsonArray json(qint64 now) const;

private:
    QString prefix_;
    QList<Meter> meters_;
};
