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

    bool enabled() const { return !host.isEmpty(); }
    // "mqtt://host:1883", for messages: never the account or the password.
    QString brokerText() const;
    QString readingTopic() const;
    QString statusTopic() const;

    // The option texts as given.
    struct Texts {
        QString url, user, passwordFile, qos, meterId, caFile;
    };
    // Checks the texts and fills `out`; the meter's name defaults to the port's. Returns the
    // reason when a text does not fit.
    static QString parse(const Texts& texts, const QString& port, PublishSettings& out);
    // Why `level` cannot be one level of a topic ("holds + or #, ..."), or empty when it can:
    // valid UTF-8, no control character, no / + #, not starting with $, at most 64 characters.
    static QString topicLevelProblem(const QString& level);
    // "COM 3" -> "COM3", "/dev/ttyUSB0" -> "ttyUSB0": the port's name without blanks, and
    // without what a topic level cannot hold.
    static QString meterIdForPort(const QString& port);
    // Readings kept while the broker is away: a day's worth at the recording interval.
    static int queueLimit(int intervalSeconds);

    // Reads the password file and checks the CA file; the reason when either cannot be read.
    QString readFiles();
};
