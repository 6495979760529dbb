#include "MqttPublisher.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <mosquitto.h>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <sys/socket.h>

namespace {
// Seconds between keep-alive pings; a broker that hears nothing for 1.5 times this publishes the
// last will.
constexpr int KeepAliveSeconds = 30;
const QByteArray Online = QByteArrayLiteral("online");
const QByteArray Offline = QByteArrayLiteral("offline");
} // namespace

struct MqttPublisher::LookupGuard {
    std::mutex mutex;
    MqttPublisher* owner = nullptr;
};

MqttPublisher::MqttPublisher(PublishSettings settings, int queueLimit, QObject* parent)
    : QObject(parent), settings_(std::move(settings)),
      readingTopic_(settings_.readingTopic().toUtf8()),
      statusTopic_(settings_.statusTopic().toUtf8()), limit_(qMax(1, queueLimit)),
      lookups_(std::make_shared<LookupGuard>()) {
    lookups_->owner = this;
    mosquitto_lib_init();
    // Keep-alive needs a turn well within KeepAliveSeconds; a run at one row a second is awake
    // for its rows anyway, and its CPU should not grow by a wake-up of its own each second.
    misc_.setInterval(MiscMs);
    connect(&misc_, &QTimer::timeout, this, [this] {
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
}

MqttPublisher::~MqttPublisher() {
    {
        const std::lock_guard<std::mutex> lock(lookups_->mutex);
        lookups_->owner = nullptr;
    }
    endSession();
    mosquitto_lib_cleanup();
}

void MqttPublisher::start() {
    if (state_ == State::Idle)
        attempt();
}

void MqttPublisher::publish(QByteArray payload) {
    if (state_ == State::Closed)
        return;
    if (qsizetype(queue_.size()) >= limit_) {
        // The oldest reading gives way; one still with libmosquitto stays, so nothing is sent
        // twice out of order.
        const auto oldest = queue_.begin() + sent_;
        if (oldest != queue_.end()) {
            queue_.erase(oldest);
            if (droppedThisOutage_++ == 0)
                emit message(QStringLiteral("the queue for the broker is full (%1 readings); the "
                                            "oldest are given up until the broker answers")
                                 .arg(limit_));
        }
    }
    queue_.push_back(Entry{std::move(payload)});
    if (state_ == State::Online)
        sendMore();
}

void MqttPublisher::close() {
    switch (state_) {
    case State::Online:
        state_ = State::Closing;
        closeDeadline_.start(CloseMs);
        sendMore();
        return;
    case State::Closing:
    case State::Closed:
        return;
    default:
        retry_.stop();
        endSession();
        state_ = State::Closing;
        finishClose();
    }
}

void MqttPublisher::attempt() {
    if (state_ == State::Closing || state_ == State::Closed)
        return;
    endSession();
    state_ = State::Connecting;
    attemptClock_.start();
    misc_.start();
    const int generation = ++lookupGeneration_;
    std::thread([guard = lookups_, host = settings_.host.toStdString(), generation] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
        QString address, error;
        char text[NI_MAXHOST] = {};
        if (rc == 0 && found &&
            ::getnameinfo(found->ai_addr, found->ai_addrlen, text, sizeof text, nullptr, 0,
                          NI_NUMERICHOST) == 0)
            address = QString::fromLatin1(text);
        else
            error = QString::fromLocal8Bit(::gai_strerror(rc)).toLower();
        if (found)
            ::freeaddrinfo(found);
        const std::lock_guard<std::mutex> lock(guard->mutex);
        if (MqttPublisher* owner = guard->owner)
            QMetaObject::invokeMethod(
                owner,
                [owner, generation, address, error] {
                    owner->resolved(generation, address, error);
                },
                Qt::QueuedConnection);
    }).detach();
}

void MqttPublisher::resolved(int generation, const QString& address, const QString& error) {
    if (generation != lookupGeneration_ || state_ != State::Connecting || mosq_)
        return;
    if (address.isEmpty()) {
        lost(error.isEmpty() ? QStringLiteral("the name is not known") : error);
        return;
    }
    // The name, not the address found: TLS checks the certificate against it, and the library
    // tries each address the name has (IPv6 and IPv4). Its own lookup finds a name server that
    // has just answered.
    connectTo(settings_.host);
}

void MqttPublisher::connectTo(const QString& host) {
    lostReason_.clear();
    mosq_ = mosquitto_new(nullptr, /*clean_session=*/true, this);
    if (!mosq_) {
        lost(QStringLiteral("out of memory"));
        return;
    }
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_max_inflight_messages_set(mosq_, InFlight + 2);
    mosquitto_connect_callback_set(mosq_, &MqttPublisher::onConnect);
    mosquitto_disconnect_callback_set(mosq_, &MqttPublisher::onDisconnect);
    mosquitto_publish_callback_set(mosq_, &MqttPublisher::onPublish);
    mosquitto_will_set(mosq_, statusTopic_.constData(), int(Offline.size()), Offline.constData(), 1,
                       /*retain=*/true);
    if (!settings_.user.isEmpty()) {
        const QByteArray user = settings_.user.toUtf8();
        mosquitto_username_pw_set(mosq_, user.constData(),
                                  settings_.passwordFile.isEmpty()
                                      ? nullptr
                                      : settings_.password.constData());
    }
    if (settings_.tls) {
        int rc = MOSQ_ERR_SUCCESS;
        if (settings_.caFile.isEmpty()) {
            rc = mosquitto_int_option(mosq_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        } else {
            const QByteArray ca = settings_.caFile.toLocal8Bit();
            rc = mosquitto_tls_set(mosq_, ca.constData(), nullptr, nullptr, nullptr, nullptr);
        }
        if (rc != MOSQ_ERR_SUCCESS) {
            lost(QStringLiteral("TLS could not be set up: %1")
                     .arg(QString::fromUtf8(mosquitto_strerror(rc))));
            return;
        }
    }
    const QByteArray hostName = host.toUtf8();
    errno = 0;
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
    if (code != 0) {
        QString text = QString::fromUtf8(mosquitto_connack_string(code));
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        lostReason_ = text.toLower();
        return;
    }
    state_ = State::Online;
    retryMs_ = FirstRetryMs;
    for (Entry& e : queue_)
        if (!e.acked)
            e.mid = 0;
    sent_ = 0;
    statusMid_ = -1;
    mosquitto_publish(mosq_, &statusMid_, statusTopic_.constData(), int(Online.size()),
                      Online.constData(), 1, /*retain=*/true);
    if (awayTold_)
        emit message(QStringLiteral("the broker at %1 answers again; sending %2 queued readings")
                         .arg(settings_.brokerText())
                         .arg(queue_.size()));
    else if (!everOnline_)
        emit message(QStringLiteral("publishing to %1 as %2")
                         .arg(settings_.brokerText(), QString::fromUtf8(readingTopic_)));
    awayTold_ = false;
    everOnline_ = true;
    droppedThisOutage_ = 0;
    emit online();
    sendMore();
}

void MqttPublisher::sendMore() {
    if (!mosq_ || (state_ != State::Online && state_ != State::Closing))
        return;
    int inFlight = 0;
    for (qsizetype i = 0; i < sent_; ++i)
        if (!queue_[size_t(i)].acked)
            ++inFlight;
    while (sent_ < qsizetype(queue_.size()) && inFlight < InFlight) {
        Entry& e = queue_[size_t(sent_)];
        ++sent_;
        if (e.acked)
            continue;
        ++inFlight;
        // The id is set before the message leaves, so an acknowledgement that comes within this
        // call (QoS 0) finds its entry.
        const int rc =
            mosquitto_publish(mosq_, &e.mid, readingTopic_.constData(), int(e.payload.size()),
                              e.payload.constData(), settings_.qos, /*retain=*/false);
        if (rc != MOSQ_ERR_SUCCESS) {
            --sent_;
            if (lostReason_.isEmpty())
                lostReason_ = reasonFor(rc, errno);
            break;
        }
    }
    // Acknowledgements that came within the calls above.
    while (!queue_.empty() && queue_.front().acked && sent_ > 0) {
        queue_.pop_front();
        --sent_;
    }
    if (state_ == State::Closing && queue_.empty() && offlineMid_ < 0 && lostReason_.isEmpty())
        mosquitto_publish(mosq_, &offlineMid_, statusTopic_.constData(), int(Offline.size()),
                          Offline.constData(), 1, /*retain=*/true);
    if (!inCall_)
        afterCall(MOSQ_ERR_SUCCESS);
}

void MqttPublisher::acknowledged(int mid) {
    if (mid == statusMid_)
        return;
    if (mid == offlineMid_) {
        offlineAcked_ = true;
        QMetaObject::invokeMethod(this, &MqttPublisher::finishClose, Qt::QueuedConnection);
        return;
    }
    for (qsizetype i = 0; i < sent_; ++i) {
        Entry& e = queue_[size_t(i)];
        if (e.mid == mid && !e.acked) {
            e.acked = true;
            break;
        }
    }
    bool popped = false;
    while (!queue_.empty() && queue_.front().acked && sent_ > 0) {
        queue_.pop_front();
        --sent_;
        popped = true;
    }
    if (popped) {
        emit delivered(int(queue_.size()));
        sendMore();
    }
}

void MqttPublisher::lost(QString reason) {
    const bool wasOnline = state_ == State::Online;
    endSession();
    if (state_ == State::Closing) {
        finishClose();
        return;
    }
    state_ = State::Away;
    if (!awayTold_) {
        awayTold_ = true;
        if (wasOnline)
            emit message(QStringLiteral("the broker at %1 went away (%2); %3 readings queued, "
                                        "trying again")
                             .arg(settings_.brokerText(), reason)
                             .arg(queue_.size()));
        else
            emit message(QStringLiteral("cannot reach the broker at %1 (%2); readings are "
                                        "queued (up to %3) until it answers, trying again")
                             .arg(settings_.brokerText(), reason)
                             .arg(limit_));
    }
    retryLater();
}

void MqttPublisher::retryLater() {
    retry_.start(retryMs_);
    retryMs_ = qMin(retryMs_ * 2, LongestRetryMs);
}

void MqttPublisher::finishClose() {
    if (state_ != State::Closing)
        return;
    closeDeadline_.stop();
    if (mosq_ && offlineAcked_) {
        // A clean goodbye: the broker keeps the "offline" just published and drops the will.
        mosquitto_disconnect(mosq_);
        mosquitto_loop_write(mosq_, 1);
    }
    // Otherwise the socket just closes, and the broker publishes the last will "offline".
    endSession();
    state_ = State::Closed;
    const int unsent = int(queue_.size());
    if (unsent > 0)
        emit message(QStringLiteral("%1 readings were not published to the broker").arg(unsent));
    QMetaObject::invokeMethod(
        this, [this, unsent] { emit closed(unsent); }, Qt::QueuedConnection);
}

void MqttPublisher::endSession() {
    misc_.stop();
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
    statusMid_ = -1;
    lostReason_.clear();
}

QString MqttPublisher::reasonFor(int rc, int savedErrno) const {
    if (rc == MOSQ_ERR_ERRNO && savedErrno != 0)
        return QString::fromLocal8Bit(std::strerror(savedErrno)).toLower();
    if (rc == MOSQ_ERR_ERRNO || rc == MOSQ_ERR_CONN_LOST)
        return QStringLiteral("connection lost");
    QString text = QString::fromUtf8(mosquitto_strerror(rc));
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.left(1).toLower() + text.mid(1);
}

void MqttPublisher::onConnect(mosquitto*, void* self, int code) {
    static_cast<MqttPublisher*>(self)->connectedAnswer(code);
}

void MqttPublisher::onDisconnect(mosquitto*, void* self, int code) {
    auto* p = static_cast<MqttPublisher*>(self);
    if (p->lostReason_.isEmpty())
        p->lostReason_ = p->reasonFor(code, 0);
}

void MqttPublisher::onPublish(mosquitto*, void* self, int mid) {
    static_cast<MqttPublisher*>(self)->acknowledged(mid);
}
