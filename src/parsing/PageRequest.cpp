/*
 * Decides, from the address alone, whether a request is for a text-download page and which Cookie
 * value goes with it. Both host checks read the general and adult hosts from Hosts::current() at
 * each call. pageCookie goes through takesLoginCookie, so the stored login cookie is added only
 * for https addresses on those two hosts, while the consent pair is sent every time.
 */
#include "parsing/PageRequest.h"

#include "app/Hosts.h"

#include <QUrl>

#include <algorithm>

namespace PageRequest {

namespace {

QString prefix(const QString &host)
{
    return QStringLiteral("https://") + host + QStringLiteral("/txtdownload/top/ncode/");
}

} // namespace

bool isTextDownloadPage(const QString &url)
{
    const Hosts &hosts = Hosts::current();
    return url.contains(prefix(hosts.general), Qt::CaseInsensitive) ||
           url.contains(prefix(hosts.adult), Qt::CaseInsensitive);
}

bool takesLoginCookie(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        !parsed.userInfo().isEmpty())
        return false;
    QString authority = parsed.host();
    // QUrl::port() is -1 when the address names no port, so an explicit port stays part of the
    // authority: "host:8443" matches only a host entry written with that same port.
    if (parsed.port() >= 0)
        authority += QLatin1Char(':') + QString::number(parsed.port());
    const Hosts &hosts = Hosts::current();
    return authority.compare(hosts.general, Qt::CaseInsensitive) == 0 ||
           authority.compare(hosts.adult, Qt::CaseInsensitive) == 0;
}

QString pageCookie(const QString &url, const QString &loginCookie)
{
    const QString consent = QStringLiteral("over18=yes");
    // A cookie holding a control character (below 0x20, or DEL) is not sent; only the consent pair
    // goes.
    const bool printable = std::none_of(loginCookie.begin(), loginCookie.end(),
                                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    if (loginCookie.isEmpty() || !printable || !takesLoginCookie(url))
        return consent;
    return loginCookie + QStringLiteral("; ") + consent;
}

} // namespace PageRequest
