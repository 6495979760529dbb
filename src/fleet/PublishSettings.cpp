#include "PublishSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// A topic level may not hold the separator or a wildcard.
bool fitsTopicLevel(const QString& text) {
    return !text.isEmpty() && !text.contains(QLatin1Char('/')) &&
           !text.contains(QLatin1Char('+')) && !text.contains(QLatin1Char('#'));
}

QString readableFile(const QString& path, const QString& what) {
    QFile file(path);
    if (QFileInfo(path).isDir())
        return QStringLiteral("the %1 %2 is a folder").arg(what, QDir::toNativeSeparators(path));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the %1 %2: %3")
            .arg(what, QDir::toNativeSeparators(path), file.errorString());
    return {};
}

} // namespace

QString PublishSettings::brokerText() const {
    const QString shownHost =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return QStringLiteral("%1://%2:%3")
        .arg(tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"), shownHost)
        .arg(port);
}

QString PublishSettings::readingTopic() const {
    return prefix + QLatin1Char('/') + meterId + QStringLiteral("/reading");
}

QString PublishSettings::statusTopic() const {
    return prefix + QLatin1Char('/') + meterId + QStringLiteral("/status");
}

QString PublishSettings::meterIdForPort(const QString& port) {
    QString name = port.trimmed();
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        name = QFileInfo(QDir::fromNativeSeparators(name)).fileName();
    name.remove(QLatin1Char(' '));
    name.replace(QLatin1Char('+'), QLatin1Char('_'));
    name.replace(QLatin1Char('#'), QLatin1Char('_'));
    return name;
}

int PublishSettings::queueLimit(int intervalSeconds) {
    constexpr int Day = 24 * 60 * 60;
    return qMax(1, (Day + qMax(1, intervalSeconds) - 1) / qMax(1, intervalSeconds));
}

QString PublishSettings::parse(const Texts& t, const QString& port, PublishSettings& out) {
    out = PublishSettings();
    if (t.url.isEmpty())
        return QStringLiteral("--mqtt-user, --mqtt-password-file, --mqtt-qos, --meter-id and "
                              "--mqtt-cafile go with --mqtt URL");
    const QUrl url(t.url, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts")) ||
        url.host().isEmpty())
        return QStringLiteral(
            "--mqtt takes mqtt://HOST[:PORT]/PREFIX or mqtts://HOST[:PORT]/PREFIX");
    if (!url.password().isEmpty())
        return QStringLiteral("a password never goes in the broker's address: put it in a file "
                              "and name it with --mqtt-password-file");
    if (!url.userName().isEmpty())
        return QStringLiteral("name the broker's user with --mqtt-user, not in the address");
    if (url.hasQuery() || url.hasFragment())
        return QStringLiteral("the broker's address takes no ? or # part");
    out.tls = scheme == QLatin1String("mqtts");
    out.host = url.host();
    out.port = url.port(out.tls ? TlsPort : PlainPort);
    QString prefix = url.path();
    while (prefix.startsWith(QLatin1Char('/')))
        prefix.remove(0, 1);
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    const QStringList levels = prefix.split(QLatin1Char('/'));
    for (const QString& level : levels)
        if (!fitsTopicLevel(level)) {
            out = PublishSettings();
            return QStringLiteral(
                "--mqtt needs a topic prefix after the host (mqtt://HOST/PREFIX), "
                "without empty levels, + or #");
        }
    out.prefix = prefix;

    out.meterId = t.meterId.isEmpty() ? meterIdForPort(port) : t.meterId;
    if (!fitsTopicLevel(out.meterId)) {
        const QString given = out.meterId;
        out = PublishSettings();
        return t.meterId.isEmpty()
                   ? QStringLiteral("the port's name gives no meter name for the topics: "
                                    "name it with --meter-id")
                   : QStringLiteral("--meter-id takes a name without /, + or # (%1)").arg(given);
    }

    if (!t.qos.isEmpty()) {
        if (t.qos != QLatin1String("0") && t.qos != QLatin1String("1")) {
            out = PublishSettings();
            return QStringLiteral("--mqtt-qos takes 0 or 1");
        }
        out.qos = t.qos.toInt();
    }
    if (!t.passwordFile.isEmpty() && t.user.isEmpty()) {
        out = PublishSettings();
        return QStringLiteral("--mqtt-password-file needs --mqtt-user");
    }
    out.user = t.user;
    out.passwordFile = t.passwordFile;
    if (!t.caFile.isEmpty() && !out.tls) {
        out = PublishSettings();
        return QStringLiteral("--mqtt-cafile belongs to an mqtts:// address");
    }
    out.caFile = t.caFile;
    return {};
}

QString PublishSettings::readFiles() {
    if (!caFile.isEmpty())
        if (QString problem = readableFile(caFile, QStringLiteral("CA file")); !problem.isEmpty())
            return problem;
    if (passwordFile.isEmpty())
        return {};
    if (QString problem = readableFile(passwordFile, QStringLiteral("password file"));
        !problem.isEmpty())
        return problem;
    QFile file(passwordFile);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the password file %1: %2")
            .arg(QDir::toNativeSeparators(passwordFile), file.errorString());
    // The first line is the password; an editor's line break at its end is not part of it.
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("cannot read the password file %1: %2")
            .arg(QDir::toNativeSeparators(passwordFile), file.errorString());
    if (line.isEmpty())
        return QStringLiteral("the password file %1 is empty")
            .arg(QDir::toNativeSeparators(passwordFile));
    password = QString::fromUtf8(line);
    return {};
}
