#pragma once

#include "BrokerErrors.h"
#include "PublishSettings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <deque>
#include <memory>

struct mosquitto;
struct mqtt5__property;
typedef struct mqtt5__property mosquitto_property;
class QSocketNotifier;

// Publishes readings to an MQTT broker through libmosquitto, driven by the Qt event loop of the
// thread it lives on: the broker's socket is watched with QSocketNotifier, keep-alive runs on a
// timer, and every libmosquitto call returns at once, so a broker that is slow or away never holds
// up the meter or the local file. The one call that could wait, the lookup of the broker's name,
// runs on a short-lived thread of its own before each attempt; a lookup that hangs (a name server
// that is gone) is left behind when the attempt times out.
//
// It speaks MQTT 5, so that the broker's acknowledgement of each reading says whether it took it:
// a reading the broker refuses (not authorised, quota exceeded, ...) is counted as refused with
// its reason and not sent again; only what the broker accepted counts as delivered. At QoS 0 the
// broker answers nothing, and a reading counts as delivered once it has left on the socket.
//
// Readings wait in a queue in time order until the broker has answered them (QoS 1) or they
// left on the socket (QoS 0); the queue keeps at most `queueLimit` readings and gives up the
// oldest when it is full, said once per outage. While the broker is away the publisher tries
// again after 1 s, doubling the wait up to 30 s; each attempt starts a fresh connection, and what
// the broker had not answered is sent again, so a reading may come twice but never out of order.
// The status topic holds "online" (retained) while connected and the meter answers, "meter
// silent" while it does not; "offline" is the broker's last will, and is published on a clean
// close. The session is a clean one that ends with the connection, so the broker never keeps it,
// or its will, past a restart; and "online" and "meter silent" expire unless renewed
// (StatusExpirySeconds, renewed every StatusRenewMs), so that a broker that kept them across a
// restart without the will still cannot show a publisher that has gone as "online" for long.
// Further retained messages (the meter's metadata, discovery configs) are sent again at every
// connection.
//
// What goes wrong is told with its cause (`problem`); progress and recoveries are notes
// (`message`). Settings the library refuses (a will, an account, TLS) end publishing for the
// run: they would be refused again at every attempt.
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
    // How long a retained "online" or "meter silent" lives at most, and how often it is renewed.
    static constexpr int StatusExpirySeconds = 90;
    static constexpr int StatusRenewMs = 30000;

    // How the run went, for its end: every reading handed to `publish` is in one of these.
    struct Outcome {
        qint64 delivered = 0; // the broker accepted it (QoS 1), or it left on the socket (QoS 0)
        qint64 refused = 0;   // the broker, or the library for the broker's limits, refused it
        qint64 givenUp = 0;   // pushed out of a full queue
        qint64 unsent = 0;    // still waiting at the close, or never sent as publishing had failed
        bool connected = false; // the broker accepted a connection at least once
        qint64 notDelivered() const { return refused + givenUp + unsent; }
    };

    MqttPublisher(PublishSettings settings, int queueLimit, QObject* parent = nullptr);
    ~MqttPublisher() override;

    void start();
    void publish(QByteArray payload);
    // The meter stopped answering (or answers again): the status says "meter silent" ("online").
    void setMeterSilent(bool silent);
    bool meterSilent() const { return meterSilent_; }
    // A retained message kept on `topic` for as long as this runs, sent now when connected and
    // again at every connection; an empty payload is not sent (it would clear the topic).
    void setRetained(const QByteArray& topic, const QByteArray& payload);
    // Sends what it can within CloseMs, then "offline", and ends with `closed`.
    void close();

    bool isOnline() const { return state_ == State::Online; }
    // Complete once `closed` has come.
    const Outcome& outcome() const { return outcome_; }
    int queued() const { return int(queue_.size()); }
    int queueLimit() const { return limit_; }

signals:
    // A note for the user: where readings go, the broker answers again.
    void message(const QString& text);
    // Something went wrong, with its cause: the broker cannot be reached or refused us or a
    // reading, the queue overflowed, readings were not delivered.
    void problem(const QString& text);
    void online();
    // The connection is gone or was not made, with its cause: `refused` when the broker answered
    // with a refusal (a wrong password, not authorised). The publisher tries again.
    void away(const QString& reason, bool refused);
    // After each acknowledgement: the readings still waiting.
    void delivered(int waiting);
    // Publishing has ended; `outcome` tells how it went.
    void closed();

private:
    enum class State { Idle, Connecting, Online, Away, Closed, Failed };
    struct Entry {
        QByteArray payload;
        int mid = 0;
        bool answered = false; // delivered or refused: either way it is not sent again
    };

    void attempt();
    void resolved(int generation, const QString& address, int code, const QString& error);
    void connectTo(const QString& host);
    // False, with publishing ended, when libmosquitto refused a setting.
    bool setUp(int rc, const QString& what);
    void fail(const QString& reason);
    void connectedAnswer(int code);
    void acknowledged(int mid, int reasonCode);
    void refuse(Entry& entry, const QString& reason);
    void statusRefused(const QString& reason);
    void sendStatus();
    void sendRetained(const QByteArray& topic);
    void popAnswered();
    void sendMore();
    void lost(QString reason); // by value: it may be lostReason_, which ending the session clears
    void retryLater();
    void finishClose();
    void endSession();
    void afterCall(int rc);
    void watchSocket();
    QString reasonFor(int rc, int savedErrno) const;
    void logged(mosquitto* m, int level, const char* text);

    static void onConnect(mosquitto*, void* self, int code, int flags, const mosquitto_property*);
    static void onDisconnect(mosquitto*, void* self, int code, const mosquitto_property*);
    static void onPublish(mosquitto*, void* self, int mid, int code, const mosquitto_property*);
    static void onLog(mosquitto*, void* self, int level, const char* text);

    PublishSettings settings_;
    QByteArray readingTopic_;
    QByteArray statusTopic_;
    int limit_;
    State state_ = State::Idle;
    bool closing_ = false;
    mosquitto* mosq_ = nullptr;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    QTimer misc_;
    QTimer retry_;
    QTimer closeDeadline_;
    QTimer renewStatus_;
    QElapsedTimer attemptClock_;
    int retryMs_ = FirstRetryMs;
    std::deque<Entry> queue_;
    qsizetype sent_ = 0; // entries at the head handed to this connection
    int inFlight_ = 0;   // of those, the ones the broker has not answered yet
    bool sending_ = false;
    bool libraryStarted_ = false;
    int statusMid_ = -1;
    bool meterSilent_ = false;
    QMap<QByteArray, QByteArray> retained_; // topic -> payload
    QMap<int, QByteArray> retainedMids_;    // in flight, for a refusal's message
    QSet<QByteArray> retainedRefusalsTold_;
    int offlineMid_ = -1;
    bool offlineAcked_ = false;
    bool awayTold_ = false;
    bool everToldOnline_ = false;
    bool statusRefusalTold_ = false;
    QString toldReason_; // the cause last told of an outage: a new one is told again
    qint64 droppedThisOutage_ = 0;
    QMap<QString, qint64> refusals_; // readings refused, by reason; each reason told once
    Outcome outcome_;
    bool inCall_ = false;
    QString lostReason_;         // set by a callback inside a libmosquitto call
    bool lostByRefusal_ = false; // the broker answered the connection with a refusal
    // What a failed TLS handshake left in the library's log, until the call returns.
    BrokerErrors::TlsFailure tls_;
    // What a lookup thread reports back to, for as long as this publisher exists.
    struct LookupGuard;
    std::shared_ptr<LookupGuard> lookups_;
    int lookupGeneration_ = 0;
};
