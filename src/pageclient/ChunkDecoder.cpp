/*
 * Decodes a chunked body as it arrives. feed appends the bytes to m_held and runs a state loop
 * from a cursor; each step either consumes bytes and moves to the next state or makes no progress,
 * which stops the loop until more bytes come. readSizeLine reads one size line and sets
 * m_remaining and the next state. Consumed bytes are cut from m_held after each call, and Done and
 * Malformed are final.
 */
#include "pageclient/ChunkDecoder.h"

#include <algorithm>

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

} // namespace

ChunkDecoder::State ChunkDecoder::feed(const QByteArray &bytes, QByteArray &out)
{
    if (m_state == State::Done || m_state == State::Malformed)
        return m_state;
    m_held += bytes;
    qsizetype pos = 0;
    bool progress = true;
    while (progress && m_state != State::Done && m_state != State::Malformed) {
        const qsizetype available = m_held.size() - pos;
        switch (m_state) {
        case State::SizeLine:
            progress = readSizeLine(pos);
            break;
        case State::Data:
            if (m_mode == Mode::WholeChunks) {
                // Waits until the whole chunk and the two bytes after it are held; for example, 5
                // remaining needs 7 bytes. Those two bytes are skipped without being checked.
                progress = available >= m_remaining + 2;
                if (progress) {
                    out.append(m_held.constData() + pos, qsizetype(m_remaining));
                    pos += qsizetype(m_remaining) + 2;
                    m_remaining = 0;
                    m_state = State::SizeLine;
                }
            } else {
                // Gives out whatever is held: with 3 held and 10 remaining it appends 3 and leaves
                // 7, and the loop stops until more bytes arrive.
                const qsizetype take = qsizetype(std::min<qint64>(available, m_remaining));
                out.append(m_held.constData() + pos, take);
                pos += take;
                m_remaining -= take;
                progress = m_remaining == 0;
                if (progress)
                    m_state = State::DataEnd;
            }
            break;
        case State::DataEnd:
            progress = available >= 2;
            if (progress) {
                if (m_held.at(pos) != '\r' || m_held.at(pos + 1) != '\n')
                    m_state = State::Malformed;
                pos += 2;
                if (m_state == State::DataEnd)
                    m_state = State::SizeLine;
            }
            break;
        case State::Done:
        case State::Malformed:
            break;
        }
    }
    if (m_state == State::Done || m_state == State::Malformed)
        m_held.clear(); // trailers and whatever follows the body are dropped unread
    else
        m_held.remove(0, pos);
    return m_state;
}

bool ChunkDecoder::readSizeLine(qsizetype &pos)
{
    const bool strict = m_mode == Mode::Streaming;
    const qsizetype eol = m_held.indexOf("\r\n", pos);
    if (eol < 0) {
        // Once more than MaxSizeLine bytes are held with no line end, they can no longer become a
        // valid size line.
        if (strict && m_held.size() - pos > MaxSizeLine)
            m_state = State::Malformed;
        return false;
    }
    qsizetype i = pos;
    while (i < eol && (m_held.at(i) == ' ' || m_held.at(i) == '\t'))
        ++i;
    const qsizetype digitsStart = i;
    qint64 size = 0;
    for (; i < eol; ++i) {
        const int digit = hexDigit(m_held.at(i));
        if (digit < 0)
            break;
        size = size * 16 + digit;
        if (size > MaxChunkSize) {
            if (strict) {
                m_state = State::Malformed;
                return false;
            }
            // Clamping at each step keeps size at most 2^40, so size * 16 + 15 cannot overflow
            // while further digits are read.
            size = MaxChunkSize;
        }
    }
    if (strict) {
        // Digits, then nothing, blanks or a chunk extension after ";".
        const char after = i < eol ? m_held.at(i) : ';';
        if (i == digitsStart || (after != ';' && after != ' ' && after != '\t')) {
            m_state = State::Malformed;
            return false;
        }
    }
    pos = eol + 2;
    m_remaining = size;
    m_state = size == 0 ? State::Done : State::Data;
    return true;
}
