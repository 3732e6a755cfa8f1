#pragma once

#include "relay/RelayCodec.h"

#include <QObject>
#include <QTimer>

#include <functional>

// Cuts the bytes arriving from one side into whole messages as they come,
// taking a pause of the sender (the relay's quiet time) as the end of what
// it sent, and hands each message on in order.
class RelayStream : public QObject
{
public:
    using Handler = std::function<void(const QByteArray &message)>;

    RelayStream(Relay::MessageReader::From from, qsizetype maxBytes, Handler handler, QObject *parent = nullptr);

    // False, with everything held dropped, when the bytes held would pass
    // the limit; the handler may clear the stream while it runs.
    bool receive(const QByteArray &bytes);
    // The sender has closed: what is held is handed on as after a pause.
    void flush();
    void clear();

private:
    void pump(bool quiet);

    Relay::MessageReader m_reader;
    Handler m_handler;
    QTimer m_quiet;
};
