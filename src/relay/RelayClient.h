#pragma once

#include "relay/RelayStream.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

// The client side of one relay connection, without the socket: gathers the
// server's answers, matches them with the requests sent (answers come in the
// order of the requests; only the answer to the latest request is delivered,
// those of requests given up are dropped) and gives up waiting when the answer
// is not whole the relay's answer time-out after the request, however it
// trickles in.
class RelayClient : public QObject
{
    Q_OBJECT

public:
    enum class Request { Hello, Page, Text };

    explicit RelayClient(QObject *parent = nullptr);

    // The connection is up: nothing of an earlier one is kept.
    void begin();
    // The connection is closed: everything held or awaited is forgotten.
    void end();

    // A request was written; its answer is awaited from now on.
    void sent(Request request);
    void receive(const QByteArray &bytes);
    // The server has closed: a whole answer still held is handed on first.
    void finish();
    // One whole message of the server.
    void handle(const QByteArray &message);

    // A page or a text answer is awaited.
    bool isWaiting() const;

    static constexpr qsizetype MaxAnswerBytes = 64 * 1024 * 1024 + 64;

signals:
    void helloAnswered();
    void pageArrived(const QByteArray &page);
    void textArrived(const QByteArray &body);
    // No answer came in time; `handshake`: the hello was not answered.
    void timedOut(bool handshake);
    // The server sent something that is not an answer, or too much: drop it.
    // `wasWaiting`: a page or a text answer was awaited.
    void refused(bool wasWaiting);

private:
    void refuse();
    void deliver(Request kind, const QByteArray &body);
    void stopWhenAnswered();

    RelayStream m_stream;
    QTimer m_timeout;
    QList<Request> m_pending;
    bool m_open = false;
};
