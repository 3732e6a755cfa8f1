#include "URIed.h"
#include "HTMLEntities.h"

namespace URIed {
QString URLencode(const QString &text) { return text; }
bool MP_EncodeCheck(const QString &) { return true; }
QString MG_URLencode_UTF8(const QString &text) { return text; }
QString MG_URLEncode(const QString &text, qint64) { return text; }
QByteArray MG_URLEncode(const QByteArray &text, qint64) { return text; }
QString MG_URLEncode2(const QString &text) { return text; }
QString MG_DecodeEscapeHTML(const QString &text) { return HTMLEntities::UnescapeHTML(text); }
} // namespace URIed
