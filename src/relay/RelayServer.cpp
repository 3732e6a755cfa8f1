#include "relay/RelayServer.h"

#include "app/Hosts.h"
#include "relay/RelayFetcher.h"
#include "relay/RelayTiming.h"

RelayServer::RelayServer(QObject *parent)
    : QObject(parent),
      m_stream(Relay::MessageReader::From::Client, MaxRequestBytes, [this](const QByteArray &m) { handle(m); }),
      m_fetcher(new RelayFetcher(this))
{
    m_watch.setSingleShot(true);
    connect(&m_watch, &QTimer::timeout, this, &RelayServer::expire);
}

void RelayServer::begin()
{
    end();
    m_open = true;
    m_watch.start(Relay::timing().handshakeTimeoutMs); // not restarted by what the client sends
}

void RelayServer::expire()
{
    if (!m_confirmed || m_unsent) {
        refuse(); // the handshake never finished, or the answer is not taken
        return;
    }
    m_idle = true;
}

void RelayServer::watch()
{
    m_idle = false;
    if (!m_open || !m_confirmed)
        return; // the handshake time-out runs on
    if (m_fetcher->isBusy())
        m_watch.stop(); // the fetch has a time-out of its own
    else
        m_watch.start(Relay::timing().idleTimeoutMs);
}

void RelayServer::written(qint64 unsent)
{
    if (!m_open || !m_unsent)
        return;
    if (unsent > 0) {
        watch(); // the client is taking its answer
        return;
    }
    m_unsent = false;
    serveNext();
}

void RelayServer::answer(const QByteArray &bytes)
{
    m_unsent = true;
    emit send(bytes);
}

void RelayServer::end()
{
    m_open = false;
    m_hello = false;
    m_confirmed = false;
    m_idle = false;
    m_unsent = false;
    m_watch.stop();
    m_stream.clear();
    m_requests.clear();
    m_fetcher->abort();
}

void RelayServer::refuse()
{
    end();
    emit refused();
}

void RelayServer::receive(const QByteArray &bytes)
{
    if (!m_open)
        return;
    if (!m_stream.receive(bytes))
        refuse();
}

void RelayServer::handle(const QByteArray &message)
{
    switch (Relay::kindFromClient(message)) {
    case Relay::Kind::Hello:
        // Answered in turn like a request, so that a client that keeps
        // saying hello without reading cannot pile up answers either.
        m_hello = true;
        if (m_requests.size() >= MaxQueued) {
            refuse();
            return;
        }
        m_requests.enqueue(message);
        serveNext();
        return;
    case Relay::Kind::ModeConfirm:
        if (!m_hello) {
            refuse();
            return;
        }
        m_confirmed = true;
        watch();
        emit confirmed();
        return;
    case Relay::Kind::PageFetch:
    case Relay::Kind::TextFetch:
        if (!m_confirmed || m_requests.size() >= MaxQueued) {
            refuse();
            return;
        }
        m_requests.enqueue(message);
        serveNext();
        return;
    case Relay::Kind::HelloAnswer:
    case Relay::Kind::None:
        break;
    }
    refuse();
}

void RelayServer::serveNext()
{
    if (m_fetcher->isBusy() || m_unsent || m_requests.isEmpty()) {
        watch();
        return;
    }
    const QByteArray request = m_requests.dequeue();
    const Relay::Kind kind = Relay::kindFromClient(request);
    if (kind == Relay::Kind::Hello) {
        answer(Relay::helloAnswer());
        return;
    }
    const Relay::Fields fields = Relay::requestFields(request);
    const Hosts &hosts = Hosts::current();
    if (kind == Relay::Kind::PageFetch) {
        // A failed page is not answered: the format has no error answer for
        // pages, and the client gives up after its time-out.
        m_fetcher->fetch(fields.second, fields.first, {hosts.adult}, [this](const RelayFetcher::Result &result) {
            if (result.ok && result.status < 400)
                answer(Relay::pageAnswer(result.body));
            serveNext();
        });
    } else {
        // A failed text is answered with an empty body, never with an error page.
        m_fetcher->fetch(fields.first, fields.second, {hosts.adult, hosts.pdf},
                         [this](const RelayFetcher::Result &result) {
            answer(Relay::textAnswer(result.ok && result.status < 400 ? result.body : QByteArray()));
            serveNext();
        });
    }
    watch();
}
