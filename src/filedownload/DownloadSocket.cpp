/*
 * Downloads one file over a single HTTP or HTTPS connection. MP_DownloadStart parses the scheme,
 * credentials, proxy and path, and MP_DownloadStart2 opens a fresh socket; once connected, MP_GET
 * sends the request. Incoming bytes go to Event_DataAvailable, which routes them by flag: to
 * readHeader while the header is incomplete, into SecondBuffer while the target is being prepared,
 * and to MP_FileSave once DownloadCheck is set. readHeader passes 200 and 206 answers to framing
 * checks and target preparation, restarts the start for 30x and 401, and sends everything else to
 * MP_Error, which resets through MP_Initialize; an empty OriginalURL marks the idle state.
 * m_generation rises on each reset, so code that calls out and may be reset meanwhile compares a
 * saved value before going on.
 */
#include "filedownload/DownloadSocket.h"

#include "app/prefa.h"
#include "filedownload/DownloadNames.h"
#include "filedownload/SocketTimeOutTimer.h"
#include "pageclient/HttpCookies.h"
#include "pageclient/HttpRedirect.h"
#include "pageclient/HttpRequest.h"
#include "pageclient/HttpSocket.h"
#include "pageclient/InfoDownloadSocket.h"
#include "pageclient/InfoReception.h"
#include "util/Kakuchoshi.h"
#include "util/URIed.h"
#include "util/URLALL.h"
#include "util/myNTFCF.h"
#include "util/myglobal.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSslSocket>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Both CustomHeader and CustomHeaderUse are sized to this count, here and in MP_Initialize, so the
// same indexes are valid for each.
constexpr int CustomHeaderCount = 8;
constexpr qint64 MaxPort = 65535;
// ReTryCount rises on every MP_DownloadStart, including restarts after a redirect or a 401, so the
// tenth start of one transfer fails.
constexpr qint64 MaxStarts = 9;

bool startsWithNoCase(const QString &text, const char *prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// The address without its query and fragment.
QString withoutQuery(const QString &address)
{
    // Cuts at whichever of "?" and "#" comes first; with neither, the whole address stays. For
    // example, "a/b#f?q" gives "a/b".
    const qsizetype cut = std::min<qsizetype>(address.indexOf(u'?') < 0 ? address.size() : address.indexOf(u'?'),
                                              address.indexOf(u'#') < 0 ? address.size() : address.indexOf(u'#'));
    return address.left(cut);
}

} // namespace

DownloadSocket::DownloadSocket(QObject *parent) : QObject(parent)
{
    CustomHeader = QStringList(CustomHeaderCount, QString());
    CustomHeaderUse = QList<bool>(CustomHeaderCount, false);
    TimeOut = 10000;
    TimeOutTimer = new SocketTimeOutTimer(int(TimeOut), this);
    TimeOutTimer->p_Socket = this;
    // A socket exists from construction on, so m_socket is never null in MP_GET or the slots.
    newSocket();
}

DownloadSocket::~DownloadSocket()
{
    // Raising the generation first makes any saved-generation comparison see a change.
    ++m_generation;
    stopWorker();
    delete DownloadStream;
    HttpSocket::detach(m_socket, this);
}

// The callbacks are bound to this object. SSLcheck is read through a lambda, so the value at
// connect time counts, not the value when the socket was built.
void DownloadSocket::newSocket()
{
    // What the socket holds unread is bounded; the server waits meanwhile.
    m_socket = HttpSocket::replace(m_socket, this,
                                   {[this] { return SSLcheck; }, [this] { Event_Connected(); },
                                    [this] { onReadyRead(); }, [this] { onSocketError(); },
                                    [this] { onDisconnected(); }},
                                   MaxHeldBodyBytes);
}

void DownloadSocket::dropConnection()
{
    // The flag is cleared before the abort, so the error, disconnect or connect notices that the
    // abort may raise are ignored by the slots, which all check it.
    m_connectionOpen = false;
    HttpSocket::abort(m_socket);
}

void DownloadSocket::stopWorker()
{
    ++m_layoutSerial;
    if (!DownloadDirectoryThread)
        return;
    // Disconnecting first keeps the stopped worker's signals from reaching this object while it is
    // waited for and deleted.
    DownloadDirectoryThread->disconnect(this);
    DownloadDirectoryThread->stop();
    DownloadDirectoryThread->wait();
    delete DownloadDirectoryThread;
    DownloadDirectoryThread = nullptr;
}

void DownloadSocket::armTimeOut()
{
    // A TimeOut of zero or less leaves the timer unarmed. Values at or above INT_MAX are clamped,
    // so the conversion to int cannot overflow.
    if (TimeOut <= 0)
        return;
    TimeOutTimer->arm(TimeOut >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                         : int(TimeOut));
}

double DownloadSocket::savedBytes() const
{
    // The stream position counts the bytes written so far; with no open stream, the result is 0.
    return DownloadStream && DownloadStream->isOpen() ? double(DownloadStream->pos()) : 0;
}

// ---------------------------------------------------------------- reset and failure

void DownloadSocket::MP_Initialize()
{
    // A new generation tells callers that hold the old value that their transfer was reset.
    ++m_generation;
    // The connection is dropped and the timer disarmed before the worker and stream go, so a late
    // socket event finds m_connectionOpen false.
    dropConnection();
    TimeOutTimer->disarm();
    stopWorker();
    if (DownloadStream) {
        DownloadStream->close();
        delete DownloadStream;
        DownloadStream = nullptr;
    }
    DownloadItem.clear();
    DownloadFolder.clear();
    ModifiedDate = QDateTime();
    SetCookie.clear();
    Cookie.clear();

    DownloadCheck = ResumeCheck = ConnectionCheck = ProxyCheck = TrueDownloadCheck = CRCHashCheck = false;
    HTTP11Check = HTTP11ZeroResume = ChunkCheck = KakuchoshiCheck = KakuchoshiHogo = false;
    ModifiedDateCheck = SSLcheck = GzipCheck = false;

    kakuchoshi.clear();
    Proxy.clear();
    GETurl.clear();
    OriginalURL.clear();
    Host.clear();
    FileName.clear();
    SaveFilename.clear();
    Referer.clear();
    ScriptSelDLFolder.clear();
    TrueHost.clear();
    UserAgent.clear();
    AuthorizationID.clear();
    AuthorizationPass.clear();
    FileBuffer.clear();
    CRCHash.clear();
    FormSendText.clear();
    FirstBuffer.clear();
    SecondBuffer.clear();

    TruePort = ProxyPort = 0;
    TotalFileSize = ResumeFileSize = DownloadRestriction = TotalSaveSize = 0;
    AuthorizationCount = RedirectKinsi = RedirectCount = DirectorySave = CommentCheck = 0;
    SameFileName = ReTryCount = SaveFileNameType = 0;
    AuthorizationOption = -1;
    FileBufferSize = 65536;
    CustomHeaderCheck = false;
    CustomHeader = QStringList(CustomHeaderCount, QString());
    CustomHeaderUse = QList<bool>(CustomHeaderCount, false);
    CRLF = "\r\n";

    clearHeader();
    m_bodyOffset = 0;
    m_lengthKnown = false;
    m_answerEnd = 0;
    m_peerClosed = false;
    m_ownsTarget = false;
    m_newName = false;
    m_targetExists = false;
    m_targetSize = 0;
    // The chunk decoder is reset along with everything else, so a new transfer never starts in the
    // middle of a chunk.
    m_chunks = ChunkDecoder();
}

void DownloadSocket::MP_Error(int code, int httpStatus)
{
    // Copied before MP_Initialize clears them, so the signal can still report them.
    const QString fileName = FileName;
    const QString url = OriginalURL;
    // A partial target is kept only where the next start continues it, and
    // then with every byte received.
    if (m_ownsTarget && !DownloadItem.isEmpty()) {
        // With SameFileName 0 the partial file stays, so buffered bytes not yet written are
        // flushed before the close; with any other value the file is removed.
        if (SameFileName == 0 && DownloadStream && DownloadStream->isOpen() && !FileBuffer.isEmpty())
            DownloadStream->write(FileBuffer);
        if (DownloadStream)
            DownloadStream->close();
        if (SameFileName != 0)
            QFile::remove(DownloadItem);
    }
    MP_Initialize();
    // Emitted after the reset, so a handler that starts a new download finds the object idle.
    emit DownloadError(code, fileName, url, URLALL::MG_ErrorCode(httpStatus));
}

// ---------------------------------------------------------------- start and request

void DownloadSocket::MP_DownloadStart(const QString &url, const QString &folder, const QString &proxy,
                                      qint64 proxyPort, const QString &referer)
{
    // Cleared on every start, including redirect and 401 restarts, so bytes from the previous
    // answer are never read as this one's.
    FirstBuffer.clear();
    SecondBuffer.clear();
    clearHeader();
    if (++ReTryCount > MaxStarts) {
        // Past the start limit, a checksum run reports ChecksumFailed; otherwise the repeated
        // starts count as too many redirects.
        MP_Error(CRCHashCheck ? ChecksumFailed : TooManyRedirects, 0);
        return;
    }
    OriginalURL = url;
    Proxy = proxy;
    ProxyPort = proxyPort;
    Referer = referer;

    qsizetype schemeLength = 0;
    // The scheme is matched regardless of case. The SSLcheck chosen here decides both the socket's
    // encryption and the port that HttpSocket::port picks later.
    if (startsWithNoCase(url, "http://")) {
        SSLcheck = false;
        schemeLength = 7;
    } else if (startsWithNoCase(url, "https://")) {
        SSLcheck = true;
        schemeLength = 8;
    } else {
        MP_Error(BadAddress, 0);
        return;
    }
    // The scheme is rebuilt in lower case, so working and GETurl carry a canonical prefix.
    const QString scheme = SSLcheck ? QStringLiteral("https://") : QStringLiteral("http://");

    // Credentials before the host: the authority's last "@" ends them, so
    // an "@" further on (in the path or query) belongs to the address.
    const QString rest = url.mid(schemeLength);
    const qsizetype pathStart = rest.indexOf(u'/');
    const QString authority = pathStart < 0 ? rest : rest.left(pathStart);
    QString working = scheme + rest;
    // For "user:p%40ss@host/a@b" the authority is "user:p%40ss@host", so the ID is "user", the
    // password decodes to "p@ss", and the path's "@" stays. An "@" in the authority's first
    // position is not taken as credentials.
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at > 0) {
        const QString userinfo = authority.left(at);
        const qsizetype colon = userinfo.indexOf(u':');
        AuthorizationID = QUrl::fromPercentEncoding(userinfo.left(colon < 0 ? userinfo.size() : colon).toUtf8());
        AuthorizationPass = colon < 0 ? QString() : QUrl::fromPercentEncoding(userinfo.mid(colon + 1).toUtf8());
        AuthorizationOption = 1;
        working = scheme + rest.mid(at + 1);
    }

    const QString remainder = working.mid(scheme.size());
    const QByteArray remainderBytes = remainder.toUtf8();
    // A control byte or space in the rest of the address would end the request line early, so such
    // an address is refused before any connection.
    if (HttpHeader::hasControlBytes(remainderBytes) || remainderBytes.contains(' ')) {
        MP_Error(BadAddress, 0);
        return;
    }

    // A proxy needs both a name and a port from 1 to 65535. A name with a bad or missing port, or
    // a positive port without a name, is an error; no name and no positive port means a direct
    // connection.
    if (!proxy.isEmpty() && proxyPort > 0 && proxyPort <= MaxPort) {
        ProxyCheck = true;
        Host = proxy;
    } else if (!proxy.isEmpty() || proxyPort > 0) {
        MP_Error(ProxyIncomplete, 0);
        return;
    }

    const qsizetype slash = remainder.indexOf(u'/');
    const QString hostPort = slash < 0 ? remainder : remainder.left(slash);
    const qsizetype colon = hostPort.indexOf(u':');
    TrueHost = colon < 0 ? hostPort : hostPort.left(colon);
    // 0 means that the address wrote no port after its host.
    TruePort = colon < 0 ? 0 : InfoReception::leadingNumber(hostPort.mid(colon + 1).toUtf8());
    if (!ProxyCheck)
        Host = TrueHost;
    if (TrueHost.isEmpty() || slash < 0 || TruePort < 0 || TruePort > MaxPort) {
        MP_Error(BadAddress, 0);
        return;
    }

    const QString path = remainder.mid(slash);
    // Through a proxy, the request target is the whole address without its credentials; on a
    // direct connection, it is only the path.
    GETurl = ProxyCheck ? working : path;
    // The name comes from the path as requested; a Content-Disposition in a 200 answer may replace
    // it later.
    FileName = DownloadNames::fromTarget(path);
    // The template result is reduced to a base name again, since the template text could bring in
    // a separator.
    if (!SaveFilename.isEmpty())
        FileName = DownloadNames::baseName(DownloadNames::MP_FileName(FileName, SaveFilename, SaveFileNameType));

    // When TrueDownloadCheck is already set, DownloadFolder is left as it is and not checked.
    if (!TrueDownloadCheck) {
        DownloadFolder = folder;
        const QFileInfo info(folder);
        if (folder.isEmpty() || !info.isDir() || !info.isWritable()) {
            MP_Error(NoFolder, 0);
            return;
        }
    }
    MP_DownloadStart2();
}

void DownloadSocket::MP_DownloadStart2()
{
    FirstBuffer.clear();
    SecondBuffer.clear();
    clearHeader();
    const quint16 port = HttpSocket::port(ProxyCheck, ProxyPort, TruePort, SSLcheck);
    // Each connection gets a new socket. The old one is aborted first, with m_connectionOpen false
    // so its last notices are ignored; the flag is then set for the new one.
    dropConnection();
    newSocket();
    m_connectionOpen = true;
    // The timeout is armed before the connect, so a host that never answers also ends in a
    // timeout.
    armTimeOut();
    HttpSocket::open(m_socket, Host, port, SSLcheck);
}

QByteArray DownloadSocket::MP_GET(bool retry)
{
    HttpRequest::Parts parts;
    // A form body is sent once: FormSendText is cleared after composing, so a redirect or 401
    // restart sends the request without it.
    parts.body = FormSendText.toUtf8();
    // With no Pref, encoding option 0 is used.
    parts.target = URIed::MG_URLEncode(GETurl.toUtf8(), Pref ? Pref->URLEncodeCheck : 0);
    parts.crlf = CRLF;
    parts.http11 = HTTP11Check;
    parts.zeroRange = HTTP11ZeroResume;
    if (ResumeCheck)
        parts.resumeFrom = ResumeFileSize;
    parts.closeOnResume = true;

    // The Host line names the origin server, also through a proxy.
    parts.host = TrueHost;
    parts.userAgent = UserAgent;
    parts.referer = Referer;
    parts.customHeaderCheck = CustomHeaderCheck;
    parts.customHeader = CustomHeader;
    parts.customHeaderUse = CustomHeaderUse;
    parts.cookie = HttpCookies::requestValue(SetCookie);
    parts.authorizationID = AuthorizationID;
    parts.authorizationPass = AuthorizationPass;
    // Event_Connected passes retry as true once a 401 has been counted, which lets the credentials
    // go out on the second attempt.
    parts.authorize = HttpRequest::sendsCredentials(AuthorizationOption, retry);

    const QByteArray request = HttpRequest::compose(parts);
    if (!parts.body.isEmpty())
        FormSendText.clear();
    // The request is written only on a connected socket, but it is returned either way.
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(request);
    return request;
}

// ---------------------------------------------------------------- socket notifications

void DownloadSocket::Event_Connected()
{
    // A connect notice from a dropped socket is ignored.
    if (!m_connectionOpen)
        return;
    ConnectionCheck = true;
    const quint64 generation = m_generation;
    MP_GET(AuthorizationCount > 0);
    // If anything during MP_GET reset the object, Connected is not emitted for the reset transfer.
    if (generation == m_generation)
        emit Connected();
}

void DownloadSocket::onReadyRead()
{
    if (!m_connectionOpen) {
        // Bytes arriving on a dropped connection are read and thrown away, so they do not pile up
        // in the socket.
        m_socket->readAll();
        return;
    }
    // While the target is prepared, what is beyond the bound waits in the socket.
    if (!DownloadCheck && TrueDownloadCheck && SecondBuffer.size() >= MaxHeldBodyBytes)
        return;
    const QByteArray packet = m_socket->readAll();
    if (!packet.isEmpty())
        Event_DataAvailable(packet);
}

void DownloadSocket::onSocketError()
{
    // Event_Error treats every code other than PeerClosed as a SocketFailure.
    if (m_connectionOpen)
        Event_Error(int(m_socket->error()) + 1000);
}

void DownloadSocket::onDisconnected()
{
    if (!m_connectionOpen)
        return;
    // The last packet and the close can arrive together, so buffered data is handled first. If
    // that handling finished or reset the transfer, the close is not reported.
    if (m_socket->bytesAvailable() > 0) {
        const quint64 generation = m_generation;
        Event_DataAvailable(m_socket->readAll());
        if (generation != m_generation || !m_connectionOpen)
            return;
    }
    m_connectionOpen = false;
    Event_Error(PeerClosed);
}

void DownloadSocket::Event_DataAvailable(const QByteArray &packet)
{
    if (OriginalURL.isEmpty())
        return; // idle: nothing is awaited
    // DownloadCheck means the body is being written. TrueDownloadCheck alone means the header was
    // accepted and the target is being prepared, so bytes wait in SecondBuffer. Otherwise the
    // header is still being read.
    if (DownloadCheck) {
        // Every saved packet rearms the timer, so the limit applies to silence between packets,
        // not to the whole download.
        armTimeOut();
        MP_FileSave(packet);
    } else if (TrueDownloadCheck) {
        SecondBuffer += packet;
    } else {
        readHeader(packet);
    }
}

void DownloadSocket::Event_Error(int code)
{
    // Errors are ignored during a checksum run and while idle.
    if (CRCHashCheck || OriginalURL.isEmpty())
        return;
    if (code != PeerClosed) {
        MP_Error(SocketFailure, 0);
        return;
    }
    // A close while writing may be the normal end of a body with no announced length. A close
    // before any header byte is a socket failure; a close after a partial header is an answer that
    // could not be handled.
    if (DownloadCheck) {
        finishAtClose();
    } else if (TrueDownloadCheck) {
        // The target is still being prepared: the close is taken up once it is open.
        m_peerClosed = true;
    } else {
        MP_Error(m_header.isEmpty() ? SocketFailure : StatusNotHandled, 0);
    }
}

void DownloadSocket::clearHeader()
{
    m_header.clear();
    m_answerStart = 0;
}

void DownloadSocket::finishAtClose()
{
    if (ChunkCheck || m_lengthKnown) {
        // A body that announced its end and has not reached it.
        MP_Error(LengthMismatch, 0);
        return;
    }
    const quint64 generation = m_generation;
    if (!MP_LastFileSave())
        return;
    FileBuffer.clear();
    emit DownloadComplete(false, TotalSaveSize);
    // A DownloadComplete handler may reset or restart the object; the generation check keeps this
    // code from initialising the new transfer.
    if (generation != m_generation)
        return;
    m_ownsTarget = false;
    MP_Initialize();
    emit Error();
}

// ---------------------------------------------------------------- answers

void DownloadSocket::readHeader(const QByteArray &packet)
{
    m_header += packet;
    // Interim answers stay in m_header before the answer being read, so that
    // the bound on header bytes holds for all of them together.
    qsizetype end = -1;
    HttpHeader::Head head;
    for (;;) {
        // Each answer must begin with a status line at m_answerStart; anything else ends the
        // transfer.
        if (!HttpHeader::statusLineAt(m_header, m_answerStart)) {
            MP_Error(StatusNotHandled, 0);
            return;
        }
        end = HttpHeader::end(m_header, m_answerStart);
        // A negative end means the header is incomplete, so reading waits for more bytes unless
        // the buffer already exceeds the bound. A header that ends beyond the bound fails too.
        if (end < 0 || end > MaxHeaderBytes) {
            if (end > MaxHeaderBytes || m_header.size() > MaxHeaderBytes)
                MP_Error(StatusNotHandled, 0);
            return;
        }
        head = HttpHeader::parse(m_header.mid(m_answerStart, end - m_answerStart));
        if (!HttpHeader::isInterim(head.status))
            break;
        // The final answer follows on the same connection.
        m_answerStart = end;
    }
    // FirstBuffer keeps the final answer from its header onward, and m_bodyOffset marks where its
    // body starts. For example, a 25-byte interim answer and a final header ending at byte 120
    // give m_answerStart 25 and m_bodyOffset 95.
    FirstBuffer = m_header.mid(m_answerStart);
    m_bodyOffset = end - m_answerStart;
    clearHeader();

    const int status = head.status;
    // Every status from 300 to 309 counts as a redirect; MP_Header30X checks the Location value
    // itself.
    if (status >= 300 && status <= 309) {
        MP_Header30X(head);
        return;
    }
    switch (status) {
    // Only a 200 answer receives the body bytes that came with the header, and it uses them to
    // recognise the file's extension.
    case 200: MP_Header200(head, FirstBuffer.mid(m_bodyOffset)); return;
    case 206: MP_Header206(head); return;
    case 400: MP_Error(BadRequest, 400); return;
    case 401: MP_Header401(); return;
    case 403: MP_Error(Forbidden, 403); return;
    case 404: MP_Error(NotFound, 404); return;
    case 416: MP_Error(SameFileExists, 416); return;
    default: MP_Error(StatusNotHandled, status); return;
    }
}

void DownloadSocket::MP_Header200(const HttpHeader::Head &head, const QByteArray &body)
{
    armTimeOut();

    // A disposition name replaces the path's name only when it reduces to something non-empty;
    // SaveFilename's template then applies to it just as it did at start.
    if (head.has("content-disposition")) {
        const QString name = DownloadNames::fromDisposition(head.value("content-disposition"));
        if (!name.isEmpty())
            FileName = SaveFilename.isEmpty()
                           ? name
                           : DownloadNames::baseName(DownloadNames::MP_FileName(name, SaveFilename, SaveFileNameType));
    }

    kakuchoshi.clear();
    // An extension recognised from the body's first bytes wins; only when there is none does
    // Content-Type decide.
    const QString fromContent = Kakuchoshi::MG_KakuchoshiHanbetu(body);
    if (!fromContent.isEmpty()) {
        kakuchoshi = u'.' + fromContent;
    } else if (head.has("content-type")) {
        const QString fromType = myglobal::MG_ContentType(QString::fromUtf8(head.value("content-type")));
        if (!fromType.isEmpty()) {
            // With a known type, the address's own extension still wins, taken from its last five
            // characters after the query is removed: "/get/file.pdf?x" gives "pdf".
            const QString own = withoutQuery(GETurl).right(5).section(u'.', 1, 1);
            kakuchoshi = u'.' + (own.isEmpty() ? fromType : own);
        }
    }
    // A name whose last five characters hold no dot gets the extension appended; otherwise the
    // extension is replaced unless KakuchoshiHogo is set. For example, "data.bin" with ".zip"
    // becomes "data.zip".
    if (KakuchoshiCheck && !kakuchoshi.isEmpty()) {
        if (!FileName.right(5).contains(u'.'))
            FileName += kakuchoshi;
        else if (!KakuchoshiHogo)
            FileName = FileName.left(FileName.lastIndexOf(u'.')) + kakuchoshi;
        FileName = DownloadNames::baseName(FileName);
    }

    if (head.has("content-encoding"))
        GzipCheck = head.value("content-encoding").toLower() == "gzip";
    MP_GMT(head);

    qint64 length = 0;
    const HttpHeader::Head::Framing framing = head.framing(&length);
    if (framing == HttpHeader::Head::Framing::BadCoding) {
        MP_Error(FramingUnreadable, 0);
        return;
    }
    if (framing == HttpHeader::Head::Framing::BadLength) {
        MP_Error(LengthUnknown, 0);
        return;
    }
    ChunkCheck = framing == HttpHeader::Head::Framing::Chunked;
    m_chunks = ChunkDecoder();
    m_lengthKnown = framing == HttpHeader::Head::Framing::ByLength;
    // -1 marks a body that ends at the close. m_answerEnd is the byte count at which a body of
    // known length is complete.
    TotalFileSize = m_lengthKnown ? double(length) : -1;
    m_answerEnd = TotalFileSize;
    if ((ChunkCheck || m_lengthKnown) && DownloadRestriction > 0 && TotalFileSize <= DownloadRestriction) {
        MP_Error(SizeRestricted, 0);
        return;
    }

    // From here on, Event_DataAvailable holds the incoming bytes in SecondBuffer until the target
    // is open.
    TrueDownloadCheck = true;
    if (ResumeCheck) {
        // The server sends the whole file instead of the rest: it is written
        // anew from its first byte, never appended to the part already there.
        ResumeCheck = false;
        ResumeFileSize = 0;
        openTarget();
        return;
    }
    MP_DirectoryCreate();
}

void DownloadSocket::MP_Header206(const HttpHeader::Head &head)
{
    armTimeOut();
    // The part's own length must be announced; a Transfer-Encoding leaves
    // no length to check the range against.
    qint64 length = 0;
    const HttpHeader::Head::Framing framing = head.framing(&length);
    if (framing != HttpHeader::Head::Framing::ByLength) {
        MP_Error(framing == HttpHeader::Head::Framing::BadCoding ? FramingUnreadable : LengthUnknown, 0);
        return;
    }
    // "bytes first-last/total": the part must start where the file ends.
    const QByteArray range = head.value("content-range");
    // 6 skips "bytes ", which is checked below regardless of case. "bytes 100-199/500" with a
    // length of 100 and a resume from 100 passes: the answer ends at byte 200 and the file is
    // complete at 500.
    const QByteArray rangeValue = range.mid(6).trimmed();
    const qsizetype slash = rangeValue.indexOf('/');
    const QList<QByteArray> span = rangeValue.left(slash).split('-');
    const QByteArray totalText = slash < 0 ? QByteArray() : rangeValue.mid(slash + 1);
    bool firstOk = false;
    bool lastOk = false;
    const qint64 first = HttpHeader::wholeNumber(span.first(), &firstOk);
    const qint64 last = HttpHeader::wholeNumber(span.last(), &lastOk);
    // Without a resume, a 206 answer must start at byte 0.
    const qint64 expected = ResumeCheck ? qint64(ResumeFileSize) : 0;
    const bool wellFormed = range.toLower().startsWith("bytes ") && slash > 0 && span.size() == 2 && firstOk
                            && lastOk && last >= first && last - first + 1 == length;
    if (!wellFormed || first != expected) {
        MP_Error(LengthMismatch, 0);
        return;
    }
    // The number after "/" is the whole file's size: the transfer is complete
    // only once the file holds that much. "*" (size unknown) counts this part
    // as the file's end.
    bool totalOk = totalText == "*";
    const qint64 total = totalOk ? first + length : HttpHeader::wholeNumber(totalText, &totalOk);
    if (!totalOk || total < first + length) {
        MP_Error(LengthMismatch, 0);
        return;
    }
    ChunkCheck = false;
    m_lengthKnown = true;
    m_answerEnd = double(first + length);
    TotalFileSize = double(total);
    TrueDownloadCheck = true;
    // A resume with a known target opens that target to continue it; otherwise the target is
    // prepared as for a new file.
    if (ResumeCheck && !DownloadItem.isEmpty()) {
        openTarget();
        return;
    }
    MP_DirectoryCreate();
}

void DownloadSocket::MP_Header30X(const HttpHeader::Head &head)
{
    if (const int refused = HttpRedirect::refusal(RedirectKinsi, RedirectCount)) {
        MP_Error(refused, 0);
        return;
    }
    // The file client follows http(s) hops only.
    const QByteArray location = HttpRedirect::location(head);
    if (location.isEmpty() || location.toLower().startsWith("ftp://")) {
        MP_Error(BadAddress, 0);
        return;
    }
    const QString value = QString::fromUtf8(location);
    // A relative location resolves against the current address without its query, and "//host/x"
    // takes the current scheme.
    const QString current = withoutQuery(OriginalURL);
    QString target;
    if (value.startsWith(QLatin1String("//")))
        target = (SSLcheck ? QStringLiteral("https:") : QStringLiteral("http:")) + value;
    else
        target = URLALL::MG_ConvertURLPath(current, value);
    if (!startsWithNoCase(target, "http://") && !startsWithNoCase(target, "https://")) {
        MP_Error(BadAddress, 0);
        return;
    }

    // Cookies from the redirect answer are collected before the connection is dropped, then
    // HttpRedirect carries them to the new target, given the hop count.
    HttpCookies::collect(Cookie, OriginalURL, head);
    RedirectCount += 1;
    dropConnection();
    HttpRedirect::carryCookies(Cookie, SetCookie, RedirectCount, OriginalURL, target);
    if (!HttpRedirect::keepsCredentials(OriginalURL, target)) {
        AuthorizationID.clear();
        AuthorizationPass.clear();
        AuthorizationOption = 0;
    }
    // The restart counts toward MaxStarts and sends no Referer.
    MP_DownloadStart(target, DownloadFolder, Proxy, ProxyPort, QString());
}

void DownloadSocket::MP_Header401()
{
    AuthorizationCount += 1;
    // Only one retry with credentials is allowed: a second 401 fails, and so does a first one when
    // no password is known.
    if (AuthorizationPass.isEmpty() || AuthorizationCount > 1) {
        MP_Error(AuthorizationFailed, 0);
        return;
    }
    dropConnection();
    // The same address starts again, and since AuthorizationCount is now above 0, Event_Connected
    // passes retry as true.
    MP_DownloadStart(OriginalURL, DownloadFolder, Proxy, ProxyPort, Referer);
}

void DownloadSocket::MP_GMT(const HttpHeader::Head &head)
{
    if (head.has("last-modified"))
        ModifiedDate = myglobal::MG_GetGMT_Date(QString::fromLatin1(head.value("last-modified")));
}

// ---------------------------------------------------------------- links

QByteArray DownloadSocket::MP_URLListup(const QByteArray &text)
{
    return InfoDownloadSocket::MP_URLListup(text);
}

QByteArray DownloadSocket::MP_URLListup2(const QByteArray &text)
{
    return InfoDownloadSocket::MP_URLListup2(text);
}

QByteArray DownloadSocket::MP_URLListupMeta(const QByteArray &page) const
{
    const QByteArray lowered = InfoDownloadSocket::MP_RegEX_http(InfoDownloadSocket::MP_RegEX_META(page));
    const qsizetype meta = lowered.indexOf("<meta ");
    if (meta < 0)
        return QByteArray();
    QByteArray behind = lowered.mid(meta + 6);
    // Everything up to the first "=" after the tag is skipped; with no "=", indexOf gives -1 and
    // mid(0) keeps it all.
    behind = behind.mid(behind.indexOf('=') + 1);
    QByteArray token;
    if (behind.contains("http://")) {
        token = MP_URLListup(behind);
    } else {
        static const QRegularExpression url(QStringLiteral("url="), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = url.match(QString::fromLatin1(behind));
        if (match.hasMatch())
            behind = behind.mid(match.capturedEnd());
        // The bytes up to the first delimiter of an address.
        token = MP_URLListup("http://" + behind).mid(7);
    }
    // An ftp address is returned unresolved; anything else resolves against the current address
    // without its query.
    if (token.toLower().startsWith("ftp://"))
        return token;
    return URLALL::MG_ConvertURLPath(withoutQuery(OriginalURL), QString::fromUtf8(token)).toUtf8();
}
