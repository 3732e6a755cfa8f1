/*
 * Encodes text for URLs and forms and forwards HTML unescaping. URLencode encodes a form value one
 * code point at a time. MG_URLencode_UTF8 returns text made only of URL-safe characters unchanged;
 * otherwise it percent-encodes the path as UTF-8 and passes the query and fragment through as they
 * are. MG_URLEncode chooses by a mode number among no change, spaces to %20 and that UTF-8
 * encoding, for strings and byte arrays alike.
 */
#include "URIed.h"

#include "HTMLEntities.h"
#include "myNTFCF.h"

#include <QStringList>
#include <QUrl>

namespace URIed {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Only the low eight bits of byte are written, so callers can pass shifted code points without
// masking: 0x3042 gives "%42".
void appendPercent(QString &out, uint byte)
{
    out.append(u'%');
    out.append(QLatin1Char(kHex[(byte >> 4) & 0xF]));
    out.append(QLatin1Char(kHex[byte & 0xF]));
}

bool isFormValueKept(char32_t c)
{
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')
        || c == U'*' || c == U'-' || c == U'.' || c == U'_';
}

bool isUrlSafe(char16_t c)
{
    // '%' counts as safe, so text that is already percent-encoded passes MP_EncodeCheck; space,
    // '#', '&', '?' and '~' do not.
    return c == 0x21 || c == 0x24 || c == 0x25 || (c >= 0x27 && c <= 0x3A)
        || (c >= 0x40 && c <= 0x5A) || c == 0x5F || (c >= 0x61 && c <= 0x7A) || c == 0x7F;
}

// The UTF-8 percent-encoding of one path: "/" kept, "~" as "%7E", everything
// the component encoding encodes encoded. Done segment by segment so that no
// placeholder can collide with the text.
QString encodePath(const QString &path)
{
    const QStringList segments = path.split(u'/');
    QString out;
    out.reserve(path.size() * 3);
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0)
            out.append(u'/');
        // Keeps '*' unencoded and forces '~' to be encoded: "a b/~c" becomes "a%20b/%7Ec".
        out.append(QString::fromLatin1(
            QUrl::toPercentEncoding(segments.at(i), QByteArrayLiteral("*"), QByteArrayLiteral("~"))));
    }
    return out;
}

} // namespace

QString URLencode(const QString &text)
{
    QString out;
    out.reserve(text.size() * 3);
    // The bytes written are those of the code point itself, not UTF-8: U+00E9 gives "%E9", U+3042
    // gives "%30%42" and U+1F600 gives "%01%F6%00".
    const QList<uint> codes = text.toUcs4();
    for (const uint code : codes) {
        if (isFormValueKept(code)) {
            out.append(QChar(char16_t(code)));
        } else if (code == U' ') {
            out.append(u'+');
        } else if (code <= 0xFF) {
            appendPercent(out, code);
        } else if (code <= 0xFFFF) {
            appendPercent(out, code >> 8);
            appendPercent(out, code);
        } else {
            appendPercent(out, code >> 16);
            appendPercent(out, code >> 8);
            appendPercent(out, code);
        }
    }
    return out;
}

bool MP_EncodeCheck(const QString &text)
{
    for (const QChar c : text)
        if (!isUrlSafe(c.unicode()))
            return false;
    return true;
}

QString MG_URLencode_UTF8(const QString &text)
{
    if (MP_EncodeCheck(text))
        return text;
    const QString hash = QStringLiteral("#");
    const QString question = QStringLiteral("?");
    const QString head = myNTFCF::MG_nthField(text, hash, 1);
    const QString fragment = myNTFCF::MG_nthField(text, hash, 2);
    QString result;
    if (head.contains(u'?')) {
        const QStringList fields = myNTFCF::MG_splitFields(head, question);
        QString query;
        // The fields after the path are joined back with '?'. An empty field is dropped unless
        // nothing has been kept yet, so the fields "a", "", "b" give "a?b". The query itself is
        // not encoded.
        for (qsizetype i = 1; i < fields.size(); ++i) {
            if (query.isEmpty()) {
                query = fields.at(i);
            } else if (!fields.at(i).isEmpty()) {
                query.append(u'?');
                query.append(fields.at(i));
            }
        }
        // The '?' is kept even when the query ends up empty.
        result = encodePath(fields.at(0)) + u'?' + query;
    } else {
        result = encodePath(head);
    }
    if (!fragment.isEmpty())
        result += u'#' + fragment;
    return result;
}

QString MG_URLEncode(const QString &text, qint64 urlEncodeCheck)
{
    switch (urlEncodeCheck) {
    case 0:
        return text;
    case 1: {
        QString out = text;
        return out.replace(u' ', QStringLiteral("%20"));
    }
    case 2:
        return MG_URLencode_UTF8(text);
    default:
        return QString();
    }
}

QByteArray MG_URLEncode(const QByteArray &text, qint64 urlEncodeCheck)
{
    switch (urlEncodeCheck) {
    case 0:
        return text;
    case 1: {
        QByteArray out = text;
        return out.replace(' ', QByteArrayLiteral("%20"));
    }
    case 2:
        return MG_URLencode_UTF8(QString::fromUtf8(text)).toUtf8();
    default:
        return QByteArray();
    }
}

QString MG_URLEncode2(const QString &text)
{
    // Unlike encodePath, '/' is encoded here and '~' is left as it is.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("*")));
}

QString MG_DecodeEscapeHTML(const QString &text)
{
    return HTMLEntities::UnescapeHTML(text);
}

} // namespace URIed
