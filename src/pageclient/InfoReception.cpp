#include "pageclient/InfoReception.h"

#include <QList>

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

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Size of a chunk-size line (blanks before the digits skipped, an extension
// after them ignored); 0 when it does not begin with a hexadecimal digit.
// Sizes are clamped far above anything the client keeps, so nothing overflows.
qint64 chunkSizeOf(const char *line, qsizetype length)
{
    constexpr qint64 clamp = qint64(1) << 40;
    qsizetype i = 0;
    while (i < length && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    qint64 size = 0;
    for (; i < length; ++i) {
        const int digit = hexDigit(line[i]);
        if (digit < 0)
            break;
        size = size * 16 + digit;
        if (size > clamp)
            size = clamp;
    }
    return size;
}

} // namespace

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
    ChunkSize = -1;
    ChunkBuffer.clear();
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
        const qsizetype blank = p_Buffer.indexOf("\r\n\r\n", m_answerStart);
        if (blank >= 0) {
            m_bodyStart = blank + 4;
            HeaderSoce = p_Buffer.mid(m_answerStart, m_bodyStart - m_answerStart);
            m_pendingBody = p_Buffer.mid(m_bodyStart);
            step.header = true;
            step.minorVersion = int(leadingNumber(HeaderSoce.mid(7, 1)));
            step.status = int(leadingNumber(HeaderSoce.mid(9, 3)));
            readBodyEnd();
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
        ChunkBuffer = m_pendingBody;
        decodeChunks();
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
    if (ChunkCheck) {
        ChunkBuffer += bytes;
        decodeChunks();
    } else {
        p_Buffer += bytes;
    }
    step.deliver = deliveryDue();
    if (step.deliver)
        m_phase = Phase::Done;
    return step;
}

void InfoReception::readBodyEnd()
{
    TotalFileSize = 0;
    ChunkCheck = false;
    ChunkSize = -1;
    ChunkBuffer.clear();
    bool chunked = false;
    bool haveLength = false;
    const QList<QByteArray> lines = HeaderSoce.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "transfer-encoding") {
            // The last coding applied decides how the body is framed.
            chunked = value.split(',').constLast().trimmed().toLower() == "chunked";
        } else if (name == "content-length" && !haveLength) {
            haveLength = true;
            double length = 0;
            for (const char c : value) {
                if (c < '0' || c > '9')
                    break;
                length = length * 10 + (c - '0');
            }
            TotalFileSize = length;
        }
    }
    if (chunked) {
        ChunkCheck = true;
        TotalFileSize = -1;
    }
}

void InfoReception::decodeChunks()
{
    qsizetype pos = 0;
    for (;;) {
        if (ChunkSize < 0) {
            const qsizetype eol = ChunkBuffer.indexOf("\r\n", pos);
            if (eol < 0)
                break;
            ChunkSize = chunkSizeOf(ChunkBuffer.constData() + pos, eol - pos);
            pos = eol + 2;
            if (ChunkSize == 0) {
                // The last chunk: trailers and the final line end are not awaited.
                ChunkBuffer.clear();
                return;
            }
        } else {
            if (ChunkBuffer.size() - pos < ChunkSize + 2)
                break;
            p_Buffer.append(ChunkBuffer.constData() + pos, qsizetype(ChunkSize));
            pos += qsizetype(ChunkSize) + 2;
            ChunkSize = -1;
        }
    }
    ChunkBuffer.remove(0, pos);
}

bool InfoReception::deliveryDue() const
{
    if (ChunkCheck)
        return ChunkSize == 0 || p_Buffer.size() + ChunkBuffer.size() > SizeBound;
    if (TotalFileSize > 0 && double(p_Buffer.size() - m_bodyStart) >= TotalFileSize)
        return true;
    return p_Buffer.size() > SizeBound;
}
