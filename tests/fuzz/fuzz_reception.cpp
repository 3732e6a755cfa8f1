// The page client's reception fed a server's answers in packets of any size.
//
// Input: byte 0 holds flags (bit 0: keep the text, bit 1: follow a redirect
// or 401 answer as the client does), byte 1 the longest packet (1 to 256
// bytes), byte 2 the seed of the packet lengths; the rest is what the server
// sends. When answers are followed, the server's bytes are one connection
// each between the marks FF FF: a followed answer's connection is dropped
// after its header, and the next answer comes on the next connection.
//
// The answers read in packets must give what they give read in one packet
// per connection: the same status and header, and the same text; a body with
// an announced length ends there, whatever came after it; an answer whose
// body the client does not take leaves its header alone in the text, and so
// does an interim answer (1xx but 101), after which the final answer is read
// on the same connection; a connection whose bytes end before a final
// answer's header has ended (with nothing, interim answers, part of a status
// line or of a header), or that sends bytes which begin no status line after
// interim answers, has brought no final answer, no body follows in the text
// and nothing of such bytes is kept; and reading the text back finds its
// headers where the reception put them, none from a header that never
// ended. An answer's header is
// exactly the bytes up to its first empty line (LF with or without CR), so no
// header field ever comes from body bytes.

#include "pageclient/InfoReception.h"

#include "FuzzCheck.h"
#include "PlainAnswers.h"

#include <QList>

#include <cstdint>

namespace {

struct Outcome
{
    QByteArray text;
    QByteArray header;
    int status = -1;
};

bool followed(int status)
{
    return (status >= 300 && status <= 309) || status == 401;
}

// Drives the reception the way the page client does.
Outcome run(const QList<QByteArray> &connections, bool keepText, bool followHops, int longest, uint32_t seed)
{
    InfoReception reception;
    Outcome outcome;
    qsizetype fed = 0;
    int hops = 0;
    bool bodyRead = false;        // the latest answer's body was taken
    bool headerRead = false;      // the latest answer's header was whole
    qsizetype answerStart = 0;    // where the latest answer begins in the text
    qsizetype interimTotal = 0;   // the bytes of interim answers on connections before the latest
    qsizetype connection = 0;
    qsizetype pos = 0;
    while (connection < connections.size()) {
        const QByteArray &stream = connections.at(connection);
        if (pos >= stream.size())
            break; // the server closed the connection
        qsizetype length = stream.size() - pos;
        if (longest > 0) {
            seed = seed * 1103515245u + 12345u;
            length = std::min<qsizetype>(length, 1 + qsizetype((seed >> 16) % uint32_t(longest)));
        }
        const QByteArray packet = stream.mid(pos, length);
        pos += length;
        fed += length;

        InfoReception::Step step = reception.feed(packet, keepText);
        if (step.noAnswer) {
            // Only after interim answers, at bytes that can begin no status line.
            const qsizetype interims = plainInterimRun(stream);
            FUZZ_CHECK(interims > 0 && pos > interims
                       && !QByteArray("HTTP").startsWith(stream.mid(interims, std::min<qsizetype>(4, pos - interims)).toUpper()));
            FUZZ_CHECK(reception.lacksFinalAnswer());
            break; // the client reports the failure
        }
        if (step.header) {
            headerRead = true;
            // The header reported is the one after the interim answers.
            const qsizetype interims = plainInterimRun(stream);
            FUZZ_CHECK(reception.header() == stream.mid(interims, plainHeaderEnd(stream, interims) - interims));
            if (outcome.status < 0) {
                outcome.status = step.status;
                outcome.header = reception.header();
            }
            if (InfoReception::takesBody(step.status)) {
                bodyRead = true;
                step = reception.continueBody();
            } else {
                // Not taken: nothing more of this answer is read.
                if (keepText)
                    FUZZ_CHECK(reception.text().size() == answerStart + interims + reception.header().size()
                               && reception.text().endsWith(reception.header()));
                if (!followHops || hops >= 5 || !followed(step.status))
                    break; // the client reports the failure
                ++hops;
                interimTotal += interims;
                reception.beginAnswer();
                answerStart = reception.text().size();
                headerRead = false;
                ++connection;
                pos = 0;
                continue;
            }
        }
        FUZZ_CHECK(reception.bodySize() >= 0);
        FUZZ_CHECK(reception.bodySize() <= reception.text().size());
        // Decoding only ever drops bytes.
        FUZZ_CHECK(reception.text().size() <= fed);
        if (!keepText || step.deliver)
            break;
    }
    outcome.text = reception.text();
    // When all of the latest connection's bytes were read, its close finds
    // no final answer exactly when no final answer's header ended on it and
    // no answer of body alone began it.
    if (connection < connections.size() && pos >= connections.at(connection).size()) {
        const QByteArray &stream = connections.at(connection);
        const qsizetype interims = plainInterimRun(stream);
        const QByteArray rest = stream.mid(interims);
        bool lacking = false;
        if (rest.isEmpty())
            lacking = true;
        else if (QByteArray("HTTP").startsWith(rest.left(4).toUpper()))
            lacking = plainHeaderEnd(rest) < 0;
        else
            lacking = interims > 0;
        FUZZ_CHECK(reception.lacksFinalAnswer() == lacking);
    }
    // A body taken ends at its length.
    if (bodyRead && !reception.chunked() && reception.totalSize() > 0)
        FUZZ_CHECK(double(reception.bodySize()) <= reception.totalSize());
    if (keepText) {
        // The owners find the headers where the reception put them. All of
        // the latest connection's bytes were read unless its header was.
        const qsizetype lead =
            connection < connections.size() ? answerStart + plainInterimRun(connections.at(connection)) : answerStart;
        const InfoReception::Layout layout = InfoReception::layout(outcome.text);
        if (headerRead) {
            FUZZ_CHECK(layout.hasBody);
            FUZZ_CHECK(layout.headersEnd == lead + reception.header().size());
            // The answers' own headers leave the interim ones out.
            FUZZ_CHECK(InfoReception::headers(outcome.text).size()
                       == layout.headersEnd - interimTotal - (lead - answerStart));
            // Each of them is read on its own, the final answer's last.
            const QList<HttpHeader::Head> heads = InfoReception::heads(outcome.text);
            FUZZ_CHECK(!heads.isEmpty()
                       && heads.constLast().status == HttpHeader::parse(reception.header()).status);
            for (const HttpHeader::Head &head : heads)
                FUZZ_CHECK(!HttpHeader::isInterim(head.status));
        } else if (outcome.text.size() > lead && reception.bodySize() > 0) {
            // No status line: the latest answer is all body.
            FUZZ_CHECK(!layout.hasBody && layout.headersEnd == lead);
        } else if (outcome.text.size() > lead) {
            // A header cut short: none of it is read as a header, only the
            // whole headers of the connections before.
            FUZZ_CHECK(!layout.hasBody && layout.headersEnd == outcome.text.size());
            FUZZ_CHECK(InfoReception::headers(outcome.text).size() == answerStart - interimTotal);
        } else if (lead > answerStart) {
            // Interim answers and nothing after them: no body follows.
            FUZZ_CHECK(!layout.hasBody && layout.headersEnd == outcome.text.size());
        }
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Kept below the size at which the text is handed over unfinished, where
    // the packet sizes rightly decide how much is held.
    if (size < 3 || size > size_t(InfoReception::SizeBound / 2))
        return 0;
    const bool keepText = data[0] & 1;
    const bool followHops = data[0] & 2;
    const int longest = 1 + data[1];
    const uint32_t seed = data[2];
    const QByteArray stream(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));
    QList<QByteArray> connections{stream};
    if (followHops) {
        connections.clear();
        for (qsizetype from = 0;;) {
            const qsizetype mark = stream.indexOf("\xff\xff", from);
            connections << stream.mid(from, mark < 0 ? -1 : mark - from);
            if (mark < 0)
                break;
            from = mark + 2;
        }
    }

    const Outcome split = run(connections, keepText, followHops, longest, seed);
    const Outcome whole = run(connections, keepText, followHops, 0, 0);
    // Without the text the client hangs up after the first packet.
    if (!keepText)
        return 0;
    FUZZ_CHECK(split.status == whole.status);
    FUZZ_CHECK(split.header == whole.header);
    FUZZ_CHECK(split.text == whole.text);
    return 0;
}
