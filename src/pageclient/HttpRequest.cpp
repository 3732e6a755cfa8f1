/*
 * Builds one request's bytes from Parts: the request line with its range and connection lines,
 * then the header lines in fixed order, the blank line and the body, each line ended by
 * parts.crlf. A resumed fetch overrides the head, http11 and zeroRange choices. sendsCredentials
 * gives the value callers put into Parts::authorize.
 */
#include "pageclient/HttpRequest.h"

#include <algorithm>
#include <cmath>

namespace HttpRequest {

QByteArray compose(const Parts &parts)
{
    QByteArray request;
    const auto line = [&request, &parts](const QByteArray &text) { request += text + parts.crlf; };

    const auto range = [&line](double from) {
        // Fractions are dropped and negatives become 0: resumeFrom 1234.7 gives "Range:
        // bytes=1234-", -5 gives "bytes=0-". The 'f', 0 format keeps large sizes out of exponent
        // notation.
        line("Range: bytes=" + QByteArray::number(std::floor(std::max(0.0, from)), 'f', 0) + '-');
    };
    if (parts.resumeFrom) {
        line("GET " + parts.target + " HTTP/1.1");
        range(*parts.resumeFrom);
        if (parts.closeOnResume)
            line("Connection: Close");
    } else {
        // HEAD wins over a form body; the Content-Type and Content-Length lines below still follow
        // whenever a body is present.
        const QByteArray method = parts.head ? "HEAD" : parts.body.isEmpty() ? "GET" : "POST";
        if (parts.http11) {
            line(method + ' ' + parts.target + " HTTP/1.1");
            if (parts.zeroRange)
                range(0);
            line("Connection: Close");
        } else {
            line(method + ' ' + parts.target + " HTTP/1.0");
        }
    }

    line("Host: " + parts.host.toUtf8());
    const bool custom = parts.customHeaderCheck;
    // QList::value() gives false past the list's end, so a short or empty switch list turns the
    // matching custom lines off.
    if (!parts.userAgent.isEmpty() && (!custom || parts.customHeaderUse.value(0)))
        line("User-Agent: " + parts.userAgent.toUtf8());
    if (!custom)
        line("Accept-Language: ja,en-us");
    else if (parts.customHeaderUse.value(3))
        line(parts.customHeader.value(3).toUtf8());
    if (custom) {
        for (const int slot : {2, 4, 5, 6, 7})
            if (parts.customHeaderUse.value(slot))
                line(parts.customHeader.value(slot).toUtf8());
    }
    if (!parts.referer.isEmpty() && (!custom || parts.customHeaderUse.value(1)))
        line("Referer: " + parts.referer.toUtf8());
    if (!parts.cookie.isEmpty())
        line("Cookie: " + parts.cookie);
    if (parts.authorize && !parts.authorizationPass.isEmpty())
        line("Authorization: Basic "
             + (parts.authorizationID + u':' + parts.authorizationPass).toUtf8().toBase64());
    if (!parts.body.isEmpty()) {
        line("Content-Type: application/x-www-form-urlencoded");
        line("Content-Length: " + QByteArray::number(parts.body.size()));
    }
    request += parts.crlf;
    request += parts.body;
    return request;
}

bool sendsCredentials(qint64 authorizationOption, bool retry)
{
    return authorizationOption == 1 || (authorizationOption == 0 && retry);
}

} // namespace HttpRequest
