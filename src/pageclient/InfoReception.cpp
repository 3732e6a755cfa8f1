#include "pageclient/InfoReception.h"

#include "pageclient/HttpHeader.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Walks the answers of a handed-over text by the shape the reception writes
// it in, calling visit(start, end, status) for each answer's header, and
// returns where the headers end.
template <typename Visit>
InfoReception::Layout walk(const QByteArray &text, Visit &&visit)
{
    qsizetype answer = 0;
    bool lastFinal = false; // the last whole header is a final answer's
    while (answer < text.size()) {
        // No status line: the answer is all body, and none of it is read.
        if (!HttpHeader::statusLineAt(text, answer))
            return {answer, false};
        const qsizetype headerEnd = HttpHeader::end(text, answer);
        if (headerEnd < 0) {
            // A header that never ended says nothing: its last line may be
            // cut anywhere.
            return {text.size(), false};
        }
        const int status = HttpHeader::parse(text.mid(answer, headerEnd - answer)).status;
        visit(answer, headerEnd, status);
        if (InfoReception::takesBody(status))
            return {headerEnd, true};
        // Nothing of this answer follows its header: the next answer does,
        // or nothing.
        lastFinal = !HttpHeader::isInterim(status);
        answer = headerEnd;
    }
    // Behind interim answers alone no final answer came, nor a body.
    return {answer, lastFinal};
}

} // namespace

qint64 InfoReception::leadingNumber(const QByteArray &bytes)
{
    qint64 value = 0;
    for (const char c : bytes) {
        if (c < '0' || c > '9')
            break;
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

InfoReception::Layout InfoReception::layout(const QByteArray &text)
{
    return walk(text, [](qsizetype, qsizetype, int) {});
}

QByteArray InfoReception::headers(const QByteArray &text)
{
    QByteArray headers;
    walk(text, [&](qsizetype start, qsizetype end, int status) {
        if (!HttpHeader::isInterim(status))
            headers += QByteArrayView(text).sliced(start, end - start);
    });
    return headers;
}

QList<HttpHeader::Head> InfoReception::heads(const QByteArray &text)
{
    QList<HttpHeader::Head> heads;
    walk(text, [&](qsizetype start, qsizetype end, int status) {
        if (!HttpHeader::isInterim(status))
            heads.append(HttpHeader::parse(text.mid(start, end - start)));
    });
    return heads;
}

void InfoReception::reset()
{
    *this = InfoReception();
}

void InfoReception::beginAnswer()
{
    m_phase = Phase::AwaitHeader;
    m_interimRead = false;
    m_answerStart = p_Buffer.size();
    m_bodyStart = m_answerStart;
    TotalFileSize = 0;
    ChunkCheck = false;
    m_length = -1;
    m_chunks = ChunkDecoder(ChunkDecoder::Mode::WholeChunks);
    m_pendingBody.clear();
}

bool InfoReception::lacksFinalAnswer() const
{
    return m_phase == Phase::AwaitHeader || m_phase == Phase::NoAnswer;
}

qsizetype InfoReception::bodySize() const
{
    return m_phase == Phase::AwaitHeader || m_phase == Phase::NoAnswer ? 0 : p_Buffer.size() - m_bodyStart;
}

InfoReception::Step InfoReception::feed(const QByteArray &packet, bool keepText)
{
    m_keepText = keepText;
    if (m_phase == Phase::Done || m_phase == Phase::HeaderRead || m_phase == Phase::NoAnswer)
        return {};
    if (m_phase == Phase::Body)
        return readBody(packet);

    p_Buffer += packet;
    Step step;
    for (;;) {
        if (!HttpHeader::statusLineAt(p_Buffer, m_answerStart) && m_interimRead) {
            // Only a final answer may follow an interim one: these bytes
            // are none, and nothing of them is kept.
            p_Buffer.truncate(m_answerStart);
            m_phase = Phase::NoAnswer;
            step.noAnswer = true;
            return step;
        }
        if (!HttpHeader::statusLineAt(p_Buffer, m_answerStart)) {
            // No status line: the whole answer is body, ended by the close.
            m_phase = Phase::Body;
            m_bodyStart = m_answerStart;
            break;
        }
        const qsizetype headerEnd = HttpHeader::end(p_Buffer, m_answerStart);
        if (headerEnd < 0)
            break;
        const HttpHeader::Head head = HttpHeader::parse(p_Buffer.mid(m_answerStart, headerEnd - m_answerStart));
        if (HttpHeader::isInterim(head.status)) {
            // An interim answer keeps its header in the text; the final
            // answer follows it on this connection.
            m_interimRead = true;
            if (keepText) {
                m_answerStart = headerEnd;
            } else {
                p_Buffer.remove(0, headerEnd);
                m_answerStart = 0;
            }
            continue;
        }
        m_bodyStart = headerEnd;
        HeaderSoce = p_Buffer.mid(m_answerStart, m_bodyStart - m_answerStart);
        // Body bytes join the text only once the client takes the body,
        // so that an answer it does not take ends at its header however
        // its bytes were split.
        m_pendingBody = p_Buffer.mid(m_bodyStart);
        p_Buffer.truncate(m_bodyStart);
        step.header = true;
        step.minorVersion = head.minorVersion;
        step.status = head.status;
        readBodyEnd(head);
        m_phase = Phase::HeaderRead;
        if (!keepText) {
            p_Buffer.clear();
            m_answerStart = m_bodyStart = 0;
        }
        return step;
    }
    if (!keepText)
        return step;
    step.deliver = deliveryDue();
    if (step.deliver)
        m_phase = Phase::Done;
    return step;
}

InfoReception::Step InfoReception::continueBody()
{
    if (m_phase != Phase::HeaderRead)
        return {};
    m_phase = Phase::Body;
    const QByteArray pending = std::exchange(m_pendingBody, QByteArray());
    return readBody(pending);
}

InfoReception::Step InfoReception::readBody(const QByteArray &bytes)
{
    Step step;
    if (!m_keepText)
        return step;
    if (ChunkCheck)
        m_chunks.feed(bytes, p_Buffer);
    else if (m_length >= 0)
        p_Buffer += bytes.left(std::max<qint64>(0, m_length - (p_Buffer.size() - m_bodyStart)));
    else
        p_Buffer += bytes;
    step.deliver = deliveryDue();
    if (step.deliver)
        m_phase = Phase::Done;
    return step;
}

void InfoReception::readBodyEnd(const HttpHeader::Head &head)
{
    m_chunks = ChunkDecoder(ChunkDecoder::Mode::WholeChunks);
    qint64 length = 0;
    const HttpHeader::Head::Framing framing = head.framing(&length);
    ChunkCheck = framing == HttpHeader::Head::Framing::Chunked;
    TotalFileSize = ChunkCheck ? -1 : framing == HttpHeader::Head::Framing::ByLength ? double(length) : 0;
    m_length = framing == HttpHeader::Head::Framing::ByLength ? length : -1;
}

void InfoReception::refuseBody()
{
    if (m_phase != Phase::HeaderRead)
        return;
    m_pendingBody.clear();
    m_phase = Phase::Done;
}

bool InfoReception::deliveryDue() const
{
    if (ChunkCheck)
        return m_chunks.done() || p_Buffer.size() + m_chunks.held() > SizeBound;
    if (m_length >= 0 && p_Buffer.size() - m_bodyStart >= m_length)
        return true;
    return p_Buffer.size() > SizeBound;
}
