#pragma once

#include "pageclient/HttpHeader.h"

#include <QString>
#include <QStringList>

// The cookie rules of the socket clients. A jar entry is the address whose
// answer set the cookie, the byte 01, then the Set-Cookie value with its
// attributes.
namespace HttpCookies {

// Scheme, host and port of an address, to tell whether a hop leaves the
// origin that credentials were given for.
QString originOf(const QString &address);

// Appends one jar entry per Set-Cookie line of the header (lines carrying
// control bytes are refused).
void collect(QStringList &jar, const QString &origin, const HttpHeader::Head &head);

// The Set-Cookie values of the jar that go with a request to the target:
// the domain and path rules of myglobal::MG_Cookie, and a cookie received
// over TLS never travels on a plain connection.
QStringList select(const QStringList &jar, const QString &target);

// The value of a Cookie line: the name=value part of each cookie (never its
// attributes), each followed by "; "; empty entries are left out.
QByteArray requestValue(const QStringList &cookies);

} // namespace HttpCookies
