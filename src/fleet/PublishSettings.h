#pragma once

#include <QByteArray>
#include <QString>

// Where and how readings are published: the broker's address and the topics under its prefix,
// the account, the quality of service and the meter's name in the topics. The password is read
// from a file when publishing starts; it never comes from the command line.
struct PublishSettings {
    static constexpr int PlainPort = 1883;
    static constexpr int TlsPort = 8883;

    bool tls = false;
    QString host; // empty: nothing is published
    int port = 0;
    QString prefix;
    QString user;
    QString passwordFile;
    QByteArray password; // as the file holds it: a broker compares bytes
    int qos = 1;
    QString meterId;
    QString caFile;
    // Home Assistant finds the quantities by one retained config each under this prefix; empty:
    // no configs are published.
    QString discoveryPrefix;
    int intervalSeconds = 1; // the time between readings, told in the meter's metadata

    bool enabled() const { return !host.isEmpty(); }
    // "mqtt://host:1883", for messages: never the account or the password.
    QString brokerText() const;
    QString readingTopic() const;
    QString statusTopic() const;
    // The meter's quantities with their units, its wiring and interval (retained).
    QString metaTopic() const;

    // The option texts as given.
    struct Texts {
        QString url, user, passwordFile, qos, meterId, caFile;
        bool discovery = false;  // --ha-discovery given
        QString discoveryPrefix; // its value; empty for the default
    };
    static constexpr const char* DefaultDiscoveryPrefix = "homeassistant";
    // Checks the texts and fills `out`; the meter's name defaults to this PC's host name and the
    // port's (defaultMeterId). Returns the reason when a text does not fit.
    static QString parse(const Texts& texts, const QString& port, PublishSettings& out);
    // The broker part alone (address, account, CA file), for a command that only listens; the
    // meter's name, QoS and discovery are refused here.
    static QString parseBroker(const Texts& texts, PublishSettings& out);
    // Why `level` cannot be one level of a topic ("holds + or #, ..."), or empty when it can:
    // valid UTF-8, no control character, no / + #, not starting with $, at most 64 characters.
    static QString topicLevelProblem(const QString& level);
    // "COM 3" -> "COM3", "/dev/ttyUSB0" -> "ttyUSB0": the port's name without blanks, and
    // without what a topic level cannot hold.
    static QString meterIdForPort(const QString& port);
    // "north-pc-COM3": the host's short name and the port's, so that site PCs that all read a
    // meter on COM 3 do not write into one topic. The port's name alone when the host has none.
    static QString defaultMeterId(const QString& port, const QString& hostName);
    // This PC's host name, as defaultMeterId takes it.
    static QString thisHostName();
    // Readings kept while the broker is away: a day's worth at the recording interval.
    static int queueLimit(int intervalSeconds);

    // Why `prefix` cannot stand before the topics ("level 2 of the topic prefix in --mqtt holds
    // + or #"), or empty; takes leading and trailing / off `prefix`.
    static QString prefixProblem(QString& prefix, const QString& option);

    // Reads the password file and checks the CA file; the reason when either cannot be read.
    QString readFiles();
};
