/*
 * Builds the retained messages that describe one meter apart from its readings. The first is a
 * compact JSON metadata object carrying id, wiring, interval, version and each catalogue
 * quantity's key and unit. The others, when a discovery prefix is set, are one Home Assistant
 * sensor config per quantity. discoveryConfigs takes its device identifier, unique ids and config
 * topics from nodeId, and asks deviceClass for a class where one fits. Each config reads its state
 * from the reading topic and its availability from the status topic.
 */
#include "FleetMeta.h"

#include "Quantities.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// A reading is stale after this many intervals without one; Home Assistant is told the same.
constexpr int StaleIntervals = 3;
// Below this, a reading late by a moment would already count as missing.
constexpr int ShortestExpirySeconds = 10;

// Every payload built here goes out as single-line JSON with no spaces.
QByteArray compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
} // namespace

QByteArray FleetMeta::meta(const PublishSettings& settings, const QString& wiring) {
    // The quantities are listed in catalogue order, with the same keys the readings use.
    QJsonArray quantities;
    for (const Quantity& q : Quantities::all)
        quantities.append(QJsonObject{{QStringLiteral("key"), q.jsonKey()},
                                      {QStringLiteral("unit"), QString::fromLatin1(q.unit())}});
    // The interval is passed on exactly as the settings hold it, including 0.
    return compact(QJsonObject{{QStringLiteral("meter"), settings.meterId},
                               {QStringLiteral("wiring"), wiring},
                               {QStringLiteral("interval"), settings.intervalSeconds},
                               {QStringLiteral("version"), QStringLiteral(TARNWELL_VERSION)},
                               {QStringLiteral("quantities"), quantities}});
}

QString FleetMeta::deviceClass(int kind) {
    // The int is cast back to QuantityKind. Angle, and any value that matches no case, falls
    // through to an empty string, which tells discoveryConfigs to leave out device_class.
    switch (QuantityKind(kind)) {
    case QuantityKind::Voltage:
        return QStringLiteral("voltage");
    case QuantityKind::Current:
        return QStringLiteral("current");
    case QuantityKind::ActivePower:
        return QStringLiteral("power");
    case QuantityKind::ReactivePower:
        return QStringLiteral("reactive_power");
    case QuantityKind::ApparentPower:
        return QStringLiteral("apparent_power");
    case QuantityKind::PowerFactor:
        return QStringLiteral("power_factor");
    case QuantityKind::Frequency:
        return QStringLiteral("frequency");
    case QuantityKind::Angle:
        break;
    }
    return {};
}

QString FleetMeta::nodeId(const PublishSettings& settings) {
    QString name;
    // Each character that is not an ASCII letter or digit becomes '_'. For example, "Nord-1 ü"
    // becomes "Nord_1__".
    for (const QChar c : settings.meterId)
        name += c.isLetterOrNumber() && c.unicode() < 128 ? c : QLatin1Char('_');
    // The hash covers the raw prefix and name, so "a-b" and "a b" still differ although both clean
    // to "a_b". Only the first 8 hex digits of the SHA-1 are kept.
    const QByteArray hash =
        QCryptographicHash::hash((settings.prefix + QLatin1Char('/') + settings.meterId).toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(8);
    // For example, this gives "tarnwell_north_" followed by those 8 hex digits.
    return QStringLiteral("tarnwell_%1_%2").arg(name, QString::fromLatin1(hash));
}

QList<FleetMeta::Retained> FleetMeta::discoveryConfigs(const PublishSettings& settings) {
    // With no discovery prefix there are no configs at all, so nothing is published for Home
    // Assistant.
    if (settings.discoveryPrefix.isEmpty())
        return {};
    const QString node = nodeId(settings);
    const QJsonObject device{
        {QStringLiteral("identifiers"), QJsonArray{node}},
        {QStringLiteral("name"), settings.meterId},
        {QStringLiteral("model"), QStringLiteral("Three-phase power meter")},
        {QStringLiteral("sw_version"), QStringLiteral("Tarnwell " TARNWELL_VERSION)},
    };
    // "meter silent" is not "online": the sensors show as unavailable while the meter is silent.
    const QJsonArray availability{QJsonObject{
        {QStringLiteral("topic"), settings.statusTopic()},
        {QStringLiteral("value_template"),
         QStringLiteral("{{ 'online' if value == 'online' else 'offline' }}")},
    }};
    // Worked examples: an interval of 10 s gives 30. An interval of 2 s gives 6, which is raised
    // to 10. An interval of 0 or less counts as 1, giving 3, which is raised to 10.
    const int expireAfter =
        qMax(ShortestExpirySeconds, StaleIntervals * qMax(1, settings.intervalSeconds));
    QList<Retained> out;
    for (const Quantity& q : Quantities::all) {
        const QString key = q.jsonKey();
        QJsonObject config{
            {QStringLiteral("name"), key},
            {QStringLiteral("unique_id"), node + QLatin1Char('_') + key},
            {QStringLiteral("state_topic"), settings.readingTopic()},
            // A key the reading marks as overloaded is null: Home Assistant shows "unknown".
            {QStringLiteral("value_template"), QStringLiteral("{{ value_json['%1'] }}").arg(key)},
            {QStringLiteral("state_class"), QStringLiteral("measurement")},
            {QStringLiteral("availability"), availability},
            {QStringLiteral("expire_after"), expireAfter},
            {QStringLiteral("device"), device},
        };
        // A quantity with an empty unit string, such as PF, gets no unit_of_measurement key.
        if (*q.unit())
            config.insert(QStringLiteral("unit_of_measurement"), QString::fromLatin1(q.unit()));
        if (const QString cls = deviceClass(int(q.kind)); !cls.isEmpty())
            config.insert(QStringLiteral("device_class"), cls);
        // The topic has the form PREFIX/sensor/NODE/v1/config. The key is lowercased only in the
        // topic; the name and unique_id keep its case.
        out.append({settings.discoveryPrefix + QStringLiteral("/sensor/") + node +
                        QLatin1Char('/') + key.toLower() + QStringLiteral("/config"),
                    compact(config)});
    }
    return out;
}
