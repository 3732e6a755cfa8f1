#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The request the two socket clients write: request line, the range and
// connection lines that go with it, the common header lines in their fixed
// order, the blank line and any form body. Where the clients differ (a
// header-only fetch, whether a resumed request asks to close, the host the
// Host line names, how the cookie line reads) each passes its choice in.
namespace HttpRequest {

struct Parts
{
    QByteArray target;                  // the request target, already encoded
    QByteArray crlf = "\r\n";           // the line ending
    // The request line: GET, or POST when there is a form body, in HTTP/1.0.
    bool head = false;                  // HEAD instead of GET or POST
    bool http11 = false;                // HTTP/1.1, asking the server to close after the answer
    bool zeroRange = false;             // with http11: "Range: bytes=0-"
    // A resumed fetch: GET in HTTP/1.1 with "Range: bytes=N-" (negative N
    // counts as 0), whatever the switches above say.
    std::optional<double> resumeFrom;
    bool closeOnResume = false;         // the resumed request asks the server to close too

    QString host;                       // the Host line's value
    QString userAgent;
    QString referer;
    bool customHeaderCheck = false;     // the custom header set replaces the defaults
    QStringList customHeader;           // eight whole header lines
    QList<bool> customHeaderUse;        // eight switches
    QByteArray cookie;                  // the Cookie line's value; no line when empty

    QString authorizationID;
    QString authorizationPass;
    bool authorize = false;             // a Basic line is sent (when there is a password)

    QByteArray body;                    // a form body; sent as url-encoded form data
};

// The request bytes, ready to be written in one piece.
QByteArray compose(const Parts &parts);

// Whether credentials go with a request: always (option 1), or only on the
// retry after a 401 (option 0).
bool sendsCredentials(qint64 authorizationOption, bool retry);

} // namespace HttpRequest
