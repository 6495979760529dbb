/*
 * Keeps one Meter per id heard under the prefix. take updates it from the topic's last two parts:
 * status text, a reading's JSON with its TKW history, or metadata with its interval. Meters are
 * appended in the order they are first heard and are never removed here, so a row index stays
 * valid. shownStatus weighs the published status against the time since the meter was last heard,
 * using intervalMs. json sorts a snapshot by id. Every time is the caller's millisecond value
 * passed as now.
 */
#include "FleetTable.h"

#include "Quantities.h"

#include <QJsonDocument>
#include <algorithm>

int FleetTable::take(const QString& topic, const QByteArray& payload, qint64 now, bool* added) {
    if (added)
        *added = false;
    const QString lead = prefix_ + QLatin1Char('/');
    if (!topic.startsWith(lead))
        return -1;
    // Example: with prefix "fleet", "fleet/north/reading" gives ["north","reading"], while
    // "fleet/a/b/reading" has three parts and gives -1.
    const QStringList rest = topic.mid(lead.size()).split(QLatin1Char('/'));
    if (rest.size() != 2 || rest[0].isEmpty())
        return -1;
    const QString& id = rest[0];
    const QString& kind = rest[1];
    QJsonObject object;
    // A reading or meta payload must be a JSON object with at least one member. An empty payload,
    // such as a cleared retained message, fails to parse.
    if (kind != QLatin1String("status")) {
        QJsonParseError error;
        object = QJsonDocument::fromJson(payload, &error).object();
        if (error.error != QJsonParseError::NoError || object.isEmpty())
            return -1;
    } else if (payload.isEmpty()) {
        // A retained status cleared by hand: nothing to tell.
        return -1;
    }
    // Unknown kinds are rejected before any meter is created for them.
    if (kind != QLatin1String("status") && kind != QLatin1String("reading") &&
        kind != QLatin1String("meta"))
        return -1;

    auto it =
        std::find_if(meters_.begin(), meters_.end(), [&](const Meter& m) { return m.id == id; });
    if (it == meters_.end()) {
        Meter fresh;
        fresh.id = id;
        meters_.append(fresh);
        it = meters_.end() - 1;
        if (added)
            *added = true;
    }
    Meter& m = *it;
    if (kind == QLatin1String("status")) {
        const QString status = QString::fromUtf8(payload);
        // statusAt changes only when the text changes, so a repeated "online" keeps the time it
        // was first said.
        if (status != m.status) {
            m.status = status;
            m.statusAt = now;
        }
    } else if (kind == QLatin1String("reading")) {
        // The previous reading time is kept so that intervalMs can guess the interval from the
        // gap.
        m.previousReadingAt = m.readingAt;
        m.readingAt = now;
        m.reading = object;
        m.time = object.value(QLatin1String("time")).toString();
        const QJsonValue tkw = object.value(QLatin1String("TKW"));
        // A TKW that is not a number, for example null when overloaded, adds no point.
        if (tkw.isDouble())
            m.tkw.append(QPointF(double(now), tkw.toDouble()));
    } else {
        m.meta = object;
        // toInt gives 0 when the interval is missing or not a number, which sends intervalMs to
        // its fallbacks.
        m.intervalSeconds = object.value(QLatin1String("interval")).toInt();
    }
    return int(it - meters_.begin());
}

int FleetTable::intervalMs(const Meter& m) {
    // Examples: metadata of 10 gives 10000. Without metadata, readings 3200 ms apart give 3200,
    // readings 400 ms apart give 1000, and a single reading gives 1000.
    if (m.intervalSeconds > 0)
        return m.intervalSeconds * 1000;
    if (m.readingAt >= 0 && m.previousReadingAt >= 0)
        return int(qMax<qint64>(1000, m.readingAt - m.previousReadingAt));
    return 1000;
}

QString FleetTable::shownStatus(const Meter& m, qint64 now) const {
    // "offline" and "meter silent" are shown as published, however old they are.
    if (m.status == QLatin1String(Offline) || m.status == QLatin1String(Silent))
        return m.status;
    const bool saysOnline = m.status == QLatin1String(Online);
    // A reading without a status at all comes from a publisher that tells none: it is online
    // while its readings come.
    if (!saysOnline && m.readingAt < 0)
        return QString::fromLatin1(Offline);
    // Example: with a 10 s interval, last heard at 5000 and now at 36000, the gap is 31000, which
    // is over 30000, so the meter is stale.
    const qint64 heard = qMax(m.readingAt, saysOnline ? m.statusAt : -1);
    if (now - heard > qint64(StaleIntervals) * intervalMs(m))
        return QString::fromLatin1(Stale);
    return QString::fromLatin1(Online);
}

QJsonArray FleetTable::json(qint64 now) const {
    QList<const Meter*> sorted;
    for (const Meter& m : meters_)
        sorted << &m;
    // Only the pointers are sorted; meters_ keeps its first-heard order for the rows.
    std::sort(sorted.begin(), sorted.end(),
              [](const Meter* a, const Meter* b) { return a->id < b->id; });
    QJsonArray out;
    for (const Meter* m : sorted) {
        QJsonObject values;
        // Only catalogue keys are copied; a null value is kept, while an absent key is skipped.
        for (const Quantity& q : Quantities::all)
            if (const QJsonValue v = m->reading.value(q.jsonKey()); !v.isUndefined())
                values.insert(q.jsonKey(), v);
        out.append(QJsonObject{
            {QStringLiteral("meter"), m->id},
            {QStringLiteral("status"), shownStatus(*m, now)},
            {QStringLiteral("time"), m->time.isEmpty() ? QJsonValue() : QJsonValue(m->time)},
            {QStringLiteral("values"), values},
        });
    }
    return out;
}
