#pragma once

#include "PublishSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

// Listens to every meter under a broker's prefix: PREFIX/+/reading, PREFIX/+/status and
// PREFIX/+/meta. libmosquitto runs on a thread of its own (the connection, the name lookup, the
// reconnections after 1 s), so a broker that is slow or gone never holds up the window or the
// command; what it receives comes back to this object's thread through the event loop.
// The password is read by the caller (PublishSettings::readFiles) before start().
class FleetSubscriber : public QObject {
    Q_OBJECT
public:
    explicit FleetSubscriber(PublishSettings broker, QObject* parent = nullptr);
    ~FleetSubscriber() override;

    void start();
    bool isConnected() const { return connected_; }
    bool everConnected() const { return everConnected_; }
    const PublishSettings& broker() const { return broker_; }

    struct Shared; // what the listening thread holds

signals:
    // The broker took the connection and the subscriptions are asked for.
    void connected();
    // The broker cannot be reached, refused us or went away, with the cause; told once per cause
    // until the broker answers again.
    void problem(const QString& text);
    void received(const QString& topic, const QByteArray& payload);

private:
    void tookConnection();
    void failed(const QString& reason);

    PublishSettings broker_;
    std::shared_ptr<Shared> shared_;
    bool connected_ = false;
    bool everConnected_ = false;
    QString toldReason_;
};
