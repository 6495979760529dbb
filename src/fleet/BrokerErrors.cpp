/*
 * Turns broker refusals, disconnect codes, name-lookup failures and TLS check results into short
 * lower-case English clauses for messages, with fixed words for common cases and the mosquitto
 * library's own reason or error text, trimmed by asClause, for the rest.
 */
#include "BrokerErrors.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <mosquitto.h>
#include <mqtt_protocol.h>

#ifdef Q_OS_UNIX
#include <netdb.h>
#endif

namespace {

// "Not authorized." -> "not authorized": a library's sentence as a part of ours.
QString asClause(const char* text) {
    // A null text gives an empty clause; trailing full stops go, and the first letter is lowered
    // only when the second is not upper case, so "TLS error" keeps its capital.
    QString s = QString::fromUtf8(text ? text : "");
    while (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    if (s.size() > 1 && !s.at(1).isUpper())
        s[0] = s.at(0).toLower();
    return s;
}

// OpenSSL's codes for a certificate check (X509_V_ERR_*), fixed across its versions.
enum Verify : long {
    Unspecified = 1,
    IssuerUnknown = 2,
    NotYetValid = 9,
    Expired = 10,
    SelfSigned = 18,
    SelfSignedInChain = 19,
    IssuerNotLocal = 20,
    LeafNotVerified = 21,
    Revoked = 23,
    InvalidAuthority = 24,
    Untrusted = 27,
    HostMismatch = 62,
    AddressMismatch = 64,
};

} // namespace

namespace BrokerErrors {

QString connectRefused(int code, const QString& user) {
    switch (code) {
    case MQTT_RC_BAD_USERNAME_OR_PASSWORD:
        return QStringLiteral("bad user name or password");
    case MQTT_RC_NOT_AUTHORIZED:
        // Mosquitto answers a wrong password this way too.
        return user.isEmpty()
                   ? QStringLiteral("not authorised: the broker wants an account, named with "
                                    "--mqtt-user and --mqtt-password-file")
                   : QStringLiteral("not authorised: bad user name or password for \"%1\", or "
                                    "the account may not connect")
                         .arg(user);
    case MQTT_RC_BANNED:
        return QStringLiteral("banned by the broker");
    case MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION:
        return QStringLiteral("the broker does not speak MQTT 5");
    default:
        break;
    }
    // MQTT 5 refusal codes are 128 and up; a smaller code, such as the 1 to 5 of older protocol
    // versions, is reported by its number.
    if (code < 128)
        return QStringLiteral("answer %1, not one of MQTT 5: the broker may not speak it")
            .arg(code);
    return asClause(mosquitto_reason_string(code));
}

QString publishRefused(int code) {
    if (code == MQTT_RC_NOT_AUTHORIZED)
        return QStringLiteral("not authorised to publish there");
    return asClause(mosquitto_reason_string(code));
}

QString disconnected(int code, int savedErrno, int port) {
    // Codes from 128 up are read as MQTT reason codes, the smaller ones as the library's own error
    // codes.
    if (code >= 128)
        return asClause(mosquitto_reason_string(code));
    switch (code) {
    case MOSQ_ERR_ERRNO:
        // A refused connection gets a hint naming the port, another errno is given in the system's
        // words, and errno 0 means no cause was kept.
        if (savedErrno == ECONNREFUSED)
            return QStringLiteral("connection refused: is a broker listening on port %1?")
                .arg(port);
        if (savedErrno != 0)
            return asClause(std::strerror(savedErrno));
        return QStringLiteral("connection lost");
    case MOSQ_ERR_CONN_LOST:
        return QStringLiteral("connection lost");
    case MOSQ_ERR_EAI:
        return QStringLiteral("host unknown");
    case MOSQ_ERR_KEEPALIVE:
        return QStringLiteral("the broker stopped answering");
    case MOSQ_ERR_TLS:
        return QStringLiteral("TLS failed");
    default:
        return asClause(mosquitto_strerror(code));
    }
}

QString lookupFailed(int code, const QString& text) {
    // An empty lookup text becomes a fixed phrase; the Unix codes for an unknown name and a silent
    // name server add a prefix, and any other code, or any code off Unix, gives the text alone.
    const QString words = text.isEmpty() ? QStringLiteral("the name is not known") : text;
#ifdef Q_OS_UNIX
    if (code == EAI_NONAME)
        return QStringLiteral("host unknown: %1").arg(words);
    if (code == EAI_AGAIN)
        return QStringLiteral("the name server does not answer: %1").arg(words);
#else
    Q_UNUSED(code);
#endif
    return words;
}

QString tlsFailed(const TlsFailure& f, const QString& host, const QString& caFile) {
    // A name mismatch wins over every other result, whether the TLS layer's host check refused it
    // or the certificate check reported a host or address mismatch.
    if (f.hostNameRefused || f.verifyResult == HostMismatch || f.verifyResult == AddressMismatch)
        return QStringLiteral("host name mismatch: the broker's certificate is not made out to %1")
            .arg(host);
    switch (f.verifyResult) {
    // No result, or an unspecified one, tells nothing specific, so the TLS layer's error text is
    // examined below.
    case 0:
    case Unspecified:
        break;
    case Expired:
        return QStringLiteral("the broker's certificate has expired");
    case NotYetValid:
        return QStringLiteral("the broker's certificate is not valid yet: is the PC's clock "
                              "right?");
    case Revoked:
        return QStringLiteral("the broker's certificate has been revoked");
    case IssuerUnknown:
    case SelfSigned:
    case SelfSignedInChain:
    case IssuerNotLocal:
    case LeafNotVerified:
    case InvalidAuthority:
    case Untrusted:
        // For an untrusted chain the message names what the check trusted: the given CA file, in
        // native separators, or the system's authorities when none is given.
        return QStringLiteral("the broker's certificate is not trusted by %1: %2")
            .arg(caFile.isEmpty()
                     ? QStringLiteral("the system's certificate authorities")
                     : QStringLiteral("the authority in %1").arg(QDir::toNativeSeparators(caFile)),
                 f.verifyText);
    default:
        return QStringLiteral("the broker's certificate was refused: %1").arg(f.verifyText);
    }
    // The TLS layer's error text is matched by substring; an unexpected end of stream or a wrong
    // version number leads to asking whether the port speaks TLS.
    if (f.sslError.contains(QLatin1String("certificate verify failed")))
        return QStringLiteral("the broker's certificate was refused: not trusted, expired or made "
                              "out to another name");
    if (f.sslError.contains(QLatin1String("unexpected eof")) ||
        f.sslError.contains(QLatin1String("wrong version number")))
        return QStringLiteral("TLS failed: %1; does the broker speak TLS on this port?")
            .arg(f.sslError);
    if (!f.sslError.isEmpty())
        return QStringLiteral("TLS failed: %1").arg(f.sslError);
    return QStringLiteral("TLS failed");
}

} // namespace BrokerErrors
