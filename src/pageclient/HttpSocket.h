#pragma once

#include <QAbstractSocket>
#include <QString>

#include <functional>

class QObject;
class QSslSocket;

// What the two socket clients share about their connections: the failure
// codes they report, and the socket each connection gets.
namespace HttpSocket {

// Failure codes raised through DownloadError. One numbering serves both
// clients; the page client raises only the codes that concern a fetch into
// memory (no file, folder, length or checksum codes).
enum ErrorCode {
    LengthUnknown = 0,       // a 206 answer without Content-Length, a Content-Length that is no number
    LengthMismatch = 1,      // the body is not what its header announced (short, cut, malformed, misplaced range)
    BadAddress = 2,          // not http(s), no path, no usable Location, unknown redirect scheme
    NoFolder = 3,
    NoFile = 4,              // the target cannot be created, opened or written
    StatusNotHandled = 5,
    RangeNotSatisfiable = 6, // a 416 answer
    SameFileExists = 6,      // the file client's name for it: the target may not be continued
    BadRequest = 7,
    Forbidden = 8,
    NotFound = 9,
    ProxyIncomplete = 10,
    TimedOut = 11,
    SizeRestricted = 12,
    RedirectRefused = 13,
    AuthorizationFailed = 14,
    ChecksumFailed = 15,
    TooManyRedirects = 16,
    SocketFailure = 17,
    FramingUnreadable = 18,  // a Transfer-Encoding that cannot be read: where the body ends is unknown
};

// The socket error code that means the peer closed the connection.
constexpr int PeerClosed = 102;

// Where a connection's socket reports to.
struct Events
{
    std::function<bool()> tls;               // the connection is being made over TLS
    std::function<void()> connected;         // plain: connected; TLS: once encrypted
    std::function<void()> readyRead;
    std::function<void()> failed;            // any socket error but the peer's close
    std::function<void()> closed;            // the peer closed the connection
};

// A fresh socket for the next connection, replacing (and discarding) the old
// one, so that nothing an earlier connection still reports can reach the next.
// The client speaks to a proxy itself when given one: the system's proxy
// settings do not apply. A read buffer size above 0 bounds what the socket
// holds unread.
QSslSocket *replace(QSslSocket *old, QObject *owner, const Events &events, qint64 readBufferSize = 0);

// Detaches the socket from its owner and aborts it (on destruction).
void detach(QSslSocket *socket, QObject *owner);

// Aborts a connection that is open or still holds unread bytes.
void abort(QSslSocket *socket);

// The port a connection goes to: the proxy's when it goes through one, else
// the address's own; an address without one takes (and keeps) 443 over TLS,
// else goes to 80.
quint16 port(bool viaProxy, qint64 proxyPort, qint64 &ownPort, bool tls);

// Opens the connection, over TLS or plain TCP.
void open(QSslSocket *socket, const QString &host, quint16 port, bool tls);

} // namespace HttpSocket
