#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace myglobal {

// Reads an HTTP date of the form "Wed, 21 Oct 2015 07:28:00 GMT" (fields cut
// at single spaces, month name in any letter case) as a UTC date-time. An
// unknown month name keeps the current month. A text that gives no real date
// or time (missing fields, day 0, 25:00:00, year 0, ...) gives an invalid
// QDateTime: check isValid() before using it.
QDateTime MG_GetGMT_Date(const QString &text);

// Whether a stored cookie goes with a request to requestAddress. The record is
// the origin address, the byte 01, then the Set-Cookie value (name=value and
// its attributes). Domain: host-only (same host as the origin) without a
// Domain attribute; with one, the request host must domain-match it on a label
// boundary (RFC 6265), and a cookie whose Domain the origin itself does not
// domain-match is never sent. Path: "path=/..." is a prefix of the request
// path (letter case ignored); without a path the origin's directory is.
bool MG_Cookie(const QString &requestAddress, const QString &cookieRecord);
bool MG_Cookie(const QByteArray &requestAddress, const QByteArray &cookieRecord);

// File extension (without the dot) for a Content-Type value, parameters
// included as received; "" for types it does not know.
QString MG_ContentType(const QString &mimeType);

// Brings a text of any Japanese encoding into one encoding. Our strings are
// Unicode already, so this is the identity.
QString MG_textcon(const QString &text);

} // namespace myglobal
