/*
 * Resolves a link against a page address by splitting the base into its scheme and the
 * slash-separated host and path fields, then rebuilding a prefix of those fields in front of the
 * link's remainder. It also maps HTTP error status codes to their status lines. Both functions
 * keep no state and use myNTFCF for all field splitting.
 */
#include "URLALL.h"

#include "myNTFCF.h"

#include <QStringList>
#include <algorithm>

namespace URLALL {

QString MG_ConvertURLPath(const QString &baseAddress, const QString &link)
{
    if (link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return link;
    const QString schemeMark = QStringLiteral("://");
    if (!baseAddress.contains(schemeMark))
        return link;
    const QString scheme = myNTFCF::MG_nthField(baseAddress, schemeMark, 1);
    const QStringList fields =
        myNTFCF::MG_splitFields(myNTFCF::MG_nthField(baseAddress, schemeMark, 2), QStringLiteral("/"));
    const qsizetype n = fields.size();

    qsizetype keep;
    QString remainder;
    if (link.startsWith(QLatin1String("../"))) {
        qsizetype climbs = 0;
        while (link.mid(climbs * 3, 3) == QLatin1String("../"))
            ++climbs;
        keep = n - 1 - climbs;
        remainder = link.mid(climbs * 3);
    } else if (link.startsWith(u'/')) {
        keep = 1;
        remainder = link.mid(1);
    } else if (link.startsWith(QLatin1String("./"))) {
        keep = n - 1;
        remainder = link.mid(2);
    } else {
        keep = n - 1;
        remainder = link;
    }
    keep = std::max<qsizetype>(keep, 1); // never climb above the host

    QString result = scheme + schemeMark;
    for (qsizetype i = 0; i < keep; ++i) {
        result += fields.at(i);
        result += u'/';
    }
    return result + remainder;
}

// Only 400 to 417 and 500 to 505 are mapped. Any other code, including 2xx and 3xx, gives the
// empty string.
QString MG_ErrorCode(qint64 statusCode)
{
    switch (statusCode) {
    case 400: return QStringLiteral("400 Bad Request");
    case 401: return QStringLiteral("401 Unauthorized");
    case 402: return QStringLiteral("402 Payment Required");
    case 403: return QStringLiteral("403 Forbidden");
    case 404: return QStringLiteral("404 Not Found");
    case 405: return QStringLiteral("405 Method Not Allowed");
    case 406: return QStringLiteral("406 Not Acceptable");
    case 407: return QStringLiteral("407 Proxy Authentication Required");
    case 408: return QStringLiteral("408 Request Timeout");
    case 409: return QStringLiteral("409 Conflict");
    case 410: return QStringLiteral("410 Gone");
    case 411: return QStringLiteral("411 Length Required");
    case 412: return QStringLiteral("412 Precondition Failed");
    case 413: return QStringLiteral("413 Request Entity Too Large");
    case 414: return QStringLiteral("414 Request-URI Too Long");
    case 415: return QStringLiteral("415 Unsupported Media Type");
    case 416: return QStringLiteral("416 Requested Range Not Satisfiable");
    case 417: return QStringLiteral("417 Expectation Failed");
    case 500: return QStringLiteral("500 Internal Server Error");
    case 501: return QStringLiteral("501 Not Implemented");
    case 502: return QStringLiteral("502 Bad Gateway");
    case 503: return QStringLiteral("503 Service Unavailable");
    case 504: return QStringLiteral("504 Gateway Timeout");
    case 505: return QStringLiteral("505 HTTP Version Not Supported");
    default: return QString();
    }
}

} // namespace URLALL
