/*
 * Publishes queued readings, a status, a last will and retained topics to an MQTT 5 broker through
 * libmosquitto, driven from the Qt event loop. Socket notifiers run the library's reads and
 * writes, and the misc_ timer runs its keep-alive. Each attempt first looks the host up on a
 * detached thread; the answer is posted back and dropped if stale, and only then is the client
 * created. Library callbacks only record an answer or a reason. afterCall, run after each library
 * call, turns a recorded reason into lost(), which ends the session and retries later. close()
 * sends what is queued, then "offline", then disconnects.
 */
#include "MqttPublisher.h"

#include <QSocketNotifier>
#include <cerrno>
#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <sys/socket.h>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace {
// Seconds between keep-alive pings; a broker that hears nothing for 1.5 times this publishes the
// last will.
constexpr int KeepAliveSeconds = 30;
// Status payloads, each retained at QoS 1. Online or Silent is chosen by meterSilent_; Offline is
// both the last will and the goodbye close() publishes.
const QByteArray Online = QByteArrayLiteral("online");
const QByteArray Silent = QByteArrayLiteral("meter silent");
const QByteArray Offline = QByteArrayLiteral("offline");

// "1 reading was" / "3 readings were".
QString readingsWere(qint64 n) {
    return n == 1 ? QStringLiteral("1 reading was") : QStringLiteral("%1 readings were").arg(n);
}

// Errors of mosquitto_publish that come from what the broker said it takes (its largest packet,
// its highest QoS): the reading is refused, and sending it again would be refused again.
bool refusedForTheBrokersLimits(int rc) {
    return rc == MOSQ_ERR_OVERSIZE_PACKET || rc == MOSQ_ERR_PAYLOAD_SIZE ||
           rc == MOSQ_ERR_QOS_NOT_SUPPORTED || rc == MOSQ_ERR_RETAIN_NOT_SUPPORTED;
}

// Turns the library's message into a clause for the middle of a sentence: trailing dots go and the
// first letter is lowered, so "Text." becomes "text".
QString libraryText(int rc) {
    QString text = QString::fromUtf8(mosquitto_strerror(rc));
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.left(1).toLower() + text.mid(1);
}

// Why the broker's certificate was refused. libmosquitto hands out its TLS session but not the
// result of the certificate check; the OpenSSL it loaded has it, and is asked here by name so
// that the answer comes from the very library that did the check.
void readVerifyResult(mosquitto* m, BrokerErrors::TlsFailure& failure) {
#ifdef Q_OS_UNIX
    using GetResult = long (*)(const void*);
    using ResultText = const char* (*)(long);
    // Looked up once per process among the libraries already loaded. A null result means the
    // symbol is absent, and the function then records nothing.
    static const auto getResult =
        reinterpret_cast<GetResult>(::dlsym(RTLD_DEFAULT, "SSL_get_verify_result"));
    static const auto resultText =
        reinterpret_cast<ResultText>(::dlsym(RTLD_DEFAULT, "X509_verify_cert_error_string"));
    void* ssl = mosquitto_ssl_get(m);
    if (!ssl || !getResult)
        return;
    const long result = getResult(ssl);
    // 0 is OpenSSL's X509_V_OK: the certificate passed its check, so nothing is recorded and other
    // details explain the failure.
    if (result == 0)
        return;
    failure.verifyResult = result;
    // Without the text function, only the number is given.
    failure.verifyText =
        resultText ? QString::fromUtf8(resultText(result)) : QStringLiteral("code %1").arg(result);
#else
    // Elsewhere the library's own words tell that the certificate was refused, not why.
    Q_UNUSED(m);
    Q_UNUSED(failure);
#endif
}

} // namespace

// Shared by the publisher and each lookup thread it starts. The destructor clears owner under the
// mutex, and a thread posts only while holding that mutex, so nothing is posted to a destroyed
// publisher.
struct MqttPublisher::LookupGuard {
    std::mutex mutex;
    MqttPublisher* owner = nullptr;
};

// limit_ is at least 1, so a zero or negative queueLimit still keeps one reading.
MqttPublisher::MqttPublisher(PublishSettings settings, int queueLimit, QObject* parent)
    : QObject(parent), settings_(std::move(settings)),
      readingTopic_(settings_.readingTopic().toUtf8()),
      statusTopic_(settings_.statusTopic().toUtf8()), limit_(qMax(1, queueLimit)),
      lookups_(std::make_shared<LookupGuard>()) {
    lookups_->owner = this;
    // Remembered so that start() fails with a message instead of connecting, and so that cleanup
    // runs only after a successful init.
    libraryStarted_ = mosquitto_lib_init() == MOSQ_ERR_SUCCESS;
    // Keep-alive needs a turn well within KeepAliveSeconds; a run at one row a second is awake
    // for its rows anyway, and its CPU should not grow by a wake-up of its own each second.
    misc_.setInterval(MiscMs);
    connect(&misc_, &QTimer::timeout, this, [this] {
        // The attempt clock starts before the name lookup, so AttemptMs covers the lookup, the
        // connection and the broker's answer together.
        if (state_ == State::Connecting && attemptClock_.elapsed() > AttemptMs) {
            lost(QStringLiteral("no answer within %1 s").arg(AttemptMs / 1000));
            return;
        }
        if (!mosq_)
            return;
        afterCall(mosquitto_loop_misc(mosq_));
        // Records that TLS has already taken off the socket raise no notifier of their own.
        if (mosq_ && settings_.tls)
            afterCall(mosquitto_loop_read(mosq_, 1));
    });
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &MqttPublisher::attempt);
    closeDeadline_.setSingleShot(true);
    connect(&closeDeadline_, &QTimer::timeout, this, &MqttPublisher::finishClose);
    renewStatus_.setInterval(StatusRenewMs);
    // The status carries a message expiry. Publishing it again each StatusRenewMs while online
    // keeps a current copy retained.
    connect(&renewStatus_, &QTimer::timeout, this, [this] {
        if (state_ == State::Online && !closing_)
            sendStatus();
    });
}

MqttPublisher::~MqttPublisher() {
    {
        // Cleared first and under the lock, so a lookup that finishes during or after destruction
        // posts nothing.
        const std::lock_guard<std::mutex> lock(lookups_->mutex);
        lookups_->owner = nullptr;
    }
    endSession();
    if (libraryStarted_)
        mosquitto_lib_cleanup();
}

void MqttPublisher::start() {
    if (state_ != State::Idle)
        return;
    if (!libraryStarted_) {
        fail(QStringLiteral("the MQTT library did not start"));
        return;
    }
    attempt();
}

void MqttPublisher::publish(QByteArray payload) {
    // After close(), readings are dropped without being counted. After a permanent failure, each
    // one is counted as unsent.
    if (state_ == State::Closed)
        return;
    if (state_ == State::Failed) {
        ++outcome_.unsent;
        return;
    }
    // When the queue is full, the first entry not yet handed to libmosquitto (index sent_) is
    // erased. With limit 3, queue [A handed, B, C] and sent_ 1, B goes and D is appended: [A, C,
    // D]. If every entry has been handed, nothing is erased.
    if (qsizetype(queue_.size()) >= limit_) {
        // The oldest reading gives way; one still with libmosquitto stays, so nothing is sent
        // twice out of order.
        const auto oldest = queue_.begin() + sent_;
        if (oldest != queue_.end()) {
            queue_.erase(oldest);
            ++outcome_.givenUp;
            if (droppedThisOutage_++ == 0)
                emit problem(QStringLiteral("the queue for the broker is full (%1 readings); the "
                                            "oldest are given up until the broker answers")
                                 .arg(limit_));
        }
    }
    queue_.push_back(Entry{std::move(payload)});
    if (state_ == State::Online)
        sendMore();
}

void MqttPublisher::close() {
    if (closing_ || state_ == State::Closed)
        return;
    // closing_ stops retries, and sendMore publishes "offline" once the queue is empty. CloseMs
    // bounds the wait through finishClose.
    closing_ = true;
    // A connection on its way, or readings still with the broker, get a moment to finish.
    if (state_ == State::Online || state_ == State::Connecting) {
        closeDeadline_.start(CloseMs);
        sendMore();
        return;
    }
    finishClose();
}

void MqttPublisher::attempt() {
    if (closing_ || state_ == State::Closed || state_ == State::Failed)
        return;
    endSession();
    state_ = State::Connecting;
    attemptClock_.start();
    misc_.start();
    // Each attempt gets a new generation, and resolved() ignores the answer of any earlier lookup
    // that finishes late.
    const int generation = ++lookupGeneration_;
    // getaddrinfo blocks, so it runs on a detached thread holding copies of the host name and of
    // the shared guard.
    std::thread([guard = lookups_, host = settings_.host.toStdString(), generation] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
        QString address, error;
        char text[NI_MAXHOST] = {};
        // Only the first address is turned into numeric text, which shows the name resolves; an
        // empty address means the lookup failed.
        if (rc == 0 && found &&
            ::getnameinfo(found->ai_addr, found->ai_addrlen, text, sizeof text, nullptr, 0,
                          NI_NUMERICHOST) == 0)
            address = QString::fromLatin1(text);
        else
            error = QString::fromLocal8Bit(::gai_strerror(rc)).toLower();
        if (found)
            ::freeaddrinfo(found);
        // The lock is held across the check and the post, so the destructor cannot clear owner in
        // between.
        const std::lock_guard<std::mutex> lock(guard->mutex);
        if (MqttPublisher* owner = guard->owner)
            QMetaObject::invokeMethod(
                owner,
                [owner, generation, address, rc, error] {
                    owner->resolved(generation, address, rc, error);
                },
                Qt::QueuedConnection);
    }).detach();
}

void MqttPublisher::resolved(int generation, const QString& address, int code,
                             const QString& error) {
    // Stale answers are dropped: a newer attempt began, the attempt already ended, or a client
    // already exists.
    if (generation != lookupGeneration_ || state_ != State::Connecting || mosq_)
        return;
    if (address.isEmpty()) {
        lost(BrokerErrors::lookupFailed(code, error));
        return;
    }
    // The name, not the address found: TLS checks the certificate against it, and the library
    // tries each address the name has (IPv6 and IPv4). Its own lookup finds a name server that
    // has just answered.
    connectTo(settings_.host);
}

// Any option the library refuses is taken as permanent: fail() ends publishing for the run instead
// of retrying.
bool MqttPublisher::setUp(int rc, const QString& what) {
    if (rc == MOSQ_ERR_SUCCESS)
        return true;
    fail(QStringLiteral("the MQTT library refused %1 (%2)").arg(what, libraryText(rc)));
    return false;
}

void MqttPublisher::connectTo(const QString& host) {
    lostReason_.clear();
    lostByRefusal_ = false;
    tls_ = {};
    // A null client id with a clean session lets libmosquitto choose an id. this becomes the
    // userdata that the static callbacks cast back.
    mosq_ = mosquitto_new(nullptr, /*clean_session=*/true, this);
    if (!mosq_) {
        lost(QStringLiteral("out of memory"));
        return;
    }
    mosquitto_connect_v5_callback_set(mosq_, &MqttPublisher::onConnect);
    mosquitto_disconnect_v5_callback_set(mosq_, &MqttPublisher::onDisconnect);
    mosquitto_publish_v5_callback_set(mosq_, &MqttPublisher::onPublish);
    mosquitto_log_callback_set(mosq_, &MqttPublisher::onLog);
    // The last will is "offline", retained at QoS 1, so the broker marks the meter offline itself
    // when the connection dies without a goodbye.
    if (!setUp(mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5),
               QStringLiteral("MQTT 5")) ||
        !setUp(mosquitto_int_option(mosq_, MOSQ_OPT_SEND_MAXIMUM, InFlight + 2),
               QStringLiteral("the number of readings in flight")) ||
        !setUp(mosquitto_will_set_v5(mosq_, statusTopic_.constData(), int(Offline.size()),
                                     Offline.constData(), 1, /*retain=*/true, nullptr),
               QStringLiteral("the last will on %1").arg(QString::fromUtf8(statusTopic_))))
        return;
    if (!settings_.user.isEmpty()) {
        const QByteArray user = settings_.user.toUtf8();
        // The password is passed only when a password file was given; otherwise the user name goes
        // alone.
        if (!setUp(mosquitto_username_pw_set(
                       mosq_, user.constData(),
                       settings_.passwordFile.isEmpty() ? nullptr : settings_.password.constData()),
                   QStringLiteral("the user name or the password")))
            return;
    }
    if (settings_.tls) {
        if (settings_.caFile.isEmpty()) {
            // With no CA file, the operating system's certificate store checks the broker.
            if (!setUp(mosquitto_int_option(mosq_, MOSQ_OPT_TLS_USE_OS_CERTS, 1),
                       QStringLiteral("TLS with the system's certificate authorities")))
                return;
        } else {
            const QByteArray ca = settings_.caFile.toLocal8Bit();
            if (!setUp(mosquitto_tls_set(mosq_, ca.constData(), nullptr, nullptr, nullptr, nullptr),
                       QStringLiteral("TLS with the CA file %1").arg(settings_.caFile)))
                return;
        }
    }
    const QByteArray hostName = host.toUtf8();
    // errno is cleared before the call and saved right after it, so reasonFor sees what this
    // connect left rather than a later value.
    errno = 0;
    // Marks that callbacks may run inside the library. sendMore, setMeterSilent and setRetained
    // then leave afterCall to the code that follows the call.
    inCall_ = true;
    const int rc =
        mosquitto_connect_async(mosq_, hostName.constData(), settings_.port, KeepAliveSeconds);
    const int savedErrno = errno;
    inCall_ = false;
    if (rc != MOSQ_ERR_SUCCESS) {
        lost(reasonFor(rc, savedErrno));
        return;
    }
    watchSocket();
}

// A permanent end: queued readings become unsent, and publish() counts each later one the same
// way. No retry is scheduled.
void MqttPublisher::fail(const QString& reason) {
    retry_.stop();
    endSession();
    state_ = State::Failed;
    outcome_.unsent += qint64(queue_.size());
    queue_.clear();
    emit problem(QStringLiteral("cannot publish to %1: %2; no reading of this run goes to the "
                                "broker")
                     .arg(settings_.brokerText(), reason));
    if (closing_)
        finishClose();
}

void MqttPublisher::watchSocket() {
    const int fd = mosquitto_socket(mosq_);
    if (fd < 0) {
        lost(QStringLiteral("no socket"));
        return;
    }
    readNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this, [this] {
        if (!mosq_)
            return;
        inCall_ = true;
        const int rc = mosquitto_loop_read(mosq_, 1);
        inCall_ = false;
        afterCall(rc);
    });
    // The write notifier is enabled only while the library has data to write (set in afterCall);
    // otherwise a writable socket would keep firing it.
    writeNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    connect(writeNotifier_, &QSocketNotifier::activated, this, [this] {
        if (!mosq_)
            return;
        inCall_ = true;
        const int rc = mosquitto_loop_write(mosq_, 1);
        inCall_ = false;
        afterCall(rc);
    });
    afterCall(MOSQ_ERR_SUCCESS);
}

void MqttPublisher::afterCall(int rc) {
    if (!mosq_)
        return;
    // The first reason wins, so one recorded by a callback during the call, such as a connect
    // refusal, is kept over the return code.
    if (rc != MOSQ_ERR_SUCCESS && lostReason_.isEmpty())
        lostReason_ = reasonFor(rc, errno);
    if (!lostReason_.isEmpty()) {
        lost(lostReason_);
        return;
    }
    if (writeNotifier_)
        writeNotifier_->setEnabled(mosquitto_want_write(mosq_));
}

void MqttPublisher::connectedAnswer(int code) {
    // A refusal is only recorded here, inside the read call. afterCall then finds lostReason_ and
    // calls lost(), which reports it as a refusal.
    if (code != 0) {
        lostReason_ = BrokerErrors::connectRefused(code, settings_.user);
        lostByRefusal_ = true;
        return;
    }
    state_ = State::Online;
    outcome_.connected = true;
    retryMs_ = FirstRetryMs;
    // Each entry not yet answered is sent again on this connection, starting from the front of the
    // queue; answered entries are skipped and popped.
    for (Entry& e : queue_)
        if (!e.answered)
            e.mid = 0;
    sent_ = 0;
    inFlight_ = 0;
    statusMid_ = -1;
    sendStatus();
    // A failed status send recorded a connection error, and afterCall ends this session once the
    // read returns.
    if (!lostReason_.isEmpty())
        return;
    renewStatus_.start();
    // What the broker may have lost with a restart, or never had: sent at every connection.
    for (auto it = retained_.cbegin(); it != retained_.cend() && lostReason_.isEmpty(); ++it)
        sendRetained(it.key());
    if (!lostReason_.isEmpty())
        return;
    if (awayTold_)
        emit message(QStringLiteral("the broker at %1 answers again; sending %2 queued readings")
                         .arg(settings_.brokerText())
                         .arg(queue_.size()));
    else if (!everToldOnline_)
        emit message(QStringLiteral("publishing to %1 as %2")
                         .arg(settings_.brokerText(), QString::fromUtf8(readingTopic_)));
    awayTold_ = false;
    toldReason_.clear();
    everToldOnline_ = true;
    droppedThisOutage_ = 0;
    emit online();
    sendMore();
}

// Reported once for the publisher's life, since statusRefusalTold_ is never reset.
void MqttPublisher::statusRefused(const QString& reason) {
    if (statusRefusalTold_)
        return;
    statusRefusalTold_ = true;
    emit problem(QStringLiteral("the broker refused the status \"%1\" on %2 (%3)")
                     .arg(QString::fromUtf8(meterSilent_ ? Silent : Online),
                          QString::fromUtf8(statusTopic_), reason));
}

void MqttPublisher::sendStatus() {
    if (!mosq_ || state_ != State::Online)
        return;
    const QByteArray& text = meterSilent_ ? Silent : Online;
    mosquitto_property* properties = nullptr;
    mosquitto_property_add_int32(&properties, MQTT_PROP_MESSAGE_EXPIRY_INTERVAL,
                                 StatusExpirySeconds);
    const int rc =
        mosquitto_publish_v5(mosq_, &statusMid_, statusTopic_.constData(), int(text.size()),
                             text.constData(), 1, /*retain=*/true, properties);
    mosquitto_property_free_all(&properties);
    if (rc == MOSQ_ERR_SUCCESS)
        return;
    // A refusal over the broker's limits is only reported. Any other error is recorded as a lost
    // connection for afterCall.
    if (!refusedForTheBrokersLimits(rc)) {
        if (lostReason_.isEmpty())
            lostReason_ = reasonFor(rc, errno);
        return;
    }
    statusRefused(libraryText(rc));
}

void MqttPublisher::setMeterSilent(bool silent) {
    // Only a change is sent. While not online, connectedAnswer sends the current value at the next
    // connection.
    if (silent == meterSilent_)
        return;
    meterSilent_ = silent;
    if (state_ == State::Online && !closing_) {
        sendStatus();
        // Outside a library call nothing else runs afterCall, which enables the write notifier for
        // this message or acts on a recorded error.
        if (!inCall_)
            afterCall(MOSQ_ERR_SUCCESS);
    }
}

void MqttPublisher::setRetained(const QByteArray& topic, const QByteArray& payload) {
    // Empty payloads and repeats of the stored payload are ignored. A topic is stored even while
    // away, because connectedAnswer sends each stored topic at every connection.
    if (payload.isEmpty() || retained_.value(topic) == payload)
        return;
    retained_.insert(topic, payload);
    if (state_ == State::Online && !closing_) {
        sendRetained(topic);
        if (!inCall_)
            afterCall(MOSQ_ERR_SUCCESS);
    }
}

void MqttPublisher::sendRetained(const QByteArray& topic) {
    if (!mosq_)
        return;
    const QByteArray payload = retained_.value(topic);
    int mid = 0;
    const int rc = mosquitto_publish_v5(mosq_, &mid, topic.constData(), int(payload.size()),
                                        payload.constData(), 1, /*retain=*/true, nullptr);
    if (rc == MOSQ_ERR_SUCCESS) {
        // Kept so acknowledged() can name the topic a refusal belongs to; endSession clears the
        // map.
        retainedMids_.insert(mid, topic);
        return;
    }
    if (!refusedForTheBrokersLimits(rc)) {
        if (lostReason_.isEmpty())
            lostReason_ = reasonFor(rc, errno);
        return;
    }
    if (!retainedRefusalsTold_.contains(topic)) {
        retainedRefusalsTold_.insert(topic);
        emit problem(QStringLiteral("the broker refused %1 (%2)")
                         .arg(QString::fromUtf8(topic), libraryText(rc)));
    }
}

void MqttPublisher::sendMore() {
    // sending_ blocks re-entry, because an acknowledgement that arrives within
    // mosquitto_publish_v5 calls acknowledged(), which calls sendMore.
    if (!mosq_ || state_ != State::Online || sending_)
        return;
    sending_ = true;
    // sent_ indexes the first entry not yet handed to the library, and inFlight_ counts handed
    // entries without an answer. Example: with 5 entries, sent_ 2 and inFlight_ one below
    // InFlight, entry 2 is published and sent_ becomes 3.
    while (sent_ < qsizetype(queue_.size()) && inFlight_ < InFlight) {
        Entry& e = queue_[size_t(sent_)];
        ++sent_;
        if (e.answered)
            continue;
        ++inFlight_;
        // The id is set before the message leaves, so an answer that comes within this call
        // (QoS 0) finds its entry.
        const int rc =
            mosquitto_publish_v5(mosq_, &e.mid, readingTopic_.constData(), int(e.payload.size()),
                                 e.payload.constData(), settings_.qos, /*retain=*/false, nullptr);
        if (rc == MOSQ_ERR_SUCCESS)
            continue;
        --inFlight_;
        // The reading is marked answered and counted, and the loop goes on to the next entry.
        if (refusedForTheBrokersLimits(rc)) {
            refuse(queue_[size_t(sent_ - 1)], libraryText(rc));
            continue;
        }
        // On any other error the entry is taken back as not handed, the reason is recorded, and
        // the loop stops.
        --sent_;
        if (lostReason_.isEmpty())
            lostReason_ = reasonFor(rc, errno);
        break;
    }
    sending_ = false;
    popAnswered();
    // While closing and with an empty queue, "offline" is sent once (offlineMid_ is then no longer
    // negative). Its acknowledgement lets finishClose disconnect cleanly.
    if (closing_ && queue_.empty() && offlineMid_ < 0 && lostReason_.isEmpty()) {
        const int rc = mosquitto_publish_v5(mosq_, &offlineMid_, statusTopic_.constData(),
                                            int(Offline.size()), Offline.constData(), 1,
                                            /*retain=*/true, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            // The connection just closes, and the broker publishes the last will "offline".
            offlineMid_ = -1;
            QMetaObject::invokeMethod(this, &MqttPublisher::finishClose, Qt::QueuedConnection);
        }
    }
    if (!inCall_)
        afterCall(MOSQ_ERR_SUCCESS);
}

void MqttPublisher::refuse(Entry& entry, const QString& reason) {
    entry.answered = true;
    ++outcome_.refused;
    // refusals_ counts by reason for the summary in finishClose; each reason is reported only the
    // first time it occurs.
    ++refusals_[reason];
    if (refusals_.value(reason) == 1)
        emit problem(QStringLiteral("the broker refused a reading on %1 (%2); readings it "
                                    "refuses are counted, not sent again")
                         .arg(QString::fromUtf8(readingTopic_), reason));
}

void MqttPublisher::popAnswered() {
    bool popped = false;
    // Pops only from the front, so an answered entry waits behind an unanswered one and order is
    // kept; sent_ moves back with each pop.
    while (!queue_.empty() && queue_.front().answered && sent_ > 0) {
        queue_.pop_front();
        --sent_;
        popped = true;
    }
    if (popped)
        emit delivered(int(queue_.size()));
}

void MqttPublisher::acknowledged(int mid, int reasonCode) {
    // MQTT 5 answers with 0 or another code below 128 ("no matching subscribers") when it took
    // the message, and with 128 or more when it did not.
    const bool taken = reasonCode < 128;
    // The answer is matched in turn against the status, the retained topics, the goodbye and then
    // the readings handed out.
    if (mid == statusMid_) {
        if (!taken)
            statusRefused(BrokerErrors::publishRefused(reasonCode));
        return;
    }
    if (const auto it = retainedMids_.find(mid); it != retainedMids_.end()) {
        const QByteArray topic = it.value();
        retainedMids_.erase(it);
        if (!taken && !retainedRefusalsTold_.contains(topic)) {
            retainedRefusalsTold_.insert(topic);
            emit problem(
                QStringLiteral("the broker refused %1 (%2)")
                    .arg(QString::fromUtf8(topic), BrokerErrors::publishRefused(reasonCode)));
        }
        return;
    }
    if (mid == offlineMid_) {
        // Refused, the connection just closes and the broker publishes the last will.
        offlineAcked_ = taken;
        QMetaObject::invokeMethod(this, &MqttPublisher::finishClose, Qt::QueuedConnection);
        return;
    }
    // Only entries before sent_ were handed out; the first unanswered entry with this mid is the
    // match.
    for (qsizetype i = 0; i < sent_; ++i) {
        Entry& e = queue_[size_t(i)];
        if (e.mid == mid && !e.answered) {
            --inFlight_;
            if (taken) {
                e.answered = true;
                ++outcome_.delivered;
            } else {
                refuse(e, BrokerErrors::publishRefused(reasonCode));
            }
            break;
        }
    }
    popAnswered();
    sendMore();
}

void MqttPublisher::lost(QString reason) {
    const bool wasOnline = state_ == State::Online;
    const bool refusal = lostByRefusal_;
    endSession();
    // While closing, a lost connection ends the close instead of scheduling a retry.
    if (closing_) {
        finishClose();
        return;
    }
    state_ = State::Away;
    // away is emitted for every loss, but the problem text only when the reason differs from the
    // last one reported, so a broker that stays down is reported once.
    emit away(reason, refusal);
    if (!awayTold_ || reason != toldReason_) {
        awayTold_ = true;
        toldReason_ = reason;
        if (wasOnline)
            emit problem(QStringLiteral("the broker at %1 went away (%2); %3 readings queued, "
                                        "trying again")
                             .arg(settings_.brokerText(), reason)
                             .arg(queue_.size()));
        else if (refusal)
            emit problem(QStringLiteral("the broker at %1 refused the connection (%2); readings "
                                        "are queued (up to %3), trying again")
                             .arg(settings_.brokerText(), reason)
                             .arg(limit_));
        else
            emit problem(QStringLiteral("cannot reach the broker at %1 (%2); readings are "
                                        "queued (up to %3) until it answers, trying again")
                             .arg(settings_.brokerText(), reason)
                             .arg(limit_));
    }
    retryLater();
}

void MqttPublisher::retryLater() {
    // Delays double from FirstRetryMs up to LongestRetryMs (s, 2s, 4s and so on), and
    // connectedAnswer resets them.
    retry_.start(retryMs_);
    retryMs_ = qMin(retryMs_ * 2, LongestRetryMs);
}

void MqttPublisher::finishClose() {
    // Reached from the deadline, the goodbye's answer, a failure or a loss; only the first call
    // acts.
    if (state_ == State::Closed)
        return;
    closeDeadline_.stop();
    retry_.stop();
    if (mosq_ && offlineAcked_) {
        // A clean goodbye: the broker keeps the "offline" just published and drops the will. A
        // goodbye that cannot be sent leaves the same "offline" to the will.
        if (mosquitto_disconnect_v5(mosq_, MQTT_RC_NORMAL_DISCONNECTION, nullptr) ==
            MOSQ_ERR_SUCCESS)
            mosquitto_loop_write(mosq_, 1);
    }
    // Otherwise the socket just closes, and the broker publishes the last will "offline".
    endSession();
    state_ = State::Closed;
    outcome_.unsent += qint64(queue_.size());
    queue_.clear();
    if (outcome_.refused > 0) {
        QStringList reasons;
        // A single reason is given alone; several reasons each carry their count, such as "a: 2;
        // b: 1".
        for (auto it = refusals_.cbegin(); it != refusals_.cend(); ++it)
            reasons << (refusals_.size() == 1
                            ? it.key()
                            : QStringLiteral("%1: %2").arg(it.key()).arg(it.value()));
        emit problem(QStringLiteral("%1 refused by the broker (%2)")
                         .arg(readingsWere(outcome_.refused), reasons.join(QStringLiteral("; "))));
    }
    // Adds readings left queued or counted while failed to those dropped from a full queue.
    if (const qint64 missing = outcome_.unsent + outcome_.givenUp; missing > 0)
        emit problem(QStringLiteral("%1 not published to the broker%2")
                         .arg(readingsWere(missing),
                              outcome_.givenUp > 0
                                  ? QStringLiteral(" (%1 given up while the queue was full)")
                                        .arg(outcome_.givenUp)
                                  : QString()));
    // Queued, so closed arrives after close() returns even when the close finished within it.
    QMetaObject::invokeMethod(this, &MqttPublisher::closed, Qt::QueuedConnection);
}

// Ends the client and its per-connection counters. The queue, state_ and outcome_ are left for the
// caller.
void MqttPublisher::endSession() {
    misc_.stop();
    renewStatus_.stop();
    retainedMids_.clear();
    // A notifier may be the one whose signal is being handled: it goes once that has returned.
    for (QSocketNotifier** n : {&readNotifier_, &writeNotifier_})
        if (*n) {
            (*n)->setEnabled(false);
            (*n)->deleteLater();
            *n = nullptr;
        }
    if (mosq_) {
        mosquitto_destroy(mosq_);
        mosq_ = nullptr;
    }
    sent_ = 0;
    inFlight_ = 0;
    statusMid_ = -1;
    lostReason_.clear();
    lostByRefusal_ = false;
}

QString MqttPublisher::reasonFor(int rc, int savedErrno) const {
    // A TLS error with details gathered from the log gets the TLS explanation; anything else is
    // explained by return code, errno and port.
    if (rc == MOSQ_ERR_TLS && tls_.any())
        return BrokerErrors::tlsFailed(tls_, settings_.host, settings_.caFile);
    return BrokerErrors::disconnected(rc, savedErrno, settings_.port);
}

void MqttPublisher::logged(mosquitto* m, int level, const char* text) {
    // Only error lines are read, to gather the TLS details reasonFor uses; connectTo resets them
    // for each client.
    if (!(level & MOSQ_LOG_ERR) || !text)
        return;
    const QString line = QString::fromUtf8(text);
    if (line.contains(QLatin1String("host name verification failed")))
        tls_.hostNameRefused = true;
    if (line.startsWith(QLatin1String("OpenSSL Error"))) {
        // "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed"
        tls_.sslError = line.section(QLatin1Char(':'), -1).trimmed();
        if (tls_.verifyResult == 0)
            readVerifyResult(m, tls_);
    }
}

void MqttPublisher::onConnect(mosquitto*, void* self, int code, int, const mosquitto_property*) {
    // self is the publisher given to mosquitto_new. These trampolines run inside libmosquitto
    // calls made by this object's own code.
    static_cast<MqttPublisher*>(self)->connectedAnswer(code);
}

void MqttPublisher::onDisconnect(mosquitto*, void* self, int code, const mosquitto_property*) {
    auto* p = static_cast<MqttPublisher*>(self);
    // Keeps an earlier reason, such as a connect refusal; the disconnect code is explained without
    // an errno.
    if (p->lostReason_.isEmpty())
        p->lostReason_ = p->reasonFor(code, 0);
}

void MqttPublisher::onPublish(mosquitto*, void* self, int mid, int code,
                              const mosquitto_property*) {
    static_cast<MqttPublisher*>(self)->acknowledged(mid, code);
}

void MqttPublisher::onLog(mosquitto* m, void* self, int level, const char* text) {
    static_cast<MqttPublisher*>(self)->logged(m, level, text);
}
