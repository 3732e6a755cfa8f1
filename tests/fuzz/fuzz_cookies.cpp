// HTTP dates, cookie matching, and file types from a MIME type or from the
// first bytes of a body, all read from what a server sends.
//
// Input: a request address, a zero byte, a stored cookie record (origin
// address, the byte 01, the Set-Cookie value). The whole input is also read
// as a date, a Content-Type value and a body.

#include "util/Kakuchoshi.h"
#include "util/myglobal.h"

#include "FuzzCheck.h"

#include <cstdint>

namespace {

QString hostOf(const QString &address)
{
    const qsizetype mark = address.indexOf(QLatin1String("://"));
    if (mark < 0)
        return QString();
    QString rest = address.mid(mark + 3);
    rest.truncate(rest.indexOf(QLatin1String("://")) < 0 ? rest.size() : rest.indexOf(QLatin1String("://")));
    return rest.left(rest.indexOf(u'/') < 0 ? rest.size() : rest.indexOf(u'/'));
}

// A cookie only goes to its origin's host or to a host that shares a domain
// with it, label for label.
bool sharesDomain(const QString &requestHost, const QString &originHost)
{
    if (requestHost.compare(originHost, Qt::CaseInsensitive) == 0)
        return true;
    const QStringList a = requestHost.toLower().split(u'.');
    const QStringList b = originHost.toLower().split(u'.');
    return !a.isEmpty() && !b.isEmpty() && !a.constLast().isEmpty() && a.constLast() == b.constLast();
}

bool lowerAlnum(const QString &extension)
{
    for (const QChar c : extension)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(input);

    const QDateTime date = myglobal::MG_GetGMT_Date(text);
    if (date.isValid())
        FUZZ_CHECK(date.date().year() >= 1 && date.date().year() <= 9999 && date.timeSpec() == Qt::UTC);

    const qsizetype zero = input.indexOf('\0');
    if (zero >= 0) {
        const QByteArray request = input.left(zero);
        const QByteArray record = input.mid(zero + 1);
        const bool sent = myglobal::MG_Cookie(QString::fromUtf8(request), QString::fromUtf8(record));
        FUZZ_CHECK(myglobal::MG_Cookie(request, record) == sent);
        if (sent) {
            const QString origin = QString::fromUtf8(record.left(record.indexOf('\x01')));
            FUZZ_CHECK(sharesDomain(hostOf(QString::fromUtf8(request)), hostOf(origin)));
        }
    }

    // Table extensions are plain; an unlisted image subtype comes back as
    // sent (the name users sanitise it), but it can never hold a "/".
    const QString extension = myglobal::MG_ContentType(text);
    FUZZ_CHECK(!extension.contains(u'/'));
    if (!text.startsWith(QLatin1String("image/"), Qt::CaseInsensitive))
        FUZZ_CHECK(lowerAlnum(extension));
    FUZZ_CHECK(lowerAlnum(Kakuchoshi::MG_KakuchoshiHanbetu(input)));
    return 0;
}
