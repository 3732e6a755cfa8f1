#pragma once

#include <QByteArray>

// Decoder of the chunked transfer coding (a hexadecimal size line ended by
// CR LF, that many data bytes, CR LF, and so on up to a chunk of size 0),
// shared by the two socket clients. Bytes are fed as they arrive, cut
// anywhere; the decoder keeps what it cannot decode yet.
//
// WholeChunks (the page client): a chunk's data is given out once the chunk
// and its closing line end are in; a size line without a leading digit reads
// as 0 and ends the body.
// Streaming (the download-to-file client): data is given out as it arrives,
// so nothing of a large chunk is held; a size line that is not hexadecimal,
// a chunk size above MaxChunkSize, an over-long size line or a chunk not
// closed by CR LF make the body Malformed.
class ChunkDecoder
{
public:
    enum class Mode { WholeChunks, Streaming };
    enum class State { SizeLine, Data, DataEnd, Done, Malformed };

    static constexpr qsizetype MaxSizeLine = 4096;
    static constexpr qint64 MaxChunkSize = qint64(1) << 40;

    explicit ChunkDecoder(Mode mode = Mode::Streaming) : m_mode(mode) {}

    // Appends the data the bytes complete to out; returns the state after.
    // Once Done or Malformed, further bytes are ignored.
    State feed(const QByteArray &bytes, QByteArray &out);

    State state() const { return m_state; }
    bool done() const { return m_state == State::Done; }
    // Bytes received and not decoded yet.
    qsizetype held() const { return m_held.size(); }

private:
    bool readSizeLine(qsizetype &pos);

    Mode m_mode;
    State m_state = State::SizeLine;
    qint64 m_remaining = 0;   // data bytes of the current chunk still to come
    QByteArray m_held;
};
