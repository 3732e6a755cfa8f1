#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

// A TCP endpoint that either connects to Address:Port or listens on Port and
// serves the first client that connects; any other client is turned away
// until it is closed, unless the test given to setReplaceable says the one
// served may give its place to the newcomer (it is then dropped without an
// event and the newcomer connects as the first one did). Events: Connected, DataAvailable, Error (also raised
// when the peer goes away). A close ordered by the program raises nothing.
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
    void setReplaceable(std::function<bool()> test) { m_replaceable = std::move(test); }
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
    std::function<bool()> m_replaceable;
};
