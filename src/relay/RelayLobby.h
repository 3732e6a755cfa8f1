#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QTcpSocket;
class RelayServer;

// Newcomers that come while the relay's one client slot is held by a client
// that has not confirmed, or by an idle one. Each waits here on a server
// session of its own: its hellos are answered, its handshake time-out runs
// from its connection, and a request before the confirmation or a message of
// no kind drops it, without touching the client served. The first to confirm
// is offered the slot; the others are then turned away, as any newcomer is
// while a client is served. At most MaxWaiting wait at once.
class RelayLobby : public QObject
{
    Q_OBJECT

public:
    // Offered a connection that has confirmed, with its session; true when
    // it is served from now on (both then belong to the caller).
    using Serve = std::function<bool(QTcpSocket *socket, RelayServer *session)>;

    explicit RelayLobby(Serve serve, QObject *parent = nullptr);
    ~RelayLobby() override;

    // Keeps the newcomer waiting for its handshake; false, the socket left
    // as it was, when MaxWaiting already wait.
    bool take(QTcpSocket *socket);
    // Drops every connection waiting.
    void clear();

    static constexpr int MaxWaiting = 4;

private:
    struct Waiting
    {
        QTcpSocket *socket;
        RelayServer *session;
    };
    void confirmed(RelayServer *session);
    void drop(QTcpSocket *socket);
    static void discard(const Waiting &entry);
    // Unhooks the entry from the lobby and takes it out of the list.
    Waiting release(qsizetype at);
    qsizetype indexOf(const QObject *either) const;

    Serve m_serve;
    QList<Waiting> m_waiting;
};
