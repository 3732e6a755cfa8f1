#include "relay/RelayCodec.h"

#include <algorithm>

namespace Relay {

namespace {

constexpr qsizetype HeadSize = 6; // tag and kind bytes

const char *kindCode(Kind kind)
{
    switch (kind) {
    case Kind::Hello: return "\x01\x02\x03";
    case Kind::HelloAnswer: return "\x03\x02\x01";
    case Kind::ModeConfirm: return "\x04\x03\x02";
    case Kind::PageFetch: return "\x01\x01\x01";
    case Kind::TextFetch: return "\x02\x05\x06";
    case Kind::None: break;
    }
    return nullptr;
}

QByteArray message(Kind kind, const QByteArray &payload)
{
    return tag() + kindBytes(kind) + payload;
}

Kind kindAmong(const QByteArray &message, std::initializer_list<Kind> accepted)
{
    if (message.size() < HeadSize || qstrnicmp(message.constData(), "YMK", 3) != 0)
        return Kind::None;
    for (Kind kind : accepted) {
        if (message.mid(3, 3) == kindBytes(kind))
            return kind;
    }
    return Kind::None;
}

// The n-th piece (from 1) of the text cut at every separator; empty when
// there is no such piece.
QByteArray field(const QByteArray &text, const QByteArray &separator, int n)
{
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype at = text.indexOf(separator, start);
        if (at < 0)
            return {};
        start = at + separator.size();
    }
    const qsizetype end = text.indexOf(separator, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

} // namespace

QByteArray tag()
{
    return QByteArrayLiteral("YMK");
}

QByteArray fieldSeparator()
{
    return QByteArray("\x00\x01\x02\x00", 4);
}

QByteArray endMark()
{
    return QByteArray("\x00\x01\x00\x01", 4);
}

QByteArray kindBytes(Kind kind)
{
    const char *code = kindCode(kind);
    return code ? QByteArray(code, 3) : QByteArray();
}

QByteArray hello()
{
    return message(Kind::Hello, QByteArrayLiteral("1.0"));
}

QByteArray modeConfirm()
{
    return message(Kind::ModeConfirm, {});
}

QByteArray pageFetchRequest(const QByteArray &cookie, const QByteArray &url)
{
    return message(Kind::PageFetch, cookie + fieldSeparator() + url);
}

QByteArray textFetchRequest(const QByteArray &url, const QByteArray &cookie)
{
    return message(Kind::TextFetch, url + fieldSeparator() + cookie);
}

QByteArray helloAnswer()
{
    return message(Kind::HelloAnswer, QByteArrayLiteral("1.0") + endMark());
}

QByteArray pageAnswer(const QByteArray &page)
{
    return message(Kind::PageFetch, page + endMark());
}

QByteArray textAnswer(const QByteArray &body)
{
    return message(Kind::TextFetch, body + endMark());
}

Kind kindFromClient(const QByteArray &message)
{
    return kindAmong(message, {Kind::Hello, Kind::ModeConfirm, Kind::TextFetch, Kind::PageFetch});
}

Kind kindFromServer(const QByteArray &message)
{
    return kindAmong(message, {Kind::HelloAnswer, Kind::TextFetch, Kind::PageFetch});
}

Fields requestFields(const QByteArray &message)
{
    QByteArray payload = message.mid(HeadSize);
    // The page request's payload ends at any further run of its kind bytes.
    if (kindFromClient(message) == Kind::PageFetch)
        payload = field(payload, kindBytes(Kind::PageFetch), 1);
    return {field(payload, fieldSeparator(), 1), field(payload, fieldSeparator(), 2)};
}

QByteArray answerBody(const QByteArray &message)
{
    QByteArray body = message.mid(HeadSize);
    if (body.endsWith(endMark()))
        body.chop(endMark().size());
    return body;
}

MessageReader::MessageReader(From from, qsizetype maxBytes) : m_from(from), m_max(maxBytes) {}

bool MessageReader::append(const QByteArray &bytes)
{
    if (m_buffer.size() + bytes.size() > m_max) {
        clear();
        return false;
    }
    m_buffer += bytes;
    return true;
}

void MessageReader::clear()
{
    m_buffer.clear();
    m_scanned = 0;
}

// Where a second message starts in the buffer, or -1. A request starts at
// every tag followed by a kind of the client (the fields are cookies and
// addresses, which hold no control bytes); an answer starts only right after
// an end mark, at a tag followed by a kind of the server.
qsizetype MessageReader::boundary()
{
    const qsizetype size = m_buffer.size();
    if (m_from == From::Client) {
        for (qsizetype i = std::max<qsizetype>(1, m_scanned); i + HeadSize <= size; ++i) {
            if (kindFromClient(QByteArray::fromRawData(m_buffer.constData() + i, HeadSize)) != Kind::None)
                return i;
        }
        m_scanned = std::max<qsizetype>(1, size - HeadSize + 1);
        return -1;
    }
    const QByteArray mark = endMark();
    qsizetype from = m_scanned;
    for (;;) {
        const qsizetype at = m_buffer.indexOf(mark, from);
        if (at < 0) {
            m_scanned = std::max<qsizetype>(0, size - mark.size() + 1);
            return -1;
        }
        const qsizetype start = at + mark.size();
        if (start + HeadSize > size) {
            m_scanned = at; // not decidable until more has arrived
            return -1;
        }
        if (kindFromServer(QByteArray::fromRawData(m_buffer.constData() + start, HeadSize)) != Kind::None)
            return start;
        from = at + 1;
    }
}

QByteArray MessageReader::take(qsizetype length)
{
    QByteArray whole = m_buffer.left(length);
    m_buffer.remove(0, length);
    m_scanned = 0;
    return whole;
}

QByteArray MessageReader::next(bool quiet)
{
    if (m_buffer.isEmpty())
        return {};
    const qsizetype cut = boundary();
    if (cut > 0)
        return take(cut);
    const qsizetype size = m_buffer.size();
    if (m_from == From::Client) {
        // The two fixed messages are whole as soon as they are there.
        const Kind kind = kindFromClient(m_buffer);
        const bool fixed = (kind == Kind::ModeConfirm && size == HeadSize)
            || (kind == Kind::Hello && m_buffer == hello());
        return (fixed || quiet) ? take(size) : QByteArray();
    }
    if (!m_buffer.endsWith(endMark()))
        return {};
    return (quiet || m_buffer == helloAnswer()) ? take(size) : QByteArray();
}

} // namespace Relay
