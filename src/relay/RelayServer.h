#pragma once

#include "relay/RelayStream.h"

#include <QByteArray>
#include <QObject>
#include <QQueue>
#include <QTimer>

class RelayFetcher;

// The server side of one relay connection, without the socket: cuts the
// client's byte stream into requests, answers the hello, serves page and text
// requests only after the hello and the mode confirmation, one at a time and
// in order, on a connection of its own. The next request is served only once
// the previous answer has left the socket, so at most one answer waits to be
// sent. A client that is not confirmed within the handshake time-out, or that
// takes none of its answer for the idle time-out, is dropped. A confirmed
// client that has asked nothing for the idle time-out stays linked (a batch
// waits minutes between novels) but is idle: its slot may go to a newcomer
// that has said hello and confirmed (see RelayLobby).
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
    // Some of what was sent has left; `unsent`: the bytes still waiting.
    void written(qint64 unsent);
    // One whole message of the client.
    void handle(const QByteArray &message);

    // The slot may go to a newcomer that confirms: the client has not
    // confirmed yet, or it is idle (confirmed, and nothing asked or under
    // way for the idle time-out).
    bool givesWay() const { return m_open && (!m_confirmed || m_idle); }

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
    void expire();
    void serveNext();
    void answer(const QByteArray &bytes);
    // Arms the time-out that fits the state (see the class comment).
    void watch();

    RelayStream m_stream;
    RelayFetcher *m_fetcher;
    QQueue<QByteArray> m_requests;
    QTimer m_watch;
    bool m_unsent = false; // an answer has not yet left the socket
    bool m_open = false;
    bool m_hello = false;
    bool m_confirmed = false;
    bool m_idle = false;
};
