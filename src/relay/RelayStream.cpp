/*
 * Feeds received bytes to the reader and hands each whole message to the handler; bytes left over
 * arm a single-shot quiet timer, whose expiry, like flush, asks the reader again with quiet set.
 */
#include "relay/RelayStream.h"

#include "relay/RelayTiming.h"

RelayStream::RelayStream(Relay::MessageReader::From from, qsizetype maxBytes, Handler handler, QObject *parent)
    : QObject(parent), m_reader(from, maxBytes), m_handler(std::move(handler))
{
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, [this] { pump(true); });
}

bool RelayStream::receive(const QByteArray &bytes)
{
    if (!m_reader.append(bytes)) {
        clear();
        return false;
    }
    pump(false);
    // Restarted on every receive, so the pause counts from the latest bytes.
    if (!m_reader.isEmpty())
        m_quiet.start(Relay::timing().quietMs);
    return true;
}

void RelayStream::flush()
{
    m_quiet.stop();
    pump(true);
}

void RelayStream::clear()
{
    m_quiet.stop();
    m_reader.clear();
}

void RelayStream::pump(bool quiet)
{
    for (QByteArray message = m_reader.next(quiet); !message.isEmpty(); message = m_reader.next(quiet))
        m_handler(message);
}
