/*
 * Keeps cookies as jar strings made of an origin, the byte 01 and a Set-Cookie value. collect adds
 * them from a response header, select picks those that go with a target, and requestValue builds
 * the Cookie line from what select returns.
 */
#include "pageclient/HttpCookies.h"

#include "util/myglobal.h"

#include <QUrl>

namespace HttpCookies {

namespace {

bool isHttps(const QString &address)
{
    return address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

} // namespace

QString originOf(const QString &address)
{
    const QUrl url(address);
    const int defaultPort = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    return url.scheme().toLower() + QLatin1String("://") + url.host().toLower() + QLatin1Char(':')
           + QString::number(url.port(defaultPort));
}

void collect(QStringList &jar, const QString &origin, const HttpHeader::Head &head)
{
    for (const QByteArray &value : head.values("set-cookie"))
        if (!value.isEmpty() && !HttpHeader::hasControlBytes(value))
            jar.append(origin + QChar(1) + QString::fromUtf8(value));
}

QStringList select(const QStringList &jar, const QString &target)
{
    QStringList chosen;
    const bool plainTarget = !isHttps(target);
    for (const QString &entry : jar) {
        const qsizetype mark = entry.indexOf(QChar(1));
        if (mark < 0)
            continue;
        // The text before the 01 byte is the address that set the cookie; a cookie set over https
        // is withheld from a plain target.
        if (plainTarget && isHttps(entry.left(mark)))
            continue;
        if (myglobal::MG_Cookie(target, entry))
            chosen.append(entry.mid(mark + 1));
    }
    return chosen;
}

QByteArray requestValue(const QStringList &cookies)
{
    QByteArray value;
    for (const QString &cookie : cookies) {
        // Keeps the trimmed text before the first ';', so "a=b; Path=/" gives "a=b". The last pair
        // is also followed by "; ".
        const QByteArray pair = cookie.section(u';', 0, 0).trimmed().toUtf8();
        if (!pair.isEmpty() && !HttpHeader::hasControlBytes(pair))
            value += pair + "; ";
    }
    return value;
}

} // namespace HttpCookies
