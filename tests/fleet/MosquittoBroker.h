#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

// A real mosquitto broker on a free loopback port, for one test. Sessions and retained messages
// persist across stop() and start(), as on a broker that restarts.
class MosquittoBroker {
public:
    // `extra`: further lines of the configuration (TLS, accounts).
    explicit MosquittoBroker(const QString& extra = {}) : port_(freePort()) {
        QFile conf(dir_.filePath(QStringLiteral("mosquitto.conf")));
        // Started as root, mosquitto would become the user "mosquitto", who may not read the
        // test's folder; as anyone else the line changes nothing.
        const passwd* me = ::getpwuid(::getuid());
        if (conf.open(QIODevice::WriteOnly))
            conf.write(
                QStringLiteral("listener %1 127.0.0.1\n"
                               "allow_anonymous true\n"
                               "persistence true\n"
                               "persistence_location %2/\n"
                               "user %3\n"
                               "%4")
                    .arg(port_)
                    .arg(dir_.path(), QString::fromLocal8Bit(me ? me->pw_name : "root"), extra)
                    .toUtf8());
    }
    QString folder() const { return dir_.path(); }
    ~MosquittoBroker() { stop(); }

    int port() const { return port_; }
    QString url(const QString& prefix) const {
        return QStringLiteral("mqtt://127.0.0.1:%1/%2").arg(port_).arg(prefix);
    }

    // True once the broker takes connections.
    bool start() {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral("mosquitto"),
                       {QStringLiteral("-c"), dir_.filePath(QStringLiteral("mosquitto.conf"))});
        if (!process_.waitForStarted(5000))
            return false;
        return QTest::qWaitFor([this] { return accepts(port_); }, 5000);
    }
    void stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(2000);
    }

    // A port nothing listens on at this moment.
    static int freePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), size);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
        ::close(fd);
        return ntohs(a.sin_port);
    }
    static bool accepts(int port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        return ok;
    }

private:
    QTemporaryDir dir_;
    int port_;
    QProcess process_;
};

// mosquitto_sub on every topic under a prefix, each message as "topic payload". With a session
// of its own (`clientId`), messages published while it is cut off reach it when it is back.
class Subscriber {
public:
    // `access`: further options of mosquitto_sub and mosquitto_pub (TLS, account).
    Subscriber(const MosquittoBroker& broker, const QString& prefix, const QString& clientId = {},
               const QStringList& access = {})
        : prefix_(prefix), port_(broker.port()), access_(access) {
        QStringList args = QStringList{"-h", "127.0.0.1", "-p", QString::number(port_), "-v",
                                       "-q", "1",         "-t", prefix + "/#"} +
                           access;
        if (!clientId.isEmpty())
            args << "-c"
                 << "-i" << clientId;
        process_.start(QStringLiteral("mosquitto_sub"), args);
    }
    ~Subscriber() {
        process_.kill();
        process_.waitForFinished(2000);
    }

    // True once the subscription is in place: a probe published after it has come through.
    bool ready() {
        return QTest::qWaitFor(
            [this] {
                QProcess::execute(QStringLiteral("mosquitto_pub"),
                                  QStringList{"-h", "127.0.0.1", "-p", QString::number(port_), "-t",
                                              prefix_ + "/probe", "-m", "probe"} +
                                      access_);
                return QTest::qWaitFor([this] { return !messages(prefix_ + "/probe").isEmpty(); },
                                       300);
            },
            5000);
    }
    // The payloads received on `topic`, in arrival order.
    QList<QByteArray> messages(const QString& topic) {
        buffer_ += process_.readAllStandardOutput();
        QList<QByteArray> out;
        const QByteArray lead = topic.toUtf8() + ' ';
        for (const QByteArray& line : buffer_.split('\n'))
            if (line.startsWith(lead))
                out << line.mid(lead.size());
        return out;
    }

private:
    QString prefix_;
    int port_;
    QStringList access_;
    QProcess process_;
    QByteArray buffer_;
};

// The retained message on `topic`, as a new subscriber is given it at once.
inline QByteArray retained(const MosquittoBroker& broker, const QString& topic) {
    QProcess sub;
    sub.start(QStringLiteral("mosquitto_sub"),
              {"-h", "127.0.0.1", "-p", QString::number(broker.port()), "-t", topic, "-C", "1",
               "-W", "2", "--retained-only"});
    if (!QTest::qWaitFor([&] { return sub.state() == QProcess::NotRunning; }, 4000))
        return {};
    return sub.readAllStandardOutput().trimmed();
}
