/*
 * Rules for one redirect hop: whether it may be taken, which Location is followed, which cookies
 * go along and whether credentials stay. Only carryCookies changes its arguments, updating the jar
 * and the sent list in place.
 */
#include "pageclient/HttpRedirect.h"

#include "pageclient/HttpCookies.h"
#include "pageclient/HttpSocket.h"
#include "util/myNTFCF.h"

namespace HttpRedirect {

int refusal(qint64 redirectKinsi, qint64 hopsTaken)
{
    // A refused redirect wins over the count: redirectKinsi 1 with 10 hops taken still gives
    // RedirectRefused.
    if (redirectKinsi > 0)
        return HttpSocket::RedirectRefused;
    if (hopsTaken >= MaxHops)
        return HttpSocket::TooManyRedirects;
    return 0;
}

QByteArray location(const HttpHeader::Head &head)
{
    const QByteArray value = myNTFCF::MG_nthField(head.value("location"), QByteArray(" "), 1);
    return HttpHeader::hasControlBytes(value) ? QByteArray() : value;
}

void carryCookies(QStringList &jar, QStringList &sent, qint64 hop, const QString &from, const QString &to)
{
    if (jar.isEmpty())
        return;
    // Only on the first hop do the owner's own cookies join the jar, each prefixed with `from` and
    // QChar(1).
    if (hop == 1)
        for (const QString &own : std::as_const(sent))
            jar.append(from + QChar(1) + own);
    sent = HttpCookies::select(jar, to);
}

bool keepsCredentials(const QString &from, const QString &to)
{
    return HttpCookies::originOf(to) == HttpCookies::originOf(from);
}

} // namespace HttpRedirect
