#include "pageclient/InfoReception.h"

#include "pageclient/HttpHeader.h"

#include <algorithm>
#include <limits>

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

void InfoReception::reset()
{
    *this = InfoReception();
}

void InfoReception::beginAnswer()
{
    m_phase = Phase::AwaitHeader;
    m_answerStart = p_Buffer.size();
    m_bodyStart = m_answerStart;
    TotalFileSize = 0;
    ChunkCheck = false;
    m_length = -1;
    m_chunks = ChunkDecoder(ChunkDecoder::Mode::WholeChunks);
    m_pendingBody.clear();
}

qsizetype InfoReception::bodySize() const
{
    return m_phase == Phase::AwaitHeader ? 0 : p_Buffer.size() - m_bodyStart;
}

InfoReception::Step InfoReception::feed(const QByteArray &packet, bool keepText)
{
    m_keepText = keepText;
    if (m_phase == Phase::Done || m_phase == Phase::HeaderRead)
        return {};
    if (m_phase == Phase::Body)
        return readBody(packet);

    p_Buffer += packet;
    Step step;
    static const QByteArray statusStart("HTTP");
    if (!statusStart.startsWith(p_Buffer.mid(m_answerStart, 4).toUpper())) {
        // No status line: the whole answer is body, ended by the close.
        m_phase = Phase::Body;
        m_bodyStart = m_answerStart;
    } else {
        const qsizetype headerEnd = HttpHeader::end(p_Buffer, m_answerStart);
        if (headerEnd >= 0) {
            m_bodyStart = headerEnd;
            HeaderSoce = p_Buffer.mid(m_answerStart, m_bodyStart - m_answerStart);
            m_pendingBody = p_Buffer.mid(m_bodyStart);
            const HttpHeader::Head head = HttpHeader::parse(HeaderSoce);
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
    Step step;
    if (!m_keepText) {
        m_pendingBody.clear();
        return step;
    }
    if (ChunkCheck) {
        // The body bytes that came with the header are decoded, not kept raw.
        p_Buffer.truncate(m_bodyStart);
        m_chunks.feed(m_pendingBody, p_Buffer);
    } else if (m_length >= 0 && p_Buffer.size() - m_bodyStart > m_length) {
        // The body ends at its length, however the bytes after it arrived.
        p_Buffer.truncate(m_bodyStart + m_length);
    }
    m_pendingBody.clear();
    step.deliver = deliveryDue();
    if (step.deliver)
        m_phase = Phase::Done;
    return step;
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
    p_Buffer.truncate(m_bodyStart);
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
