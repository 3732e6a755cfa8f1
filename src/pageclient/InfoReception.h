#pragma once

#include "pageclient/ChunkDecoder.h"
#include "pageclient/HttpHeader.h"

#include <QByteArray>
#include <QtGlobal>

// The receiving half of the page client, with no socket of its own: the
// client feeds it every packet as it arrives (tests feed it directly, so they
// choose every packet boundary) and acts on what each call reports.
//
// The text it keeps for the owner always has one shape: every answer of the
// fetch in order (each redirect or 401 answer's header, then the final
// answer's status line and header lines as received, then its body), with a
// chunked body decoded in place and a body of announced length ending there. An answer's header is recognised only at the
// start of that answer, never inside a body.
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
    };

    // Empties everything; the next packet starts an answer.
    void reset();
    // A new connection of the same fetch: the next packet starts an answer;
    // the text gathered so far stays.
    void beginAnswer();

    // One received packet. keepText false: only the status line counts; the
    // text is not kept. When Step::header is set and the client takes the
    // answer's body (status 200 or 206), it calls continueBody() next; for any
    // other status the body is not read.
    Step feed(const QByteArray &packet, bool keepText);
    // Reads the body bytes that came with the header just reported.
    Step continueBody();
    // The answer just reported is refused (its body's end cannot be told):
    // the text keeps its header and loses every body byte received, and
    // nothing more is read.
    void refuseBody();

    // The text as it stands: what the owner receives.
    const QByteArray &text() const { return p_Buffer; }
    // Status line and header lines of the latest answer, blank line included.
    const QByteArray &header() const { return HeaderSoce; }
    // Body bytes that arrived together with the latest header.
    const QByteArray &bodyWithHeader() const { return m_pendingBody; }
    // The announced length (0: none known or none that frames the body, -1: chunked).
    double totalSize() const { return TotalFileSize; }
    bool chunked() const { return ChunkCheck; }
    // Body bytes of the current answer received (decoded for a chunked one).
    qsizetype bodySize() const;

    // Set by the client once the text has been handed over.
    bool p_SoceEventCheck = false;

private:
    enum class Phase { AwaitHeader, HeaderRead, Body, Done };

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
    QByteArray m_pendingBody;    // body bytes read together with the header
};
