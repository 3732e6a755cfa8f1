#pragma once

#include "Waits.h"

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// One end of a relay connection played by a test: either a client that
// connects to a port or a server that takes one connection. It records
// everything received and writes exactly the bytes it is given.
class RelayScript : public QObject
{
public:
    QByteArray received;
    bool closed = false;

    // A file's bytes, or "<missing>".
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // As a client.
    bool connectTo(quint16 port, int timeoutMs = MustComeMs)
    {
        adopt(new QTcpSocket(this));
        m_socket->connectToHost(QHostAddress::LocalHost, port);
        return m_socket->waitForConnected(timeoutMs);
    }

    // As a server: listens on a free port and takes the first connection.
    quint16 listen()
    {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            if (QTcpSocket *socket = m_server->nextPendingConnection(); socket && !m_socket)
                adopt(socket);
        });
        m_server->listen(QHostAddress::LocalHost, 0);
        return m_server->serverPort();
    }
    bool waitForClient(int timeoutMs = MustComeMs)
    {
        return QTest::qWaitFor([this] { return !m_socket.isNull(); }, timeoutMs);
    }

    void send(const QByteArray &bytes)
    {
        m_socket->write(bytes);
        m_socket->flush();
    }
    // Writes the pieces one by one with a pause between them.
    void sendInPieces(const QList<QByteArray> &pieces, int pauseMs = 20)
    {
        for (const QByteArray &piece : pieces) {
            send(piece);
            QTest::qWait(pauseMs);
        }
    }
    // Leaves what arrives in the system's buffers, kept small, so that the
    // other side's writes back up; resumeReading takes it all again.
    void stopReading()
    {
        m_reading = false;
        m_socket->setReadBufferSize(1);
        m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 * 1024);
    }
    void resumeReading()
    {
        m_reading = true;
        m_socket->setReadBufferSize(0);
        received += m_socket->readAll();
    }
    void close()
    {
        if (m_socket)
            m_socket->disconnectFromHost();
    }

    bool waitForBytes(qsizetype count, int timeoutMs = MustComeMs)
    {
        return QTest::qWaitFor([&] { return received.size() >= count; }, timeoutMs);
    }
    bool waitForClose(int timeoutMs = MustComeMs)
    {
        return QTest::qWaitFor([this] { return closed; }, timeoutMs);
    }
    // Everything received so far, emptied.
    QByteArray take()
    {
        QByteArray all = received;
        received.clear();
        return all;
    }

private:
    void adopt(QTcpSocket *socket)
    {
        m_socket = socket;
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (m_reading)
                received += socket->readAll();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this] { closed = true; });
        connect(socket, &QTcpSocket::errorOccurred, this, [this] { closed = true; });
    }

    QPointer<QTcpServer> m_server;
    QPointer<QTcpSocket> m_socket;
    bool m_reading = true;
};
