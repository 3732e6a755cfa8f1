#pragma once

#include <QByteArray>

// The relay's wire format between two running copies, bytes in and bytes out.
//
// Every message is the tag "YMK", three kind bytes and a payload. A request
// (client to server) carries up to two fields joined by the field separator
// and has no end mark; every message of the server ends with the end mark.
// Nothing carries a length, so a reader finds the ends of messages by the
// start of the next one, by the end mark, or by the sender falling quiet.
namespace Relay {

// TCP port the server copy listens on.
inline constexpr int Port = 8446;

enum class Kind {
    None,        // not a message this side accepts
    Hello,       // 01 02 03, client to server, "1.0"
    HelloAnswer, // 03 02 01, server to client, "1.0"
    ModeConfirm, // 04 03 02, client to server, no payload
    PageFetch,   // 01 01 01, both ways
    TextFetch,   // 02 05 06, both ways
};

QByteArray tag();
QByteArray fieldSeparator();
QByteArray endMark();
QByteArray kindBytes(Kind kind);

// Messages of the client.
QByteArray hello();
QByteArray modeConfirm();
QByteArray pageFetchRequest(const QByteArray &cookie, const QByteArray &url);
QByteArray textFetchRequest(const QByteArray &url, const QByteArray &cookie);

// Messages of the server.
QByteArray helloAnswer();
QByteArray pageAnswer(const QByteArray &page);
QByteArray textAnswer(const QByteArray &body);

// The kind of a message by its first six bytes, the tag's letters in any
// case; each side accepts only the kinds the other side sends.
Kind kindFromClient(const QByteArray &message);
Kind kindFromServer(const QByteArray &message);

struct Fields
{
    QByteArray first;
    QByteArray second;
};
// Page request: cookie, then address. Text request: address, then cookie.
Fields requestFields(const QByteArray &message);
// The payload of an answer: everything after the kind bytes, less the one
// end mark at its very end (a binary body may hold the same four bytes).
QByteArray answerBody(const QByteArray &message);

// Cuts a byte stream from one side into whole messages.
class MessageReader
{
public:
    enum class From { Client, Server };

    MessageReader(From from, qsizetype maxBytes);

    // False, with everything held dropped, when the bytes held would pass
    // the limit.
    bool append(const QByteArray &bytes);

    // The next whole message, or an empty array when none is whole yet.
    // `quiet` says the sender has paused: a request held then counts as whole,
    // and so does an answer held that ends with the end mark.
    QByteArray next(bool quiet);

    bool isEmpty() const { return m_buffer.isEmpty(); }
    qsizetype size() const { return m_buffer.size(); }
    void clear();

private:
    qsizetype boundary();
    QByteArray take(qsizetype length);

    From m_from;
    qsizetype m_max;
    QByteArray m_buffer;
    qsizetype m_scanned = 0; // bytes already searched for a boundary
};

} // namespace Relay
