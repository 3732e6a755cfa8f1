/*
 * Holds newcomers, each paired with its own server session, until one of them confirms. The
 * socket's signals feed the session and the session's signals drive the socket. The first session
 * to confirm is released and offered through m_serve. If that offer is taken, every other waiter
 * is dropped.
 */
#include "relay/RelayLobby.h"

#include "relay/RelayServer.h"

#include <QTcpSocket>

RelayLobby::RelayLobby(Serve serve, QObject *parent) : QObject(parent), m_serve(std::move(serve)) {}

RelayLobby::~RelayLobby() = default;

bool RelayLobby::take(QTcpSocket *socket)
{
    if (m_waiting.size() >= MaxWaiting)
        return false;
    auto *session = new RelayServer(this);
    // Parented to the lobby, so a waiting socket goes away together with the lobby.
    socket->setParent(this);
    m_waiting.append({socket, session});
    connect(socket, &QTcpSocket::readyRead, this, [socket, session] { session->receive(socket->readAll()); });
    connect(socket, &QTcpSocket::bytesWritten, this, [socket, session] { session->written(socket->bytesToWrite()); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { drop(socket); });
    connect(session, &RelayServer::send, this, [socket, session](const QByteArray &bytes) {
        socket->write(bytes);
        session->written(socket->bytesToWrite());
    });
    connect(session, &RelayServer::refused, this, [this, socket] { drop(socket); });
    connect(session, &RelayServer::confirmed, this, [this, session] { confirmed(session); });
    session->begin(); // its handshake time-out runs from now
    return true;
}

void RelayLobby::clear()
{
    // Each drop removes the first entry, so this loop ends.
    while (!m_waiting.isEmpty())
        drop(m_waiting.constFirst().socket);
}

qsizetype RelayLobby::indexOf(const QObject *either) const
{
    for (qsizetype i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting.at(i).socket == either || m_waiting.at(i).session == either)
            return i;
    }
    return -1;
}

RelayLobby::Waiting RelayLobby::release(qsizetype at)
{
    const Waiting entry = m_waiting.takeAt(at);
    // Cuts every connection into the lobby, so a released pair no longer reaches these lambdas and
    // the caller can connect its own.
    entry.socket->disconnect(this);
    entry.session->disconnect(this);
    return entry;
}

void RelayLobby::drop(QTcpSocket *socket)
{
    if (const qsizetype at = indexOf(socket); at >= 0)
        discard(release(at));
}

void RelayLobby::discard(const Waiting &entry)
{
    // Either may be on the call stack (its own signal brought us here).
    entry.session->end();
    entry.session->deleteLater();
    entry.socket->abort();
    entry.socket->deleteLater();
}

void RelayLobby::confirmed(RelayServer *session)
{
    const qsizetype at = indexOf(session);
    if (at < 0)
        return;
    const Waiting entry = release(at);
    if (!m_serve(entry.socket, entry.session)) {
        discard(entry); // a client is served meanwhile: turned away like any newcomer then
        return;
    }
    // The confirmed entry was released above, so only the other waiters are dropped here.
    clear(); // one client at a time
}
