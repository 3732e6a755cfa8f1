#pragma once

#include <QByteArray>
#include <QString>

// URL encoders and the decoding alias used by the search code.
namespace URIed {

// One HTML form value: letters, digits and "*-._" stay, a space becomes "+",
// every other character is written as "%XX" of its code (two groups for a
// code from 100 to FFFF, high byte first; three groups above FFFF).
QString URLencode(const QString &text);

// True when every character may stand in a URL as it is ("%" included, so an
// already encoded text passes); true for the empty text.
bool MP_EncodeCheck(const QString &text);

// Percent-encodes the UTF-8 form of a path, keeping "/", writing "~" as "%7E"
// and leaving a query after "?" and a fragment after "#" as they are. A text
// that passes MP_EncodeCheck comes back unchanged.
QString MG_URLencode_UTF8(const QString &text);

// Request-target encoding of the socket clients, chosen by the setting
// URLEncodeCheck (pass Pref.URLEncodeCheck): 0 the target unchanged, 1 spaces
// as "%20", 2 MG_URLencode_UTF8, any other value the empty string.
QString MG_URLEncode(const QString &text, qint64 urlEncodeCheck = 0);
QByteArray MG_URLEncode(const QByteArray &text, qint64 urlEncodeCheck = 0);

// URL-component encoding of a form value (UTF-8 bytes, "%XX" upper case;
// letters, digits and "*-._~" stay).
QString MG_URLEncode2(const QString &text);

// Same as HTMLEntities::UnescapeHTML.
QString MG_DecodeEscapeHTML(const QString &text);

} // namespace URIed
