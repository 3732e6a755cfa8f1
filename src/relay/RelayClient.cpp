/*
 * Turns the server's bytes into answers for the requests this client sent. receive feeds the
 * stream, and the stream calls handle once per whole message; handle then matches that message to
 * a pending request or refuses the connection. m_pending holds the awaited requests in the order
 * they were sent, and one single-shot timer, restarted by each sent, covers all of them.
 */
#include "relay/RelayClient.h"

#include "relay/RelayTiming.h"

RelayClient::RelayClient(QObject *parent)
    : QObject(parent),
      m_stream(Relay::MessageReader::From::Server, MaxAnswerBytes, [this](const QByteArray &m) { handle(m); })
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        // Read before the clear, so the signal can tell whether the hello itself went unanswered.
        const bool handshake = m_pending.contains(Request::Hello);
        m_pending.clear();
        emit timedOut(handshake);
    });
}

void RelayClient::begin()
{
    end();
    m_open = true;
}

void RelayClient::end()
{
    m_open = false;
    m_pending.clear();
    m_stream.clear();
    m_timeout.stop();
}

bool RelayClient::isWaiting() const
{
    return m_pending.contains(Request::Page) || m_pending.contains(Request::Text);
}

void RelayClient::sent(Request request)
{
    m_pending.append(request);
    m_timeout.start(Relay::timing().answerTimeoutMs);
}

// The time-out runs from the latest request, which is still awaited while
// anything is.
void RelayClient::stopWhenAnswered()
{
    if (m_pending.isEmpty())
        m_timeout.stop();
}

void RelayClient::refuse()
{
    // Taken before end() empties the pending list, which would otherwise always make this false.
    const bool waiting = isWaiting();
    end();
    emit refused(waiting);
}

void RelayClient::receive(const QByteArray &bytes)
{
    if (!m_open)
        return;
    if (!m_stream.receive(bytes))
        refuse();
}

void RelayClient::finish()
{
    if (m_open)
        m_stream.flush();
}

void RelayClient::handle(const QByteArray &message)
{
    switch (Relay::kindFromServer(message)) {
    case Relay::Kind::HelloAnswer:
        m_pending.removeAll(Request::Hello);
        stopWhenAnswered();
        emit helloAnswered();
        return;
    case Relay::Kind::PageFetch:
        deliver(Request::Page, Relay::answerBody(message));
        return;
    case Relay::Kind::TextFetch:
        deliver(Request::Text, Relay::answerBody(message));
        return;
    case Relay::Kind::Hello:
    case Relay::Kind::ModeConfirm:
    case Relay::Kind::None:
        break;
    }
    refuse();
}

void RelayClient::deliver(Request kind, const QByteArray &body)
{
    // Answers come in request order, so every entry up to this one was answered or given up. With
    // pending [Page, Text, Page], a Page answer removes only the first entry and is not emitted.
    // Only the answer to the last entry reaches a signal.
    const qsizetype at = m_pending.indexOf(kind);
    if (at < 0)
        return; // nothing of that kind awaited: an answer given up on
    const bool latest = at == m_pending.size() - 1;
    m_pending.remove(0, at + 1);
    stopWhenAnswered();
    if (!latest)
        return;
    if (kind == Request::Page)
        emit pageArrived(body);
    else
        emit textArrived(body);
}
