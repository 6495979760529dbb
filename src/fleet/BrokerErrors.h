#pragma once

#include <QString>

// What went wrong with a broker, said as its cause in words a user can act on ("bad user name or
// password", "connection refused (is a broker listening on port 1883?)"). Each takes the code
// that libmosquitto, the system or the broker handed over.
namespace BrokerErrors {

// The broker's answer to our connection (an MQTT 5 reason code, not 0). `user` is the account
// the connection named, empty when it named none.
QString connectRefused(int reasonCode, const QString& user);
// The broker's answer to one publish when it refused it (an MQTT 5 reason code of 128 or more).
QString publishRefused(int reasonCode);
// Why the connection ended: a broker's MQTT 5 reason code (128 and up) or a libmosquitto error
// (below 128), with the system's error number where libmosquitto gave it.
QString disconnected(int code, int savedErrno, int port);
// A failed name lookup (getaddrinfo's code and its text).
QString lookupFailed(int code, const QString& text);

// What a TLS handshake that failed left behind.
struct TlsFailure {
    bool hostNameRefused = false; // the certificate is not made out to the name we asked for
    long verifyResult = 0;        // OpenSSL's X509_V_ERR_* code of the certificate check
    QString verifyText;           // OpenSSL's words for it
    QString sslError; // the last error OpenSSL reported ("unexpected eof while reading")
    bool any() const { return hostNameRefused || verifyResult != 0 || !sslError.isEmpty(); }
};
// `host`: the name the certificate should carry; `caFile`: empty when the system's authorities
// were asked.
QString tlsFailed(const TlsFailure& failure, const QString& host, const QString& caFile);

} // namespace BrokerErrors
