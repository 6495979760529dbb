/*
 * Runs a libmosquitto MQTT 5 client on a detached thread that subscribes to the reading, status
 * and meta topics of every meter under the prefix. Connection results and messages come back to
 * the FleetSubscriber's thread as queued calls. The object and the thread share one Shared through
 * a shared_ptr. The destructor clears owner and sets stop under the mutex, then disconnects the
 * client. After that, post drops anything the thread still produces, and run ends and frees the
 * client. failed reports each distinct cause once until tookConnection clears it.
 */
#include "FleetSubscriber.h"

#include "BrokerErrors.h"

#include <QMetaObject>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <mutex>
#include <thread>

namespace {
// This is the keep-alive interval, in seconds, passed to every mosquitto_connect.
constexpr int KeepAliveSeconds = 30;
// This is how long the thread waits after a failed connect or a lost connection before trying
// again.
constexpr int RetryMs = 1000;
} // namespace

// What the thread and this object share; the thread keeps it alive past this object.
struct FleetSubscriber::Shared {
    std::mutex mutex;
    FleetSubscriber* owner = nullptr; // null once the object has gone
    mosquitto* mosq = nullptr;        // while the thread has one
    // stop is atomic because the thread reads it without taking the mutex.
    std::atomic<bool> stop{false};
    PublishSettings broker;
    QByteArrayList topics;

    // Runs `f` on the owner's thread, if there is still an owner.
    template <typename F> void post(F f) {
        // Holding the mutex stops the destructor from clearing owner between the check and the
        // queuing. Pending queued calls for a QObject are discarded when it is deleted.
        const std::lock_guard<std::mutex> lock(mutex);
        if (FleetSubscriber* o = owner)
            QMetaObject::invokeMethod(
                o, [o, f] { f(o); }, Qt::QueuedConnection);
    }
    void fail(const QString& reason) {
        post([reason](FleetSubscriber* o) { o->failed(reason); });
    }

    static void onConnect(mosquitto* m, void* data, int code, int, const mosquitto_property*);
    static void onMessage(mosquitto*, void* data, const mosquitto_message* message,
                          const mosquitto_property*);
    static void onDisconnect(mosquitto*, void* data, int code, const mosquitto_property*);
    static void run(std::shared_ptr<Shared> s);
};

namespace {
void pause(const FleetSubscriber::Shared& s) {
    // Sleeps in 100 ms steps so that a stop is noticed within about 100 ms rather than after the
    // full second.
    for (int waited = 0; waited < RetryMs && !s.stop; waited += 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}
} // namespace

void FleetSubscriber::Shared::onConnect(mosquitto* m, void* data, int code, int,
                                        const mosquitto_property*) {
    auto* s = static_cast<Shared*>(data);
    // A nonzero code is the broker's MQTT 5 reason code. The "refused: " prefix is what failed()
    // looks for and strips.
    if (code != 0) {
        s->fail(
            QStringLiteral("refused: %1").arg(BrokerErrors::connectRefused(code, s->broker.user)));
        return;
    }
    // The client uses a clean session, so the subscriptions are asked for again here on every
    // connect, including reconnections. Each subscription uses QoS 1.
    for (const QByteArray& topic : s->topics)
        mosquitto_subscribe_v5(m, nullptr, topic.constData(), 1, 0, nullptr);
    s->post([](FleetSubscriber* o) { o->tookConnection(); });
}

void FleetSubscriber::Shared::onMessage(mosquitto*, void* data, const mosquitto_message* message,
                                        const mosquitto_property*) {
    auto* s = static_cast<Shared*>(data);
    // The topic and payload are copied now, because libmosquitto owns the message only for the
    // duration of the callback.
    const QString topic = QString::fromUtf8(message->topic);
    const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
    s->post([topic, payload](FleetSubscriber* o) { emit o->received(topic, payload); });
}

void FleetSubscriber::Shared::onDisconnect(mosquitto*, void* data, int code,
                                           const mosquitto_property*) {
    auto* s = static_cast<Shared*>(data);
    // Code 0 means a disconnect that was asked for. During a stop, nothing is reported either.
    if (code == 0 || s->stop)
        return;
    s->fail(BrokerErrors::disconnected(code, 0, s->broker.port));
}

// The thread: connects, listens until told to stop, and connects again after a loss.
void FleetSubscriber::Shared::run(std::shared_ptr<Shared> s) {
    // With a null client id, libmosquitto makes one up, which it allows only for clean sessions.
    // The run's shared_ptr keeps the userdata pointer valid until the thread returns.
    mosquitto* m = mosquitto_new(nullptr, /*clean_session=*/true, s.get());
    if (!m) {
        s->fail(QStringLiteral("out of memory"));
        return;
    }
    // MQTT 5 is chosen before connecting so the v5 callbacks receive reason codes.
    mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_connect_v5_callback_set(m, &Shared::onConnect);
    mosquitto_message_v5_callback_set(m, &Shared::onMessage);
    mosquitto_disconnect_v5_callback_set(m, &Shared::onDisconnect);
    const PublishSettings& b = s->broker;
    QString setUpProblem;
    // The password is passed only when a password file is configured; otherwise only the user name
    // is set.
    if (!b.user.isEmpty() &&
        mosquitto_username_pw_set(m, b.user.toUtf8().constData(),
                                  b.passwordFile.isEmpty() ? nullptr : b.password.constData()) !=
            MOSQ_ERR_SUCCESS)
        setUpProblem = QStringLiteral("the MQTT library refused the user name or the password");
    if (setUpProblem.isEmpty() && b.tls) {
        // Without a CA file the system's certificate authorities are used; otherwise only the
        // given file is trusted.
        const int rc = b.caFile.isEmpty() ? mosquitto_int_option(m, MOSQ_OPT_TLS_USE_OS_CERTS, 1)
                                          : mosquitto_tls_set(m, b.caFile.toLocal8Bit().constData(),
                                                              nullptr, nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS)
            setUpProblem = QStringLiteral("the MQTT library refused TLS (%1)")
                               .arg(QString::fromUtf8(mosquitto_strerror(rc)));
    }
    // A setup failure is reported once, and the thread ends without retrying.
    if (!setUpProblem.isEmpty()) {
        s->fail(setUpProblem);
        mosquitto_destroy(m);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(s->mutex);
        // mosq is published under the lock so the destructor can disconnect this client.
        s->mosq = m;
    }
    const QByteArray host = b.host.toUtf8();
    while (!s->stop) {
        // errno is cleared so that a failed connect reports only what this attempt set.
        errno = 0;
        const int rc = mosquitto_connect(m, host.constData(), b.port, KeepAliveSeconds);
        // stop may have been set while connect was blocking, for example during a slow name
        // lookup.
        if (s->stop)
            break;
        if (rc != MOSQ_ERR_SUCCESS) {
            // A failed connect is reported with the system error, then retried after a pause.
            s->fail(BrokerErrors::disconnected(rc, errno, b.port));
            pause(*s);
            continue;
        }
        // Returns once disconnected on purpose; reconnects by itself after a loss.
        mosquitto_reconnect_delay_set(m, 1, 30, true);
        // loop_forever uses a 1000 ms select timeout and handles one packet per call.
        mosquitto_loop_forever(m, 1000, 1);
        if (!s->stop)
            pause(*s);
    }
    {
        // mosq is cleared under the lock before the client is destroyed, so the destructor never
        // disconnects a freed client.
        const std::lock_guard<std::mutex> lock(s->mutex);
        s->mosq = nullptr;
    }
    mosquitto_destroy(m);
}

FleetSubscriber::FleetSubscriber(PublishSettings broker, QObject* parent)
    : QObject(parent), broker_(std::move(broker)), shared_(std::make_shared<Shared>()) {
    mosquitto_lib_init();
    shared_->owner = this;
    shared_->broker = broker_;
    // This builds the three subscriptions: PREFIX/+/reading, PREFIX/+/status and PREFIX/+/meta.
    for (const char* kind : {"reading", "status", "meta"})
        shared_->topics << (broker_.prefix + QStringLiteral("/+/") + QLatin1String(kind)).toUtf8();
}

FleetSubscriber::~FleetSubscriber() {
    // Taking the lock means the thread cannot be in the middle of publishing or clearing mosq
    // while it is disconnected here.
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->owner = nullptr;
    shared_->stop = true;
    if (shared_->mosq)
        mosquitto_disconnect(shared_->mosq);
}

void FleetSubscriber::start() {
    // The thread holds its own reference to shared_, and nothing waits for it to end.
    std::thread(&Shared::run, shared_).detach();
}

void FleetSubscriber::tookConnection() {
    connected_ = true;
    everConnected_ = true;
    toldReason_.clear();
    emit connected();
}

void FleetSubscriber::failed(const QString& reason) {
    connected_ = false;
    // A repeated cause, such as the same refused connect on each retry, is emitted only once;
    // connected_ is still cleared.
    if (reason == toldReason_)
        return;
    toldReason_ = reason;
    // For example, "refused: bad user name or password" becomes "the broker at HOST refused the
    // connection (bad user name or password)".
    static const QString refused = QStringLiteral("refused: ");
    if (reason.startsWith(refused))
        emit problem(QStringLiteral("the broker at %1 refused the connection (%2)")
                         .arg(broker_.brokerText(), reason.mid(refused.size())));
    else
        emit problem(QStringLiteral("cannot listen to the broker at %1 (%2)")
                         .arg(broker_.brokerText(), reason));
}
