#pragma once

#include "relay/RelayStream.h"

#include <QByteArray>
#include <QObject>
#include <QQueue>

class RelayFetcher;

// The server side of one relay connection, without the socket: cuts the
// client's byte stream into requests, answers the hello, serves page and text
// requests only after the hello and the mode confirmation, one at a time and
// in order, on a connection of its own.
class RelayServer : public QObject
{
    Q_OBJECT

public:
    explicit RelayServer(QObject *parent = nullptr);

    // A client has connected: nothing of an earlier one is kept.
    void begin();
    // The client is gone: the fetch under way and the requests held are dropped.
    void end();

    void receive(const QByteArray &bytes);
    // One whole message of the client.
    void handle(const QByteArray &message);

    bool isConfirmed() const { return m_confirmed; }

    static constexpr qsizetype MaxRequestBytes = 16 * 1024;
    static constexpr int MaxQueued = 4;

signals:
    void send(const QByteArray &bytes);
    // The client confirmed the relay mode.
    void confirmed();
    // The client broke the rules (an unknown message, a request before the
    // hello and the confirmation, too much at once): drop it.
    void refused();

private:
    void refuse();
    void serveNext();

    RelayStream m_stream;
    RelayFetcher *m_fetcher;
    QQueue<QByteArray> m_requests;
    bool m_open = false;
    bool m_hello = false;
    bool m_confirmed = false;
};
