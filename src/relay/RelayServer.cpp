#include "relay/RelayServer.h"

#include "app/Hosts.h"
#include "relay/RelayFetcher.h"

RelayServer::RelayServer(QObject *parent)
    : QObject(parent),
      m_stream(Relay::MessageReader::From::Client, MaxRequestBytes, [this](const QByteArray &m) { handle(m); }),
      m_fetcher(new RelayFetcher(this))
{
}

void RelayServer::begin()
{
    end();
    m_open = true;
}

void RelayServer::end()
{
    m_open = false;
    m_hello = false;
    m_confirmed = false;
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
        m_hello = true;
        emit send(Relay::helloAnswer());
        return;
    case Relay::Kind::ModeConfirm:
        if (!m_hello) {
            refuse();
            return;
        }
        m_confirmed = true;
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
    if (m_fetcher->isBusy() || m_requests.isEmpty())
        return;
    const QByteArray request = m_requests.dequeue();
    const Relay::Fields fields = Relay::requestFields(request);
    const Hosts &hosts = Hosts::current();
    if (Relay::kindFromClient(request) == Relay::Kind::PageFetch) {
        // A failed page is not answered: the format has no error answer for
        // pages, and the client gives up after its time-out.
        m_fetcher->fetch(fields.second, fields.first, {hosts.adult}, [this](const RelayFetcher::Result &result) {
            if (result.ok && result.status < 400)
                emit send(Relay::pageAnswer(result.body));
            serveNext();
        });
        return;
    }
    // A failed text is answered with an empty body, never with an error page.
    m_fetcher->fetch(fields.first, fields.second, {hosts.adult, hosts.pdf}, [this](const RelayFetcher::Result &result) {
        emit send(Relay::textAnswer(result.ok && result.status < 400 ? result.body : QByteArray()));
        serveNext();
    });
}
