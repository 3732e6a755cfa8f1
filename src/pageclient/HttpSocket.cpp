/*
 * Creates, aims, opens and stops the clients' QSslSockets. replace() builds a fresh socket whose
 * signals feed the Events callbacks; the old one is disconnected from its owner and aborted before
 * it is scheduled for deletion, so its late signals never reach the callbacks.
 */
#include "pageclient/HttpSocket.h"

#include <QNetworkProxy>
#include <QSslSocket>

namespace HttpSocket {

QSslSocket *replace(QSslSocket *old, QObject *owner, const Events &events, qint64 readBufferSize)
{
    if (old) {
        detach(old, owner);
        old->deleteLater();
    }
    auto *socket = new QSslSocket(owner);
    socket->setProxy(QNetworkProxy::NoProxy);
    if (readBufferSize > 0)
        socket->setReadBufferSize(readBufferSize);
    QObject::connect(socket, &QSslSocket::connected, owner, [events] {
        // Over TLS the plain connected signal is ignored and connected() waits for encrypted, so a
        // request is never written before the handshake ends.
        if (!events.tls())
            events.connected();
    });
    QObject::connect(socket, &QSslSocket::encrypted, owner, [events] { events.connected(); });
    QObject::connect(socket, &QSslSocket::readyRead, owner, [events] { events.readyRead(); });
    QObject::connect(socket, &QSslSocket::errorOccurred, owner, [events](QAbstractSocket::SocketError error) {
        // The peer's close goes to closed() rather than failed(); disconnected also calls
        // closed(), so both signals lead there.
        if (error == QAbstractSocket::RemoteHostClosedError)
            events.closed();
        else
            events.failed();
    });
    QObject::connect(socket, &QSslSocket::disconnected, owner, [events] { events.closed(); });
    return socket;
}

void detach(QSslSocket *socket, QObject *owner)
{
    socket->disconnect(owner);
    socket->abort();
}

void abort(QSslSocket *socket)
{
    if (socket->state() != QAbstractSocket::UnconnectedState || socket->bytesAvailable() > 0)
        socket->abort();
}

quint16 port(bool viaProxy, qint64 proxyPort, qint64 &ownPort, bool tls)
{
    if (viaProxy)
        return quint16(proxyPort);
    if (ownPort > 0)
        return quint16(ownPort);
    // Over TLS the default is written back into ownPort, so later calls find 443 as the address's
    // own port; the plain default 80 is not stored.
    if (tls) {
        ownPort = 443;
        return 443;
    }
    return 80;
}

void open(QSslSocket *socket, const QString &host, quint16 port, bool tls)
{
    if (tls)
        socket->connectToHostEncrypted(host, port);
    else
        socket->connectToHost(host, port);
}

} // namespace HttpSocket
