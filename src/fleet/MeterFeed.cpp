/*
 * Hands one meter's readings to an MqttPublisher and keeps the publisher's retained topics and
 * status current. Discovery configs are stored before the publisher starts. The metadata is stored
 * again whenever a reading's wiring text changes. A single-shot timer, restarted by each answer,
 * marks the meter silent when it runs out.
 */
#include "MeterFeed.h"

#include "FleetMeta.h"
#include "PanelRules.h"
#include "ReadingJson.h"

MeterFeed::MeterFeed(PublishSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)),
      publisher_(settings_, PublishSettings::queueLimit(settings_.intervalSeconds)) {
    silence_.setSingleShot(true);
    silence_.setInterval(SilentMs);
    connect(&silence_, &QTimer::timeout, this, [this] { publisher_.setMeterSilent(true); });
}

void MeterFeed::start() {
    // Discovery needs no reading: its configs say where the values will be.
    for (const FleetMeta::Retained& config : FleetMeta::discoveryConfigs(settings_))
        publisher_.setRetained(config.topic.toUtf8(), config.payload);
    // Started before any answer, so a meter that never answers is reported silent after SilentMs.
    silence_.start();
    publisher_.start();
}

void MeterFeed::answered() {
    silence_.start();
    publisher_.setMeterSilent(false);
}

void MeterFeed::reading(const QDateTime& at, const LiveReading& reading) {
    const QString wiring = PanelRules::wiringFor(reading.WireType).wireText;
    // The first reading with a non-empty wiring text sends the metadata, and later ones send it
    // only when the text changes.
    if (wiring != wiring_) {
        wiring_ = wiring;
        publisher_.setRetained(settings_.metaTopic().toUtf8(), FleetMeta::meta(settings_, wiring));
    }
    publisher_.publish(ReadingJson::build(at, reading));
}

void MeterFeed::close() {
    silence_.stop();
    publisher_.close();
}
