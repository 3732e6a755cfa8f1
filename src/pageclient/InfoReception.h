#pragma once

#include "pageclient/ChunkDecoder.h"
#include "pageclient/HttpHeader.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// The receiving half of the page client, with no socket of its own: the
// client feeds it every packet as it arrives (tests feed it directly, so they
// choose every packet boundary) and acts on what each call reports.
//
// The text it keeps for the owner always has one shape, in any packet size:
// every answer of the fetch in order, each one's status line and header lines
// as received, and after the last of them the body of the answer the client
// takes (status 200 or 206), with a chunked body decoded in place and a body
// of announced length ending there. An answer whose body the client does not
// take (a redirect it follows, a 401 it answers, a failed status, a framing
// it refuses) keeps its header and none of its body. An interim answer (1xx,
// but 101) is such an answer too: its header stays, and the answer after it
// on the same connection is read as the connection's answer, as if it had not
// come. An answer's header is recognised only at the start of that answer,
// never inside a body.
//
// A connection brings an answer only once a final answer's header has ended
// on it, or once bytes that begin no status line have begun it (an answer of
// body alone). One that ends before that brings none, whatever came first:
// nothing, interim answers, part of a status line, part of a header.
class InfoReception
{
public:
    // Beyond this many held bytes the text is handed over unfinished.
    static constexpr qsizetype SizeBound = 102400;

    // The decimal number the bytes begin with: 0 when they begin with no
    // digit, -1 when it is too large to hold.
    static qint64 leadingNumber(const QByteArray &bytes);

    struct Step
    {
        bool header = false;     // an answer's header was completed by this packet
        int minorVersion = 0;    // its protocol minor version (character 8)
        int status = 0;          // its status code (0: not three digits)
        bool deliver = false;    // the text is ready for the owner
        bool noAnswer = false;   // bytes that begin no answer followed interim ones:
                                 // no final answer will come on this connection
    };

    // Empties everything; the next packet starts an answer.
    void reset();
    // A new connection of the same fetch: the next packet starts an answer;
    // the text gathered so far stays.
    void beginAnswer();

    // The statuses whose body the client takes; every other answer ends at
    // its header.
    static bool takesBody(int status) { return status == 200 || status == 206; }

    // Where the headers of a handed-over text end, by the shape above.
    struct Layout
    {
        qsizetype headersEnd = 0; // the headers are the bytes before it
        bool hasBody = false;     // the last answer's header is whole: its body starts at headersEnd
    };
    // The headers are those of every answer whose body was not taken, then
    // the last answer's: a last answer cut short in its header counts whole,
    // one with no status line (its bytes are all body) not at all, and only
    // behind a whole header of a final answer is there a body to read
    // (behind interim answers alone there is none).
    static Layout layout(const QByteArray &text);
    // The headers that layout() finds, but for those of interim answers and
    // for a last header that never ended: what the answers of the fetch said
    // of themselves, every line of it whole.
    static QByteArray headers(const QByteArray &text);
    // The same headers, each answer's read on its own by the one header
    // reader, in order.
    static QList<HttpHeader::Head> heads(const QByteArray &text);

    // One received packet. keepText false: only the status line counts; the
    // text is not kept. Step::header reports the header of an answer that is
    // not interim, the interim ones before it being passed over. When it is set, body bytes that came with
    // the header are held apart from the text, and nothing more of the
    // answer is read until the client calls continueBody() (it takes the
    // body: takesBody()); an answer it does not take thus ends at its header.
    Step feed(const QByteArray &packet, bool keepText);
    // Takes the body of the answer just reported, starting with the bytes
    // that came with its header.
    Step continueBody();
    // The body of a 200 or 206 answer just reported is refused (its end
    // cannot be told): the text keeps the header, and nothing more of this
    // answer is read.
    void refuseBody();
    // A close now would leave this connection without an answer: no final
    // answer's header has ended on it (nothing came yet, or interim answers,
    // part of a status line, part of a header), nor did an answer of body
    // alone begin it; or bytes that begin no answer followed interim ones.
    bool lacksFinalAnswer() const;

    // The text as it stands: what the owner receives.
    const QByteArray &text() const { return p_Buffer; }
    // Status line and header lines of the latest answer, blank line included.
    const QByteArray &header() const { return HeaderSoce; }
    // Body bytes that arrived together with the latest header, until the
    // body is taken or refused.
    const QByteArray &bodyWithHeader() const { return m_pendingBody; }
    // The announced length (0: none known or none that frames the body, -1: chunked).
    double totalSize() const { return TotalFileSize; }
    bool chunked() const { return ChunkCheck; }
    // Body bytes of the current answer received (decoded for a chunked one).
    qsizetype bodySize() const;

    // Set by the client once the text has been handed over.
    bool p_SoceEventCheck = false;

private:
    enum class Phase { AwaitHeader, HeaderRead, Body, Done, NoAnswer };

    Step readBody(const QByteArray &bytes);
    void readBodyEnd(const HttpHeader::Head &head);
    bool deliveryDue() const;

    QByteArray p_Buffer;        // the text
    QByteArray HeaderSoce;      // latest header
    double TotalFileSize = 0;
    bool ChunkCheck = false;
    qint64 m_length = -1;       // the length that frames the body; -1: none
    ChunkDecoder m_chunks{ChunkDecoder::Mode::WholeChunks};

    Phase m_phase = Phase::AwaitHeader;
    bool m_keepText = true;
    qsizetype m_answerStart = 0; // where the current answer begins in p_Buffer
    qsizetype m_bodyStart = 0;   // where its body begins in p_Buffer
    bool m_interimRead = false;  // an interim answer came on this connection
    QByteArray m_pendingBody;    // body bytes read together with the header
};
