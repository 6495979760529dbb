#pragma once

#include "LiveReading.h"
#include "MqttPublisher.h"
#include "PublishSettings.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

// One meter's readings on their way to the broker, with what a fleet needs beside them: the
// status says "meter silent" once the meter has not answered for SilentMs (and "online" again at
// its next answer), the metadata follows the wiring the readings report, and Home Assistant's
// discovery configs go out when asked. The command line and the desktop both publish through it.
class MeterFeed : public QObject {
    Q_OBJECT
public:
    static constexpr int SilentMs = 5000;

    MeterFeed(PublishSettings settings, QObject* parent = nullptr);

    MqttPublisher& publisher() { return publisher_; }
    const PublishSettings& settings() const { return settings_; }

    void start();
    // The meter answered a poll: it is not silent.
    void answered();
    // A reading to publish (one per interval).
    void reading(const QDateTime& at, const LiveReading& reading);
    // As MqttPublisher::close: `publisher().closed` follows.
    void close();

private:
    PublishSettings settings_;
    MqttPublisher publisher_;
    QTimer silence_;
    QString wiring_;
};
