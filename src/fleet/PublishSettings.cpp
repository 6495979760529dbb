/*
 * Turns the broker's address and options, from the command line or the Publish dialog, into
 * PublishSettings, or names what does not fit. parse runs parseBroker for the address, account and
 * CA file, then settles the meter's name, QoS and discovery prefix. Every failure resets `out` to
 * defaults, so the caller never gets half-filled settings. Each topic level goes through
 * topicLevelProblem, and each prefix through prefixProblem, which also strips its outer slashes.
 * readFiles comes after a successful parse and reads the password from its file.
 */
#include "PublishSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QSysInfo>
#include <QUrl>

namespace {

// A name in the topics is at most this many characters: enough for any site's naming, short
// enough for a dashboard's legend, and far below the 65535 bytes a topic can hold.
constexpr int LongestLevel = 64;
constexpr int LongestTopicBytes = 65535;

// "U+0007", as character tables name it: a control character printed as itself would act.
QString codeText(uint c) {
    // Code points above U+FFFF keep all their digits: 0x1F600 gives "U+1F600".
    return QStringLiteral("U+") +
           QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

bool isNonCharacter(char32_t c) {
    // Covers the 32 code points U+FDD0 to U+FDEF and the last two of every plane. With the low bit
    // masked off, U+FFFE and U+FFFF, U+1FFFE and U+1FFFF, and so on, all end in FFFE.
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

QString readableFile(const QString& path, const QString& what) {
    QFile file(path);
    if (QFileInfo(path).isDir())
        return QStringLiteral("the %1 %2 is a folder").arg(what, QDir::toNativeSeparators(path));
    // The file is opened only to see that it can be, and closes when `file` goes out of scope.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the %1 %2: %3")
            .arg(what, QDir::toNativeSeparators(path), file.errorString());
    return {};
}

// The prefix as the address spells it, its %XX escapes undone; empty with `valid` false when
// the bytes are not UTF-8.
QString decodedPath(const QUrl& url, bool& valid) {
    // The fully encoded path holds only ASCII and %XX escapes, so undoing the escapes gives the
    // raw bytes: "/site%201" gives "/site 1". Bytes that are not UTF-8, such as a lone %FF, make
    // the decoder report an error.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    valid = !utf8.hasError();
    return valid ? text : QString();
}

} // namespace

// Why `prefix` (leading and trailing / taken off) cannot stand before the topics, or empty.
QString PublishSettings::prefixProblem(QString& prefix, const QString& option) {
    // Strips the outer slashes in place, so the caller keeps the cleaned prefix: "/plant/line1/"
    // becomes "plant/line1". An inner empty level stays and is refused below, so "plant//line1"
    // fails as level 2 being empty.
    while (prefix.startsWith(QLatin1Char('/')))
        prefix.remove(0, 1);
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    if (prefix.isEmpty())
        return option == QLatin1String("--mqtt")
                   ? QStringLiteral("--mqtt needs a topic prefix after the host "
                                    "(mqtt://HOST/PREFIX)")
                   : QStringLiteral("%1 needs a topic prefix").arg(option);
    const QStringList levels = prefix.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < levels.size(); ++i)
        if (const QString problem = topicLevelProblem(levels[i]); !problem.isEmpty())
            return levels.size() == 1
                       ? QStringLiteral("the topic prefix in %1 %2").arg(option, problem)
                       : QStringLiteral("level %1 of the topic prefix in %2 %3")
                             .arg(i + 1)
                             .arg(option, problem);
    return {};
}

QString PublishSettings::topicLevelProblem(const QString& level) {
    if (level.isEmpty())
        return QStringLiteral("is empty");
    // An argument whose bytes are not UTF-8 reaches the program with U+FFFD in their place.
    if (!level.isValidUtf16() || level.contains(QChar::ReplacementCharacter))
        return QStringLiteral("is not valid UTF-8");
    // Counted in code points, not UTF-16 units, so an emoji counts as one character toward
    // LongestLevel.
    const QList<uint> codes = level.toUcs4();
    for (const uint c : codes) {
        if (QChar::category(char32_t(c)) == QChar::Other_Control)
            return QStringLiteral("holds a control character (%1)").arg(codeText(c));
        if (isNonCharacter(char32_t(c)))
            return QStringLiteral("holds %1, which is no character").arg(codeText(c));
    }
    if (level.contains(QLatin1Char('/')))
        return QStringLiteral("holds /, which separates the levels of a topic");
    if (level.contains(QLatin1Char('+')) || level.contains(QLatin1Char('#')))
        return QStringLiteral("holds + or #, which a broker reads as wildcards");
    if (level.startsWith(QLatin1Char('$')))
        return QStringLiteral("starts with $, which brokers keep for their own topics");
    if (codes.size() > LongestLevel)
        return QStringLiteral("is longer than %1 characters (%2)")
            .arg(LongestLevel)
            .arg(codes.size());
    return {};
}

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

QString PublishSettings::metaTopic() const {
    return prefix + QLatin1Char('/') + meterId + QStringLiteral("/meta");
}

QString PublishSettings::meterIdForPort(const QString& port) {
    QString name = port.trimmed();
    // A device path keeps only its last part: "/dev/ttyUSB0" gives "ttyUSB0". "COM 3" has no
    // separator and only loses its space, giving "COM3".
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        name = QFileInfo(QDir::fromNativeSeparators(name)).fileName();
    name.remove(QLatin1Char(' '));
    name.replace(QLatin1Char('+'), QLatin1Char('_'));
    name.replace(QLatin1Char('#'), QLatin1Char('_'));
    return name;
}

int PublishSettings::queueLimit(int intervalSeconds) {
    constexpr int Day = 24 * 60 * 60;
    // The limit is one day of readings, rounded up, and an interval below 1 counts as 1. So 10 s
    // gives 8640, 7 s gives (86400 + 6) / 7 = 12343, and 0 gives 86400.
    return qMax(1, (Day + qMax(1, intervalSeconds) - 1) / qMax(1, intervalSeconds));
}

QString PublishSettings::defaultMeterId(const QString& port, const QString& hostName) {
    const QString portName = meterIdForPort(port);
    // The short name: "north-pc" of "north-pc.plant.example" says which PC, and leaves room.
    QString host = hostName.section(QLatin1Char('.'), 0, 0).trimmed();
    host.remove(QLatin1Char(' '));
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('+'), QLatin1Char('#')})
        host.replace(c, QLatin1Char('_'));
    // A host name that still fails (starts with $, is too long, holds a control character) is
    // dropped, and the port's name stands alone.
    if (host.isEmpty() || !topicLevelProblem(host).isEmpty())
        return portName;
    return host + QLatin1Char('-') + portName;
}

QString PublishSettings::thisHostName() {
    return QSysInfo::machineHostName();
}

QString PublishSettings::parseBroker(const Texts& t, PublishSettings& out) {
    // `out` is reset first, so each return below leaves it at its defaults; only the end fills it.
    out = PublishSettings();
    if (t.url.isEmpty())
        return QStringLiteral("--mqtt-user, --mqtt-password-file, --mqtt-qos, --meter-id, "
                              "--mqtt-cafile and --ha-discovery go with --mqtt URL");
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
    const bool tls = scheme == QLatin1String("mqtts");
    // With no port in the address, the scheme's default is used: TlsPort for mqtts, PlainPort for
    // mqtt.
    const int brokerPort = url.port(tls ? TlsPort : PlainPort);
    if (brokerPort < 1 || brokerPort > 65535)
        return QStringLiteral("the broker's port is a number from 1 to 65535");

    bool utf8 = false;
    QString prefix = decodedPath(url, utf8);
    if (!utf8)
        return QStringLiteral("the topic prefix in --mqtt is not valid UTF-8");
    if (const QString problem = prefixProblem(prefix, QStringLiteral("--mqtt")); !problem.isEmpty())
        return problem;
    if (!t.passwordFile.isEmpty() && t.user.isEmpty())
        return QStringLiteral("--mqtt-password-file needs --mqtt-user");
    if (!t.caFile.isEmpty() && !tls)
        return QStringLiteral("--mqtt-cafile belongs to an mqtts:// address");
    out.tls = tls;
    out.host = url.host();
    out.port = brokerPort;
    out.prefix = prefix;
    out.user = t.user;
    out.passwordFile = t.passwordFile;
    out.caFile = t.caFile;
    return {};
}

QString PublishSettings::parse(const Texts& t, const QString& port, PublishSettings& out) {
    if (QString problem = parseBroker(t, out); !problem.isEmpty())
        return problem;
    // An empty meter name takes the host's and the port's. Its problem is then told as the port's,
    // since the user gave no name to correct.
    const QString meterId = t.meterId.isEmpty() ? defaultMeterId(port, thisHostName()) : t.meterId;
    if (const QString problem = topicLevelProblem(meterId); !problem.isEmpty()) {
        out = PublishSettings();
        return t.meterId.isEmpty()
                   ? QStringLiteral("the port's name gives no meter name for the topics (it %1): "
                                    "name it with --meter-id")
                         .arg(problem)
                   : QStringLiteral("--meter-id %1").arg(problem);
    }
    out.meterId = meterId;
    // Only the reading topic is measured: "/reading" is longer than "/status" and "/meta", so the
    // other two are never longer. The limit is counted in UTF-8 bytes.
    if (out.readingTopic().toUtf8().size() > LongestTopicBytes) {
        out = PublishSettings();
        return QStringLiteral("the topic prefix in --mqtt is longer than a topic can be (%1 "
                              "bytes)")
            .arg(LongestTopicBytes);
    }

    // An empty QoS keeps the default. Only the exact texts "0" and "1" pass, so " 1" or "01" is
    // refused.
    if (!t.qos.isEmpty()) {
        if (t.qos != QLatin1String("0") && t.qos != QLatin1String("1")) {
            out = PublishSettings();
            return QStringLiteral("--mqtt-qos takes 0 or 1");
        }
        out.qos = t.qos.toInt();
    }
    if (t.discovery) {
        // The discovery prefix is checked and kept only when discovery is on; otherwise
        // discoveryPrefix stays at its default.
        QString discovery = t.discoveryPrefix.isEmpty()
                                ? QString::fromLatin1(DefaultDiscoveryPrefix)
                                : t.discoveryPrefix;
        if (const QString problem = prefixProblem(discovery, QStringLiteral("--ha-discovery"));
            !problem.isEmpty()) {
            out = PublishSettings();
            return problem;
        }
        out.discoveryPrefix = discovery;
    }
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
    // Strips any run of CR and LF from the end, so "secret\r\n" gives "secret". Only the first
    // line is read, and anything after it is ignored.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("cannot read the password file %1: %2")
            .arg(QDir::toNativeSeparators(passwordFile), file.errorString());
    // A file whose first line is empty, or that is empty altogether, is refused.
    if (line.isEmpty())
        return QStringLiteral("the password file %1 is empty")
            .arg(QDir::toNativeSeparators(passwordFile));
    password = line;
    return {};
}
