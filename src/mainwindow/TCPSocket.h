#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

// A TCP endpoint that either connects to Address:Port or listens on Port and
// serves the first client that connects; any other client is turned away
// until it is closed, unless the hand-off given to setOverflow keeps it. A
// connection kept that way may later be served in place of the client (see
// serve). Events: Connected, DataAvailable, Error (also raised when the peer
// goes away). A close ordered by the program raises nothing.
class TCPSocket : public QObject
{
    Q_OBJECT

public:
    explicit TCPSocket(QObject *parent = nullptr);
    ~TCPSocket() override;

    QString Address;
    int Port = 0;

    void Connect();
    // False, with nothing listening and no event, when the port cannot be bound.
    bool Listen();
    void Close();
    void Disconnect() { Close(); }
    // A newcomer that comes while a client is served is offered to `take`,
    // which keeps it (and then owns it) by returning true.
    void setOverflow(std::function<bool(QTcpSocket *)> take) { m_overflow = std::move(take); }
    // Serves `socket`, a connection kept through the overflow, in place of
    // the client served now, which is dropped without an event. No Connected
    // event either; data it already holds is reported as DataAvailable.
    void serve(QTcpSocket *socket);
    bool IsConnected() const;
    bool IsListening() const;
    QByteArray ReadAll();
    void Write(const QByteArray &data);
    // Bytes written but not yet handed to the system.
    qint64 BytesToWrite() const;
    // The port actually listened on (useful when Port is 0).
    int localPort() const;

    enum ErrorCode { LostConnection = 102, OpenDriverError = 100, AddressInUse = 105, OtherError = 103 };

signals:
    void Connected();
    void DataAvailable();
    void Error(int code);
    // Some of what was written has been handed to the system.
    void BytesWritten();

private:
    void adopt(QTcpSocket *socket);
    void dropClient();

    QTcpServer *m_server = nullptr;
    QTcpSocket *m_socket = nullptr;
    std::function<bool(QTcpSocket *)> m_overflow;
};
