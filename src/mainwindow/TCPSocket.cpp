/*
 * Wraps one Qt TCP connection, either dialled out by Connect or accepted by the server that Listen
 * creates, and turns the Qt socket's signals into this object's Connected, DataAvailable,
 * BytesWritten and Error events. m_socket is the connection in use and m_server the listener.
 * Connect, Listen and serve each tear down what came before, through Close or dropClient, so at
 * most one of each is held at a time. While a client is served, later newcomers are offered to the
 * overflow hand-off or refused. Teardown disconnects a socket from this object before aborting it,
 * so a close ordered by the program emits nothing.
 */
#include "mainwindow/TCPSocket.h"

#include <QTcpServer>
#include <QTcpSocket>

TCPSocket::TCPSocket(QObject *parent) : QObject(parent) {}

TCPSocket::~TCPSocket()
{
    // Close drops the client with its signals already disconnected, so tearing down here raises no
    // Error event.
    Close();
}

void TCPSocket::adopt(QTcpSocket *socket)
{
    m_socket = socket;
    connect(socket, &QTcpSocket::connected, this, &TCPSocket::Connected);
    connect(socket, &QTcpSocket::readyRead, this, &TCPSocket::DataAvailable);
    connect(socket, &QTcpSocket::bytesWritten, this, &TCPSocket::BytesWritten);
    // Only a close by the peer maps to LostConnection; every other socket error, refused or timed
    // out alike, becomes OtherError.
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        emit Error(error == QAbstractSocket::RemoteHostClosedError ? LostConnection : OtherError);
    });
}

void TCPSocket::Connect()
{
    // Any earlier client or listener is dropped, without an event, before the new socket is wired.
    Close();
    auto *socket = new QTcpSocket(this);
    adopt(socket);
    // connectToHost returns at once; Connected arrives later through adopt's connection, or Error
    // if the attempt fails.
    socket->connectToHost(Address, quint16(Port));
}

bool TCPSocket::Listen()
{
    Close();
    m_server = new QTcpServer(this);
    // The lambda holds this server, so once Close or a new Listen replaces m_server, a
    // newConnection still pending for the old server stops at the loop test.
    QTcpServer *server = m_server;
    connect(server, &QTcpServer::newConnection, this, [this, server] {
        // One newConnection can stand for several waiting clients, so the loop drains them until
        // nextPendingConnection returns null.
        while (m_server == server) {
            QTcpSocket *client = server->nextPendingConnection();
            if (!client)
                return;
            // Once the overflow hand-off returns true, the newcomer is its to own and nothing more
            // is done with it here.
            if (m_socket && m_overflow && m_overflow(client))
                continue;
            if (m_socket) { // one client at a time
                client->abort();
                client->deleteLater();
                continue;
            }
            // nextPendingConnection hands out sockets parented to the server; moving the client to
            // this object means deleting the server later does not delete it.
            client->setParent(this);
            adopt(client);
            emit Connected();
            // Data can arrive before readyRead was connected, so it is reported here; the m_socket
            // test skips this when a Connected handler dropped or replaced the client.
            if (m_socket == client && client->bytesAvailable() > 0)
                emit DataAvailable();
        }
    });
    if (m_server->listen(QHostAddress::Any, quint16(Port)))
        return true;
    // After a failed bind nothing is left behind, so IsListening is false and Listen can simply be
    // called again.
    m_server->deleteLater();
    m_server = nullptr;
    return false;
}

void TCPSocket::serve(QTcpSocket *socket)
{
    // The client served now is dropped silently, before the new socket takes its place.
    dropClient();
    socket->setParent(this);
    adopt(socket);
    if (socket->bytesAvailable() > 0) {
        // The report is queued so that it comes after serve returns; the check skips it if the
        // socket was replaced, dropped or drained in the meantime.
        QMetaObject::invokeMethod(this, [this, socket] {
            if (m_socket == socket && socket->bytesAvailable() > 0)
                emit DataAvailable();
        }, Qt::QueuedConnection);
    }
}

void TCPSocket::dropClient()
{
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket;
    // m_socket is cleared first, so anything that abort sets off finds no client.
    m_socket = nullptr;
    // Disconnecting before abort keeps the abort from reaching Error.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void TCPSocket::Close()
{
    dropClient();
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
}

bool TCPSocket::IsConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool TCPSocket::IsListening() const
{
    return m_server && m_server->isListening();
}

QByteArray TCPSocket::ReadAll()
{
    return m_socket ? m_socket->readAll() : QByteArray();
}

void TCPSocket::Write(const QByteArray &data)
{
    if (m_socket)
        m_socket->write(data);
}

qint64 TCPSocket::BytesToWrite() const
{
    return m_socket ? m_socket->bytesToWrite() : 0;
}

// While listening it reports the bound port, so a Port of 0 shows the one the system picked;
// otherwise it gives the client's local port, or 0 when neither exists.
int TCPSocket::localPort() const
{
    if (m_server)
        return m_server->serverPort();
    return m_socket ? m_socket->localPort() : 0;
}
