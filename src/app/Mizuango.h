#pragma once

#include <QByteArray>
#include <QString>

// Turns a text into a line of letters and digits under a key, and back. The
// preference file keeps the login ID, password and cookie this way so that
// none of them stands in it as plain text. This is obfuscation, not
// encryption: the file's owner-only permissions are what keep it private.
//
// A line is made in two stages: the framing (one group of decimal digits per
// byte, each byte raised by its index) and the scrambling (each byte of the
// framing mixed with the key's start index and its own position, written as
// two symbols of a 62-letter alphabet).
namespace mizuango {

// Texts of more than this many bytes (UTF-8) read back as the empty text.
inline constexpr int MaxBytes = 101;

// The scrambled line of a text under a key; the empty text gives an empty line.
QString MG_angoEncode(const QString &text, const QString &key);
// The text of a scrambled line under a key. Never fails: a line written under
// another key, or a damaged line, gives some other text; an empty line the
// empty text.
QString MG_angoDecode(const QString &line, const QString &key);

// The scrambling stage alone, for any bytes.
QByteArray MP_Encode(const QByteArray &text, const QString &key);
// Its reverse. Never fails; bytes outside the alphabet and an odd last byte
// are taken as they come.
QByteArray MP_Decode(const QByteArray &line, const QString &key);
// The key's start index: 0 to 100 for a key of printable ASCII, 1 for the
// empty key, 0 when the key leads outside the start table.
qint64 myinitialize(const QString &key);

// The framing stage and its reverse.
QByteArray frame(const QByteArray &text);
QByteArray unframe(const QByteArray &framing);

} // namespace mizuango
