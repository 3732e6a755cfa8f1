// The relay's wire format between two copies: the messages of both sides and
// the reader that cuts a byte stream into messages.
//
// Input: byte 0 holds flags, byte 1 the seed of the packet lengths and the
// sender's pauses; the rest is what is sent.
//   bit 0: the stream comes from the server (else from the client).
//   bit 1: built mode: the rest describes messages (each: a kind byte, a
//          length byte, then that many payload bytes), which are built with
//          the codec, sent in packets of any size, with pauses only between
//          messages; the reader must give back exactly those messages, and
//          the fields and bodies read from them must be those put in.
//          Else raw mode: the rest is sent as it is, and whatever the reader
//          makes of it, nothing is lost or doubled: the messages it gives,
//          joined, are the bytes sent less those it still holds.
//   bit 2: the messages go through RelayStream, whose handler clears the
//          stream at the second message: nothing is handed on after that.
//          Then the sender closes: what the stream holds of a whole message
//          is handed on.

#include "relay/RelayCodec.h"
#include "relay/RelayStream.h"

#include "FuzzCheck.h"

#include <QCoreApplication>

#include <cstdint>

namespace {

using Relay::Kind;
using Relay::MessageReader;

class Packets
{
public:
    explicit Packets(uint32_t seed) : m_seed(seed * 2654435761u + 1) {}
    uint32_t next(uint32_t range)
    {
        m_seed = m_seed * 1103515245u + 12345u;
        return (m_seed >> 16) % range;
    }

private:
    uint32_t m_seed;
};

struct Sent
{
    QByteArray message;
    Kind kind = Kind::None;
    QByteArray first, second; // request fields, or the answer's body in first
};

// Cookies and addresses hold no control bytes.
QByteArray printable(QByteArray bytes)
{
    bytes.removeIf([](char c) { return uchar(c) < 0x20 || c == 0x7F; });
    return bytes;
}

// A body holding an end mark and the head of a server message cannot be told
// from two messages: no sender can send it.
bool ambiguousBody(const QByteArray &body)
{
    const QByteArray mark = Relay::endMark();
    for (qsizetype at = body.indexOf(mark); at >= 0; at = body.indexOf(mark, at + 1)) {
        if (Relay::kindFromServer(body.mid(at + mark.size(), 6)) != Kind::None)
            return true;
    }
    return false;
}

QList<Sent> build(const QByteArray &description, bool fromServer)
{
    QList<Sent> sent;
    for (qsizetype i = 0; i + 1 < description.size();) {
        const uchar kind = uchar(description.at(i)) % 4;
        const qsizetype length = uchar(description.at(i + 1));
        const QByteArray payload = description.mid(i + 2, length);
        i += 2 + length;
        Sent s;
        if (fromServer) {
            if (kind == 0) {
                s = {Relay::helloAnswer(), Kind::HelloAnswer, QByteArrayLiteral("1.0"), {}};
            } else if (ambiguousBody(payload)) {
                continue;
            } else if (kind == 1 || kind == 3) {
                s = {Relay::pageAnswer(payload), Kind::PageFetch, payload, {}};
            } else {
                s = {Relay::textAnswer(payload), Kind::TextFetch, payload, {}};
            }
        } else {
            const QByteArray clean = printable(payload);
            const QByteArray a = clean.left(clean.size() / 2);
            const QByteArray b = clean.mid(clean.size() / 2);
            switch (kind) {
            case 0: s = {Relay::hello(), Kind::Hello, {}, {}}; break;
            case 1: s = {Relay::modeConfirm(), Kind::ModeConfirm, {}, {}}; break;
            case 2: s = {Relay::pageFetchRequest(a, b), Kind::PageFetch, a, b}; break;
            default: s = {Relay::textFetchRequest(a, b), Kind::TextFetch, a, b}; break;
            }
        }
        sent.append(s);
    }
    return sent;
}

void checkReceived(const Sent &s, const QByteArray &message, bool fromServer)
{
    FUZZ_CHECK(message == s.message);
    if (fromServer) {
        FUZZ_CHECK(Relay::kindFromServer(message) == s.kind);
        FUZZ_CHECK(Relay::answerBody(message) == s.first);
    } else {
        FUZZ_CHECK(Relay::kindFromClient(message) == s.kind);
        if (s.kind == Kind::PageFetch || s.kind == Kind::TextFetch) {
            const Relay::Fields fields = Relay::requestFields(message);
            FUZZ_CHECK(fields.first == s.first && fields.second == s.second);
        }
    }
}

void builtMode(const QByteArray &description, bool fromServer, Packets &packets)
{
    const QList<Sent> sent = build(description, fromServer);
    MessageReader reader(fromServer ? MessageReader::From::Server : MessageReader::From::Client, 1 << 20);
    QList<QByteArray> received;
    const auto drain = [&](bool quiet) {
        for (QByteArray m = reader.next(quiet); !m.isEmpty(); m = reader.next(quiet))
            received.append(m);
    };
    for (const Sent &s : sent) {
        for (qsizetype pos = 0; pos < s.message.size();) {
            const qsizetype length = 1 + packets.next(uint32_t(s.message.size() - pos));
            FUZZ_CHECK(reader.append(s.message.mid(pos, length)));
            pos += length;
            drain(false);
        }
        if (packets.next(2))
            drain(true);
    }
    drain(true);
    FUZZ_CHECK(reader.isEmpty());
    FUZZ_CHECK(received.size() == sent.size());
    for (qsizetype i = 0; i < sent.size(); ++i)
        checkReceived(sent.at(i), received.at(i), fromServer);
}

void rawMode(const QByteArray &stream, bool fromServer, Packets &packets)
{
    constexpr qsizetype kMax = 512;
    MessageReader reader(fromServer ? MessageReader::From::Server : MessageReader::From::Client, kMax);
    QByteArray kept;       // the bytes sent since the reader last dropped what it held
    qsizetype handed = 0;  // how many of them it gave as messages
    const auto drain = [&](bool quiet) {
        for (QByteArray m = reader.next(quiet); !m.isEmpty(); m = reader.next(quiet)) {
            FUZZ_CHECK(QByteArrayView(m) == QByteArrayView(kept).sliced(handed, std::min(m.size(), kept.size() - handed)));
            handed += m.size();
            Relay::kindFromClient(m);
            Relay::requestFields(m);
            FUZZ_CHECK(Relay::answerBody(m).size() <= std::max<qsizetype>(0, m.size() - 6));
        }
        FUZZ_CHECK(reader.size() <= kMax);
        FUZZ_CHECK(reader.size() == kept.size() - handed);
    };
    for (qsizetype pos = 0; pos < stream.size();) {
        const qsizetype length = 1 + packets.next(uint32_t(std::min<qsizetype>(stream.size() - pos, 300)));
        const QByteArray packet = stream.mid(pos, length);
        pos += length;
        if (!reader.append(packet)) {
            FUZZ_CHECK(reader.isEmpty());
            kept.clear();
            handed = 0;
            continue;
        }
        kept += packet;
        drain(false);
        if (packets.next(4) == 0)
            drain(true);
    }
    drain(true);
}

void streamMode(const QByteArray &stream, bool fromServer, Packets &packets)
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "fuzz_relay";
        static char *argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
    }
    constexpr qsizetype kMax = 1024;
    RelayStream *relay = nullptr;
    int handed = 0;
    bool cleared = false;
    QByteArray joined; // what was handed on, in order
    RelayStream stream2(fromServer ? MessageReader::From::Server : MessageReader::From::Client, kMax,
                        [&](const QByteArray &message) {
                            FUZZ_CHECK(!cleared && !message.isEmpty());
                            joined += message;
                            if (++handed == 2) {
                                relay->clear();
                                cleared = true;
                            }
                        });
    relay = &stream2;
    bool dropped = false;
    for (qsizetype pos = 0; pos < stream.size();) {
        const qsizetype length = 1 + packets.next(uint32_t(std::min<qsizetype>(stream.size() - pos, 300)));
        cleared = false;
        dropped |= !relay->receive(stream.mid(pos, length));
        pos += length;
    }
    // The sender closes. While nothing was dropped or cleared, everything
    // sent is handed on: a request held counts as whole, and so does an
    // answer held that ends with the end mark.
    cleared = false;
    relay->flush();
    if (!dropped && handed < 2) {
        const bool wholeAnswer = stream.endsWith(Relay::endMark()) && Relay::kindFromServer(stream) != Kind::None;
        if (!fromServer || wholeAnswer)
            FUZZ_CHECK(joined == stream);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const bool fromServer = data[0] & 1;
    Packets packets(data[1]);
    const QByteArray rest(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    if (data[0] & 4)
        streamMode(rest, fromServer, packets);
    else if (data[0] & 2)
        builtMode(rest, fromServer, packets);
    else
        rawMode(rest, fromServer, packets);
    return 0;
}
