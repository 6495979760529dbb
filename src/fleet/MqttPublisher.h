#pragma once

#include "PublishSettings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <memory>

struct mosquitto;
class QSocketNotifier;

// Publishes readings to an MQTT broker through libmosquitto, driven by the Qt event loop of the
// thread it lives on: the broker's socket is watched with QSocketNotifier, keep-alive runs on a
// timer, and every libmosquitto call returns at once, so a broker that is slow or away never holds
// up the meter or the local file. The one call that could wait, the lookup of the broker's name,
// runs on a short-lived thread of its own before each attempt; a lookup that hangs (a name server
// that is gone) is left behind when the attempt times out.
//
// Readings wait in a queue in time order until the broker has acknowledged them (QoS 1) or they
// left on the socket (QoS 0); the queue keeps at most `queueLimit` readings and gives up the
// oldest when it is full, said once per outage. While the broker is away the publisher tries
// again after 1 s, doubling the wait up to 30 s; each attempt starts a fresh connection, and what
// the broker had not acknowledged is sent again, so a reading may come twice but never out of
// order. The status topic holds "online" (retained) while connected; "offline" is the broker's
// last will, and is published on a clean close.
class MqttPublisher : public QObject {
    Q_OBJECT
public:
    static constexpr int FirstRetryMs = 1000;
    static constexpr int LongestRetryMs = 30000;
    // A connection that has not been accepted after this long is given up and tried again.
    static constexpr int AttemptMs = 10000;
    // Readings handed to libmosquitto at a time, not yet acknowledged.
    static constexpr int InFlight = 100;
    // Keep-alive, the attempt's time limit and TLS's buffered records are looked at this often.
    static constexpr int MiscMs = 5000;
    // How long a close waits for the queue and "offline" to be acknowledged.
    static constexpr int CloseMs = 3000;

    MqttPublisher(PublishSettings settings, int queueLimit, QObject* parent = nullptr);
    ~MqttPublisher() override;

    void start();
    void publish(QByteArray payload);
    // Sends what it can within CloseMs, then "offline", and ends with `closed`.
    void close();

    bool isOnline() const { return state_ == State::Online; }
    int queued() const { return int(queue_.size()); }
    int queueLimit() const { return limit_; }

signals:
    // A line for the user: the broker went away, came back, refused us, the queue overflowed.
    void message(const QString& text);
    void online();
    // After each acknowledgement: the readings still waiting.
    void delivered(int waiting);
    // `unsent`: readings that never reached the broker.
    void closed(int unsent);

private:
    enum class State { Idle, Connecting, Online, Away, Closing, Closed };
    struct Entry {
        QByteArray payload;
        int mid = 0;
        bool acked = false;
    };

    void attempt();
    void resolved(int generation, const QString& address, const QString& error);
    void connectTo(const QString& host);
    void connectedAnswer(int code);
    void acknowledged(int mid);
    void sendMore();
    void lost(QString reason); // by value: it may be lostReason_, which ending the session clears
    void retryLater();
    void finishClose();
    void endSession();
    void afterCall(int rc);
    void watchSocket();
    QString reasonFor(int rc, int savedErrno) const;

    static void onConnect(mosquitto*, void* self, int code);
    static void onDisconnect(mosquitto*, void* self, int code);
    static void onPublish(mosquitto*, void* self, int mid);

    PublishSettings settings_;
    QByteArray readingTopic_;
    QByteArray statusTopic_;
    int limit_;
    State state_ = State::Idle;
    mosquitto* mosq_ = nullptr;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    QTimer misc_;
    QTimer retry_;
    QTimer closeDeadline_;
    QElapsedTimer attemptClock_;
    int retryMs_ = FirstRetryMs;
    std::deque<Entry> queue_;
    qsizetype sent_ = 0; // entries at the head handed to this connection
    int statusMid_ = -1;
    int offlineMid_ = -1;
    bool offlineAcked_ = false;
    bool awayTold_ = false;
    bool everOnline_ = false;
    qint64 droppedThisOutage_ = 0;
    bool inCall_ = false;
    QString lostReason_; // set by a callback inside a libmosquitto call
    // What a lookup thread reports back to, for as long as this publisher exists.
    struct LookupGuard;
    std::shared_ptr<LookupGuard> lookups_;
    int lookupGeneration_ = 0;
};
