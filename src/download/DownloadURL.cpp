/*
 * Static helpers that build the episode file name and the episode and PDF request addresses. They
 * also decide the Cookie and Referer headers from an address, the current Hosts settings and the
 * Referer preferences.
 */
#include "download/DownloadURL.h"

#include "app/Hosts.h"
#include "util/URIed.h"

#include <QUrl>

QString DownloadURL::MP_FileName(const QString &name, const QString &addition, qint64 kind)
{
    if (addition.isEmpty())
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // With no dot, or a dot as the last character, the whole name is the base. For example,
    // "a.txt" with addition "_b" and kind 3 gives "a_b", the extension dropped.
    const QString base = dot >= 0 && dot + 1 < name.size() ? name.left(dot) : name;
    switch (kind) {
    case 1:
        return addition;
    case 2:
        return addition + name;
    case 3:
        return base + addition;
    default:
        return name;
    }
}

QString DownloadURL::episodeAddress(const QString &formAction, const QString &number, const QString &hankaku,
                                    const QString &code, const QString &kaigyo)
{
    // Each form value is URL-encoded through URIed, while the form action goes in as given,
    // followed directly by the query.
    return formAction + QStringLiteral("?no=") + URIed::URLencode(number) + QStringLiteral("&hankaku=")
           + URIed::URLencode(hankaku) + QStringLiteral("&code=") + URIed::URLencode(code)
           + QStringLiteral("&kaigyo=") + URIed::URLencode(kaigyo);
}

QString DownloadURL::pdfAddress(const QString &ncode)
{
    // The N-code is percent-encoded, so a slash or space in it stays inside its one path segment
    // before main.pdf.
    return QStringLiteral("https://") + Hosts::current().pdf + QLatin1Char('/')
           + QString::fromLatin1(QUrl::toPercentEncoding(ncode)) + QStringLiteral("/main.pdf");
}

bool DownloadURL::carriesLoginCookie(const QString &url)
{
    const QUrl address(url);
    if (!address.isValid() || address.scheme() != QLatin1String("https"))
        return false;
    // A non-default port stays in the host text, so "host:8443" only matches a configured host
    // written with that port.
    const QString host = address.port() < 0 ? address.host()
                                            : address.host() + QLatin1Char(':') + QString::number(address.port());
    const Hosts &hosts = Hosts::current();
    for (const QString &own : {hosts.general, hosts.adult, hosts.domain}) {
        if (!own.isEmpty()
            && (host.compare(own, Qt::CaseInsensitive) == 0
                || host.endsWith(QLatin1Char('.') + own, Qt::CaseInsensitive)))
            return true;
    }
    return false;
}

QString DownloadURL::refererFor(const QString &url, qint64 refererCheck, const QString &referer)
{
    if (refererCheck != 0)
        return {};
    const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : url.left(slash + 1);
    if (referer.compare(QLatin1String("Server"), Qt::CaseInsensitive) == 0)
        return folder;
    if (referer.compare(QLatin1String("index.html"), Qt::CaseInsensitive) == 0)
        return folder + QStringLiteral("index.html");
    return {};
}
