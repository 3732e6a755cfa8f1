#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The request the two socket clients write: request line, the lines that go
// with it, the common header lines in their fixed order, the blank line and
// any form body. Each client decides the parts in which it differs (method,
// version, range, the host it names, how its cookie line reads) and passes
// them in; the order and spelling of the lines are kept here once.
namespace HttpRequest {

struct Parts
{
    QByteArray method = "GET";          // GET, POST or HEAD
    QByteArray target;                  // the request target, already encoded
    bool http11 = false;                // HTTP/1.1, else HTTP/1.0
    std::optional<double> rangeFrom;    // "Range: bytes=N-" when set (negative counts as 0)
    bool connectionClose = false;       // "Connection: Close"
    QByteArray crlf = "\r\n";           // the line ending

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
