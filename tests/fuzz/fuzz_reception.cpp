// The page client's reception fed a server's answer in packets of any size.
//
// Input: byte 0 holds flags (bit 0: keep the text, bit 1: follow a redirect
// or 401 answer as the client does, with a fresh answer on the same text),
// byte 1 the longest packet (1 to 256 bytes), byte 2 the seed of the packet
// lengths; the rest is what the server sends.
//
// The answer read in packets must give what it gives read in one packet: the
// same status and header, and the same text; a body with an announced length
// ends there, whatever came after it. The first answer's header is
// exactly the bytes up to its first empty line (LF with or without CR), so
// no header field ever comes from body bytes.

#include "pageclient/InfoReception.h"

#include "FuzzCheck.h"

#include <cstdint>

namespace {

struct Outcome
{
    QByteArray text;
    QByteArray header;
    int status = -1;
    bool hopped = false;
};

// Where a plain reading ends the header that starts the bytes: just past the
// first line that is empty or a lone CR; -1 when there is none.
qsizetype plainHeaderEnd(const QByteArray &bytes)
{
    qsizetype start = 0;
    for (qsizetype lf = bytes.indexOf('\n'); lf >= 0; lf = bytes.indexOf('\n', start)) {
        if (start > 0 && (lf == start || (lf == start + 1 && bytes.at(start) == '\r')))
            return lf + 1;
        start = lf + 1;
    }
    return -1;
}

// Drives the reception the way the page client does.
Outcome run(const QByteArray &stream, bool keepText, bool followHops, int longest, uint32_t seed)
{
    InfoReception reception;
    Outcome outcome;
    qsizetype fed = 0;
    qsizetype pos = 0;
    int hops = 0;
    bool bodyRead = false; // the latest answer's body was taken
    while (pos < stream.size()) {
        qsizetype length = stream.size() - pos;
        if (longest > 0) {
            seed = seed * 1103515245u + 12345u;
            length = std::min<qsizetype>(length, 1 + qsizetype((seed >> 16) % uint32_t(longest)));
        }
        const QByteArray packet = stream.mid(pos, length);
        pos += length;
        fed += length;

        InfoReception::Step step = reception.feed(packet, keepText);
        if (step.header) {
            if (hops == 0)
                FUZZ_CHECK(reception.header() == stream.left(plainHeaderEnd(stream)));
            if (outcome.status < 0) {
                outcome.status = step.status;
                outcome.header = reception.header();
            }
            if (step.status == 200 || step.status == 206) {
                bodyRead = true;
                step = reception.continueBody();
            } else if (followHops && hops < 5
                       && ((step.status >= 300 && step.status <= 309) || step.status == 401)) {
                ++hops;
                outcome.hopped = true;
                bodyRead = false;
                reception.beginAnswer();
                continue;
            } else {
                break;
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
    // A body taken ends at its length.
    if (bodyRead && !reception.chunked() && reception.totalSize() > 0)
        FUZZ_CHECK(double(reception.bodySize()) <= reception.totalSize());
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

    const Outcome split = run(stream, keepText, followHops, longest, seed);
    const Outcome whole = run(stream, keepText, followHops, 0, 0);
    // Without the text the client hangs up after the first packet; bytes
    // that come with a redirect's header go with its connection.
    if (!keepText || split.hopped || whole.hopped)
        return 0;
    FUZZ_CHECK(split.status == whole.status);
    FUZZ_CHECK(split.header == whole.header);
    // The client hangs up on any other status; its body is never read.
    if (whole.status >= 0 && whole.status != 200 && whole.status != 206)
        return 0;
    FUZZ_CHECK(split.text == whole.text);
    return 0;
}
