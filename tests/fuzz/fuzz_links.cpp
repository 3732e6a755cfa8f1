// Link resolution, the URL encoders and field splitting on outside text.
//
// Input: a page address, a zero byte, then a link found in the page (UTF-8).
// The link also serves as the text to encode and to split, the address as
// the separator.

#include "util/URIed.h"
#include "util/URLALL.h"
#include "util/myNTFCF.h"

#include "FuzzCheck.h"

#include <cstdint>
#include <cstring>

namespace {

bool onlyOf(const QString &text, const char *allowed)
{
    for (const QChar c : text) {
        if (c.unicode() > 127)
            return false;
        const char a = char(c.unicode());
        const bool alnum = (a >= '0' && a <= '9') || (a >= 'A' && a <= 'Z') || (a >= 'a' && a <= 'z');
        if (!alnum && !std::strchr(allowed, a))
            return false;
    }
    return true;
}

void checkResolution(const QString &base, const QString &link)
{
    const QString resolved = URLALL::MG_ConvertURLPath(base, link);
    const bool absolute = link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (absolute || !base.contains(QLatin1String("://"))) {
        FUZZ_CHECK(resolved == link);
        return;
    }
    // A relative link never leaves the page's host.
    const qsizetype mark = base.indexOf(QLatin1String("://"));
    // The host field ends at the next "/" or "://".
    QString rest = base.mid(mark + 3);
    rest.truncate(rest.indexOf(QLatin1String("://")) < 0 ? rest.size() : rest.indexOf(QLatin1String("://")));
    const QString host = rest.left(rest.indexOf(u'/') < 0 ? rest.size() : rest.indexOf(u'/'));
    FUZZ_CHECK(resolved.startsWith(base.left(mark + 3) + host + u'/'));
}

void checkEncoders(const QString &text)
{
    const QString form = URIed::URLencode(text);
    FUZZ_CHECK(onlyOf(form, "*-._+%"));
    const QString component = URIed::MG_URLEncode2(text);
    FUZZ_CHECK(onlyOf(component, "*-._~%"));
    FUZZ_CHECK(QByteArray::fromPercentEncoding(component.toLatin1()) == text.toUtf8());
    const QString path = URIed::MG_URLencode_UTF8(text);
    if (URIed::MP_EncodeCheck(text))
        FUZZ_CHECK(path == text);
    for (qint64 mode = 0; mode < 4; ++mode) {
        URIed::MG_URLEncode(text, mode);
        URIed::MG_URLEncode(text.toUtf8(), mode);
    }
}

void checkFields(const QString &text, const QString &separator)
{
    const QStringList fields = myNTFCF::MG_splitFields(text, separator);
    FUZZ_CHECK(fields.size() == myNTFCF::MG_countFields(text, separator));
    FUZZ_CHECK(separator.isEmpty() ? fields == QStringList{text} : fields.join(separator) == text);
    for (qsizetype i = 0; i < std::min<qsizetype>(fields.size() + 1, 4); ++i)
        FUZZ_CHECK(myNTFCF::MG_nthField(text, separator, i + 1) == fields.value(i));
    // The byte overloads cut the UTF-8 form at the same places.
    const QList<QByteArray> bytes = myNTFCF::MG_splitFields(text.toUtf8(), separator.toUtf8());
    FUZZ_CHECK(bytes.size() == fields.size());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        FUZZ_CHECK(bytes.at(i) == fields.at(i).toUtf8());
    FUZZ_CHECK(myNTFCF::MG_countFields(text.toUtf8(), separator.toUtf8()) == fields.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype zero = input.indexOf('\0');
    const QString base = QString::fromUtf8(zero < 0 ? QByteArray() : input.left(zero));
    const QString link = QString::fromUtf8(zero < 0 ? input : input.mid(zero + 1));
    checkResolution(base, link);
    checkEncoders(link);
    // A separator of whole characters: a cut surrogate pair is no text.
    QString separator = base.left(8);
    if (!separator.isEmpty() && separator.back().isHighSurrogate())
        separator.chop(1);
    checkFields(link, separator);
    URLALL::MG_ErrorCode(link.size() + 300);
    return 0;
}
