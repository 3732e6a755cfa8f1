/*
 * Fetches one page, or only its header, over HTTP or HTTPS into memory and reports it through
 * signals. MP_DownloadStart splits the address, MP_DownloadStart2 opens a fresh socket,
 * Event_Connected writes the request built by MP_GET, and Event_DataAvailable feeds each packet to
 * m_reception and dispatches on the status to the 200/206, 30x and 401 handlers or to MP_Error.
 * m_connectionOpen gates every socket callback, and a generation counter, raised by MP_Initialize
 * and the destructor, is compared after each emit so that a handler that reset or restarted the
 * client ends the old path.
 */
#include "pageclient/InfoDownloadSocket.h"

#include "app/prefa.h"
#include "pageclient/HttpCookies.h"
#include "pageclient/HttpHeader.h"
#include "pageclient/HttpRedirect.h"
#include "pageclient/HttpRequest.h"
#include "pageclient/HttpSocket.h"
#include "mainwindow/ModeTimer.h"
#include "util/Kakuchoshi.h"
#include "util/URIed.h"
#include "util/URLALL.h"
#include "util/myNTFCF.h"
#include "util/myglobal.h"

#include <QRegularExpression>
#include <QSslSocket>

#include <algorithm>
#include <cmath>
#include <limits>

using myNTFCF::MG_countFields;
using myNTFCF::MG_nthField;

namespace {

// CustomHeader and CustomHeaderUse are rebuilt at this length in the constructor and in
// MP_Initialize.
constexpr int CustomHeaderCount = 8;
// Larger proxy ports give ProxyIncomplete, larger address ports BadAddress.
constexpr qint64 MaxPort = 65535;

bool startsWithNoCase(const QString &text, const QString &prefix)
{
    // Only the first prefix.size() characters are compared, so a text shorter than the prefix
    // never matches.
    return text.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

bool startsWithNoCase(const QByteArray &text, const QByteArray &prefix)
{
    return text.left(prefix.size()).toLower() == prefix.toLower();
}

// Every letter-case form of the literal name replaced by the given form.
QByteArray replaceNoCase(const QByteArray &text, const QString &name, const QString &replacement)
{
    // The name is escaped, so characters such as '.' or '(' in it match literally.
    const QRegularExpression pattern(QRegularExpression::escape(name),
                                     QRegularExpression::CaseInsensitiveOption);
    // Latin-1 keeps every byte as one character, so positions and the bytes
    // outside the matches survive the round trip unchanged.
    QString latin = QString::fromLatin1(text);
    latin.replace(pattern, replacement);
    return latin.toLatin1();
}

// Bytes that end an address or token: the listed ones and every byte from 0x80 up; the separate
// case label ends it only when questionMarkStops is set.
bool isStopByte(unsigned char c, bool questionMarkStops)
{
    switch (c) {
    case 0x20: case 0x0D: case 0x0A: case 0x09: case 0x0B: case 0x17:
    case 0x22: case 0x27: case 0x3C: case 0x3E: case 0x28: case 0x29: case 0x2C:
        return true;
    case 0x3F:
        return questionMarkStops;
    default:
        return c >= 0x80;
    }
}

// The first "http://" address in the text, "" when there is none.
QByteArray extractAddress(const QByteArray &text, bool questionMarkStops)
{
    const qsizetype start = text.indexOf("http://");
    if (start < 0)
        return QByteArray();
    qsizetype end = start + 7;
    while (end < text.size() && !isStopByte(static_cast<unsigned char>(text.at(end)), questionMarkStops))
        ++end;
    return text.mid(start, end - start);
}

// The bytes of the text up to its first stop byte.
QByteArray leadingToken(const QByteArray &text)
{
    qsizetype end = 0;
    // With no stop byte the whole text comes back; with one at the first position, an empty array.
    while (end < text.size() && !isStopByte(static_cast<unsigned char>(text.at(end)), false))
        ++end;
    return text.left(end);
}

} // namespace

InfoDownloadSocket::InfoDownloadSocket(QObject *parent) : QObject(parent)
{
    CustomHeader = QStringList(CustomHeaderCount, QString());
    CustomHeaderUse = QList<bool>(CustomHeaderCount, false);

    // A socket exists from construction on, so the destructor and dropConnection always have one
    // to detach or abort.
    newSocket();

    m_timeOut = new ModeTimer(0, ModeTimer::Off, this);
    connect(m_timeOut, &ModeTimer::action, this, [this] {
        // A time-out that fires after the connection was dropped does nothing.
        if (m_connectionOpen)
            MP_Error(TimedOut, 0);
    });
}

InfoDownloadSocket::~InfoDownloadSocket()
{
    ++m_generation;
    m_connectionOpen = false;
    // Detaching disconnects before it aborts, so the abort's own signals never reach this object's
    // handlers.
    HttpSocket::detach(m_socket, this);
}

// Every connection gets a socket of its own, so that nothing an earlier
// connection still reports (a close after a redirect has moved on, say) can
// reach the next one.
void InfoDownloadSocket::newSocket()
{
    // The lambdas fill Events in field order; tls reads SSLcheck when the connected signal comes,
    // so it follows the scheme of the current hop.
    m_socket = HttpSocket::replace(m_socket, this,
                                   {[this] { return SSLcheck; }, [this] { Event_Connected(); },
                                    [this] { onReadyRead(); }, [this] { onSocketError(); },
                                    [this] { onDisconnected(); }});
}

// ---------------------------------------------------------------- reset

void InfoDownloadSocket::MP_Initialize()
{
    // Raising the generation first tells every emit still on the stack that the fetch it served is
    // gone.
    ++m_generation;
    dropConnection();

    DownloadFolder.clear();
    ModifiedDate = QDateTime();
    SetCookie.clear();
    Cookie.clear();

    // Every switch returns to false, p_ContentsCheck included, so a caller wanting the body must
    // set it again after each reset.
    DirectorySaveCheck = ResumeCheck = ConnectionCheck = ProxyCheck = false;
    HTTP11Check = HTTP11ZeroResume = p_ContentsCheck = p_ActiveCheck = false;
    HeaderCheck = SSLcheck = KakuchoshiCheck = KakuchoshiHogo = false;

    Proxy.clear();
    GETurl.clear();
    Host.clear();
    FileName.clear();
    Referer.clear();
    TrueHost.clear();
    UserAgent.clear();
    AuthorizationID.clear();
    AuthorizationPass.clear();
    FormSendText.clear();

    AuthorizationCount = TruePort = ProxyPort = 0;
    ResumeFileSize = DownloadRestriction = 0;
    // The counters return to 0, so the next fetch gets the full redirect and 401 allowance again.
    RedirectKinsi = RedirectCount = AuthorizationOption = 0;

    SaveFileName.clear();
    kakuchoshi.clear();
    p_RedirectSoce.clear();
    CustomHeaderCheck = false;
    CustomHeader = QStringList(CustomHeaderCount, QString());
    CustomHeaderUse = QList<bool>(CustomHeaderCount, false);
    CRLF = "\r\n";

    m_reception.reset();
}

void InfoDownloadSocket::dropConnection()
{
    // The gate closes before the abort, so any signal the abort raises is ignored by the handlers.
    m_connectionOpen = false;
    m_timeOut->setMode(ModeTimer::Off);
    HttpSocket::abort(m_socket);
}

// ---------------------------------------------------------------- start

void InfoDownloadSocket::MP_DownloadStart(const QString &url, const QString &folder, const QString &proxy,
                                          qint64 proxyPort, const QString &referer)
{
    ORiginalURL = url;
    Proxy = proxy;
    ProxyPort = proxyPort;
    Referer = referer;

    qsizetype schemeLength = 0;
    // The scheme, in any letter case, decides TLS for the whole hop; any other scheme, ftp
    // included, is BadAddress.
    if (startsWithNoCase(url, QStringLiteral("http://"))) {
        SSLcheck = false;
        schemeLength = 7;
    } else if (startsWithNoCase(url, QStringLiteral("https://"))) {
        SSLcheck = true;
        schemeLength = 8;
    } else {
        MP_Error(BadAddress, 0);
        return;
    }

    // Credentials written in front of the host.
    const QString slash = QStringLiteral("/");
    QString working = url;
    const QString rest = url.mid(schemeLength);
    const QString firstAuthority = MG_nthField(rest, slash, 1);
    if (firstAuthority.contains(u'@')) {
        const QString user = MG_nthField(firstAuthority, QStringLiteral("@"), 1);
        if (!user.isEmpty()) {
            AuthorizationID = MG_nthField(user, QStringLiteral(":"), 1);
            AuthorizationPass = MG_nthField(user, QStringLiteral(":"), 2);
            // Option 1 sends the credentials with the first request instead of waiting for a 401.
            AuthorizationOption = 1;
            working = (SSLcheck ? QStringLiteral("https://") : QStringLiteral("http://"))
                      + rest.mid(rest.indexOf(u'@') + 1);
        }
    }

    const QString remainder = working.mid(working.indexOf(QStringLiteral("://")) + 3);
    const QString authority = MG_nthField(remainder, slash, 1);
    const QString host = MG_nthField(authority, QStringLiteral(":"), 1);

    // A proxy needs both a name and a port; one without the other is ProxyIncomplete. Through a
    // proxy the connection goes to the proxy's host.
    if (!proxy.isEmpty() && proxyPort > 0) {
        if (proxyPort > MaxPort) {
            MP_Error(ProxyIncomplete, 0);
            return;
        }
        ProxyCheck = true;
        Host = proxy;
    } else if (!proxy.isEmpty() || proxyPort > 0) {
        MP_Error(ProxyIncomplete, 0);
        return;
    } else {
        Host = host;
    }

    // HttpSocket::port() takes TruePort as the address's own port only when it is above 0.
    const qint64 port = InfoReception::leadingNumber(MG_nthField(authority, QStringLiteral(":"), 2).toLatin1());
    TruePort = port;
    TrueHost = host;
    // An empty host makes TrueHost the whole remainder, which the size test below then rejects.
    if (Host.isEmpty())
        Host = remainder;
    if (TrueHost.isEmpty())
        TrueHost = remainder;
    if (TrueHost.toUtf8().size() >= remainder.toUtf8().size() || port < 0 || port > MaxPort) {
        MP_Error(BadAddress, 0);
        return;
    }

    if (ProxyCheck) {
        // Through a proxy the request line carries the whole address, credentials removed;
        // directly, only the path.
        GETurl = working;
    } else {
        GETurl = remainder.mid(authority.size());
        // A port with nothing after it asks for the root.
        if (GETurl.isEmpty())
            GETurl = slash;
    }

    if (!SaveFileName.isEmpty()) {
        FileName = SaveFileName;
    } else {
        // Without a chosen save name the last '/' field names the file; when that is empty and the
        // path ends in '/', "index.html" is used.
        FileName = MP_FileNameGuess(MG_nthField(GETurl, slash, MG_countFields(GETurl, slash)));
        if (FileName.isEmpty() && GETurl.endsWith(u'/'))
            FileName = QStringLiteral("index.html");
    }

    MP_DownloadStart2(folder);
}

void InfoDownloadSocket::MP_DownloadStart2(const QString &)
{
    // Worked out before the socket is replaced; over TLS without an own port this stores 443 in
    // TruePort.
    const quint16 port = HttpSocket::port(ProxyCheck, ProxyPort, TruePort, SSLcheck);
    dropConnection();
    newSocket();
    // Every connection, redirect hops and 401 retries included, is counted.
    p_ConnectTime += 1;
    m_reception.beginAnswer();
    // The gate opens before open(), so callbacks from the new socket are accepted from its first
    // signal on.
    m_connectionOpen = true;
    restartTimeOut();
    HttpSocket::open(m_socket, Host, port, SSLcheck);
}

void InfoDownloadSocket::restartTimeOut()
{
    if (TimeOut > 0 && m_connectionOpen) {
        // Periods beyond int range are clamped to the largest int; a TimeOut of 0 or less leaves
        // the timer off.
        m_timeOut->setPeriod(TimeOut > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                                         : int(TimeOut));
        m_timeOut->setMode(ModeTimer::Single);
    }
}

// ---------------------------------------------------------------- request

void InfoDownloadSocket::MP_GET(bool unauthorizedBefore)
{
    HttpRequest::Parts parts;
    parts.body = FormSendText.toUtf8();
    // The URLEncodeCheck preference chooses the encoding, 0 when there are no preferences.
    parts.target = URIed::MG_URLEncode(GETurl, Pref ? Pref->URLEncodeCheck : 0).toUtf8();
    parts.crlf = CRLF;
    parts.head = HeaderCheck;
    parts.http11 = HTTP11Check;
    parts.zeroRange = HTTP11ZeroResume;
    // A resumed fetch leaves the connection as the server likes.
    if (ResumeCheck)
        parts.resumeFrom = ResumeFileSize;

    // Through a proxy the Host line names the proxy.
    parts.host = Host;
    parts.userAgent = UserAgent;
    parts.referer = Referer;
    parts.customHeaderCheck = CustomHeaderCheck;
    parts.customHeader = CustomHeader;
    parts.customHeaderUse = CustomHeaderUse;
    // Every listed cookie's first field as it stands, each followed by "; ".
    for (const QString &entry : std::as_const(SetCookie))
        parts.cookie += MG_nthField(entry, QStringLiteral(";"), 1).toUtf8() + "; ";
    parts.authorizationID = AuthorizationID;
    parts.authorizationPass = AuthorizationPass;
    // Credentials go on every request under option 1, or under option 0 only once a 401 has come
    // (AuthorizationCount above 0).
    parts.authorize = HttpRequest::sendsCredentials(AuthorizationOption, unauthorizedBefore);

    const QByteArray request = HttpRequest::compose(parts);
    // The form body is sent once: a redirect or 401 restart composes a GET.
    if (!parts.body.isEmpty())
        FormSendText.clear();

    const quint64 generation = m_generation;
    // Owners see the request before it is written; a handler that reset the client keeps it from
    // being written.
    emit Get(request);
    if (generation != m_generation)
        return;
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(request);
}

// ---------------------------------------------------------------- reception

void InfoDownloadSocket::Event_Connected()
{
    if (!m_connectionOpen)
        return;
    const quint64 generation = m_generation;
    emit Connected();
    if (generation != m_generation)
        return;
    // The line ending returns to CRLF for each connection.
    CRLF = "\r\n";
    ConnectionCheck = true;
    p_ActiveCheck = true;
    // A 401 before makes this the retry, so credentials go along under option 0 too.
    MP_GET(AuthorizationCount > 0);
}

void InfoDownloadSocket::onReadyRead()
{
    if (!m_connectionOpen) {
        // Bytes arriving after the gate closed are read and thrown away, so they do not stay in
        // the socket's buffer.
        m_socket->readAll();
        return;
    }
    const QByteArray packet = m_socket->readAll();
    if (!packet.isEmpty())
        Event_DataAvailable(packet);
}

void InfoDownloadSocket::Event_DataAvailable(const QByteArray &packet)
{
    const quint64 generation = m_generation;
    restartTimeOut();
    // p_ContentsCheck tells the reception whether body bytes are wanted; the Step says whether no
    // answer came, whether a header ended and with which status, and whether the text is to be
    // delivered.
    InfoReception::Step step = m_reception.feed(packet, p_ContentsCheck);
    // GotData carries every packet, header bytes included, before it is handled.
    emit GotData(packet);
    if (generation != m_generation)
        return;
    if (step.noAnswer) {
        failWithoutAnswer();
        return;
    }

    if (step.header) {
        switch (step.status) {
        case 200:
        case 206:
            // MP_Header200 can fail, which resets the client through finish(); the generation test
            // then stops here.
            MP_Header200(m_reception.header(), step.minorVersion, step.status);
            if (generation != m_generation)
                return;
            // Only now do body bytes join the text: any other answer (a
            // redirect followed, a 401 answered, a failed status) leaves its
            // header alone there.
            step = m_reception.continueBody();
            break;
        case 400: MP_Error(BadRequest, 400); return;
        case 401: MP_Header401(m_reception.header()); return;
        case 403: MP_Error(Forbidden, 403); return;
        case 404: MP_Error(NotFound, 404); return;
        case 416: MP_Error(RangeNotSatisfiable, 416); return;
        default:
            // Every status from 300 to 309 takes the redirect path, 304 included, which without a
            // Location ends in BadAddress.
            if (step.status >= 300 && step.status <= 309) {
                MP_Header30X(m_reception.header());
                return;
            }
            MP_Error(StatusNotHandled, step.status);
            return;
        }
    }

    // A header-only fetch ends after the header: the connection is dropped and no text is
    // delivered.
    if (!p_ContentsCheck) {
        dropConnection();
        return;
    }
    if (step.deliver) {
        // The connection goes first, so that nothing it reports can reach the
        // owner while its handler runs (a modal dialog runs the event loop).
        dropConnection();
        deliver(m_reception.text());
    }
}

void InfoDownloadSocket::onSocketError()
{
    if (!m_connectionOpen)
        return;
    SocketError = m_socket->error();
    // Any code but PeerClosed makes Event_Error report SocketFailure.
    Event_Error(103);
}

void InfoDownloadSocket::onDisconnected()
{
    if (!m_connectionOpen)
        return;
    // Bytes that came with the close are part of the answer.
    if (m_socket->bytesAvailable() > 0) {
        // Event_DataAvailable can deliver, fail or reset; after any of these, or a dropped
        // connection, the close is not reported again.
        const quint64 generation = m_generation;
        Event_DataAvailable(m_socket->readAll());
        if (generation != m_generation || !m_connectionOpen)
            return;
    }
    Event_Error(PeerClosed);
}

void InfoDownloadSocket::Event_Error(int code)
{
    // Gate and timer are shut before Error is emitted, so a later error or close signal cannot end
    // the fetch a second time.
    m_connectionOpen = false;
    m_timeOut->setMode(ModeTimer::Off);
    const quint64 generation = m_generation;
    emit Error();
    if (generation != m_generation)
        return;
    if (code != PeerClosed) {
        MP_Error(SocketFailure, 0);
        return;
    }
    // The close came before a final answer's header had ended: whatever
    // came first (interim answers, a redirect, part of a header), this
    // connection brought no answer.
    if (!m_reception.p_SoceEventCheck && m_reception.lacksFinalAnswer()) {
        failWithoutAnswer();
        return;
    }
    // A close after a complete final header is the normal end of a body that runs to the close:
    // what arrived is delivered and the client resets.
    if (!deliver(m_reception.text()))
        return;
    finish();
}

void InfoDownloadSocket::finish()
{
    // MP_Initialize raises the generation, so every caller up the stack stops.
    MP_Initialize();
    // The fetch is over: nothing is left to hand over until the next start.
    m_reception.p_SoceEventCheck = true;
}

bool InfoDownloadSocket::deliver(const QByteArray &text)
{
    const quint64 generation = m_generation;
    if (!m_reception.p_SoceEventCheck) {
        // Marked before the owner hears of it: a nested event loop in the
        // owner's handler must not lead to a second delivery.
        m_reception.p_SoceEventCheck = true;
        // Handlers get a text of their own: one that resets the client must
        // not empty it under the handlers after it.
        const QByteArray own = text;
        emit Soce(own);
    }
    // True while the client is still on the same fetch, also when nothing was emitted; false means
    // a handler reset it and the caller must leave it alone.
    return generation == m_generation;
}

// ---------------------------------------------------------------- failure

void InfoDownloadSocket::MP_Error(int code, int httpStatus)
{
    // The HTTP status only chooses URLALL's text; 0 is passed for failures without one.
    fail(code, URLALL::MG_ErrorCode(httpStatus));
}

void InfoDownloadSocket::failWithoutAnswer()
{
    fail(StatusNotHandled, NoAnswerText);
}

void InfoDownloadSocket::fail(int code, const QString &statusText)
{
    // Name, address and header are copied first, since a handler that resets the client clears
    // them.
    dropConnection();
    const QString fileName = FileName;
    const QString url = ORiginalURL;
    const QByteArray header = m_reception.header();
    // When the owner's handler reset the client and started anew, that new
    // fetch is left alone; the failure is still reported.
    if (deliver(m_reception.text()))
        finish();
    // DownloadError follows any partial text and is emitted even when a handler started a new
    // fetch.
    emit DownloadError(code, fileName, url, header, statusText);
}

// ---------------------------------------------------------------- answers

void InfoDownloadSocket::addCookies(const QByteArray &header)
{
    // Cookies are collected against the address being fetched, not a redirect target.
    HttpCookies::collect(Cookie, ORiginalURL, HttpHeader::parse(header));
}

void InfoDownloadSocket::MP_Header200(const QByteArray &header, int, int status)
{
    addCookies(header);
    const HttpHeader::Head head = HttpHeader::parse(header);
    qint64 length = 0;
    const HttpHeader::Head::Framing framing = head.framing(&length);
    // Lengths that disagree or carry more than digits, or a Transfer-Encoding
    // that cannot be read: nothing tells where the body ends, so none of it
    // reaches the owner, who might take it for an answer.
    if (framing == HttpHeader::Head::Framing::BadCoding || framing == HttpHeader::Head::Framing::BadLength) {
        // The reception is told to keep the body out of the text before the failure delivers it.
        m_reception.refuseBody();
        MP_Error(framing == HttpHeader::Head::Framing::BadCoding ? FramingUnreadable : LengthUnknown, 0);
        return;
    }

    if (status == 200) {
        if (head.has("content-disposition")) {
            const QByteArray disposition = head.value("content-disposition");
            // For `attachment; filename="a b.txt"; x=1` the name becomes "a b.txt": the part after
            // "filename=", quotes removed, up to ';', trimmed.
            QByteArray name = MG_nthField(disposition, QByteArray("filename="), 2);
            name.replace('"', QByteArray());
            name = MG_nthField(name, QByteArray(";"), 1).trimmed();
            if (SaveFileName.isEmpty())
                FileName = QString::fromUtf8(name);
        }

        kakuchoshi.clear();
        // Kakuchoshi judges the text before the first CRLF CRLF of bodyWithHeader(); only when it
        // finds nothing does the Content-Type count.
        const QString fromContent = Kakuchoshi::MG_KakuchoshiHanbetu(
            MG_nthField(m_reception.bodyWithHeader(), QByteArray("\r\n\r\n"), 1));
        if (!fromContent.isEmpty()) {
            kakuchoshi = u'.' + fromContent;
        } else {
            const QByteArray type = head.value("content-type");
            const QString fromType = type.isEmpty() ? QString() : myglobal::MG_ContentType(QString::fromUtf8(type));
            if (!fromType.isEmpty()) {
                // An extension of exactly three bytes in the address's last five characters wins:
                // ".../a.png" gives ".png", while ".../x.html" takes the Content-Type's.
                const QString own = MG_nthField(GETurl.right(5), QStringLiteral("."), 2);
                kakuchoshi = u'.' + (own.toUtf8().size() == 3 ? own : fromType);
            }
        }

        // Without a '.' in the last five characters the extension is appended ("report" becomes
        // "report.pdf"); with one it replaces the old extension ("a.cgi" becomes "a.pdf") unless
        // KakuchoshiHogo is set.
        if (KakuchoshiCheck && !kakuchoshi.isEmpty()) {
            if (!FileName.right(5).contains(u'.'))
                FileName += kakuchoshi;
            else if (!KakuchoshiHogo)
                FileName = FileName.left(FileName.lastIndexOf(u'.')) + kakuchoshi;
        }
    }

    MP_GMT(header);

    // An answer whose body runs to the close (no length, or a transfer
    // coding other than chunked) is summed up with the version flag off and
    // no known size; a length of 0 still counts as announced.
    if (framing == HttpHeader::Head::Framing::ToClose) {
        emit DownloadInfo(FileName, false, ORiginalURL, p_RedirectSoce + header, ModifiedDate, -1);
        return;
    }
    // The version flag is set only for an "HTTP/1.1" status line, in any letter case.
    const bool http11 = startsWithNoCase(header, QByteArray("HTTP/1.1"));
    const double total = m_reception.totalSize();
    if (DownloadRestriction > 0 && DownloadRestriction >= total) {
        MP_Error(SizeRestricted, 0);
        return;
    }
    emit DownloadInfo(FileName, http11, ORiginalURL, p_RedirectSoce + header, ModifiedDate, total);
}

void InfoDownloadSocket::MP_Header30X(const QByteArray &header)
{
    // Every redirect header is kept, so the final DownloadInfo carries the whole chain before the
    // final header.
    p_RedirectSoce += header;
    // RedirectCount still counts the hops already taken, so with MaxHops 6 the seventh hop is
    // refused.
    if (const int refused = HttpRedirect::refusal(RedirectKinsi, RedirectCount)) {
        MP_Error(refused, 0);
        return;
    }

    const QByteArray location = HttpRedirect::location(HttpHeader::parse(header));
    if (location.isEmpty()) {
        MP_Error(BadAddress, 0);
        return;
    }
    const QString target = MP_ResolveLink(QString::fromUtf8(location));

    // The redirect's cookies are collected even when its target then proves unusable.
    addCookies(header);
    if (target.isEmpty()) {
        MP_Error(BadAddress, 0);
        return;
    }
    RedirectCount += 1;
    dropConnection();

    // RedirectCount is already raised, so the owner's own cookies join the jar on the first hop
    // only.
    HttpRedirect::carryCookies(Cookie, SetCookie, RedirectCount, ORiginalURL, target);
    // Leaving the origin drops the credentials; with the password gone a later 401 fails with
    // AuthorizationFailed.
    if (!HttpRedirect::keepsCredentials(ORiginalURL, target)) {
        AuthorizationID.clear();
        AuthorizationPass.clear();
        AuthorizationOption = 0;
    }

    if (startsWithNoCase(target, QStringLiteral("http://")) || startsWithNoCase(target, QStringLiteral("https://"))) {
        // An http(s) target restarts the fetch on this object, keeping the proxy settings and
        // sending no Referer.
        MP_DownloadStart(target, DownloadFolder, Proxy, ProxyPort, QString());
        return;
    }

    // For any other scheme the fetch ends here; the header is copied first, since finish() resets
    // the reception.
    const QByteArray current = m_reception.header();
    if (!deliver(m_reception.text()))
        return;
    if (startsWithNoCase(target, QStringLiteral("ftp://"))) {
        const QDateTime modified = ModifiedDate;
        finish();
        // An ftp target is reported as information: its last '/' field as the name, no version
        // flag, size -1.
        emit DownloadInfo(MG_nthField(target, QStringLiteral("/"), MG_countFields(target, QStringLiteral("/"))),
                          false, target, current, modified, -1);
        return;
    }
    finish();
    emit DownloadError(BadAddress, QString(), target, current, QStringLiteral("30X"));
}

void InfoDownloadSocket::MP_Header401(const QByteArray &)
{
    // Only MP_Initialize clears the count, so just the first 401 with a password is retried; a
    // second one, or one without a password, fails.
    AuthorizationCount += 1;
    if (AuthorizationPass.isEmpty() || AuthorizationCount > 1) {
        MP_Error(AuthorizationFailed, 0);
        return;
    }
    dropConnection();
    // The retry keeps the Referer; Event_Connected then sees AuthorizationCount 1 and sends the
    // credentials under option 0.
    MP_DownloadStart(ORiginalURL, DownloadFolder, Proxy, ProxyPort, Referer);
}

void InfoDownloadSocket::MP_GMT(const QByteArray &header)
{
    const QByteArray value = HttpHeader::parse(header).value("last-modified");
    // Without a Last-Modified line ModifiedDate keeps whatever it held.
    if (!value.isEmpty())
        ModifiedDate = myglobal::MG_GetGMT_Date(QString::fromLatin1(value));
}

// ---------------------------------------------------------------- readers

QByteArray InfoDownloadSocket::MP_RegEX_contentlength(const QByteArray &text)
{
    // Each reader lowers every letter-case form of one name and leaves the rest of the text as it
    // is: "Content-LENGTH:" becomes "content-length:".
    return replaceNoCase(text, QStringLiteral("Content-Length:"), QStringLiteral("content-length:"));
}

QByteArray InfoDownloadSocket::MP_RegEX_Content_Disposition(const QByteArray &text)
{
    return replaceNoCase(text, QStringLiteral("Content-Disposition:"), QStringLiteral("content-disposition:"));
}

QByteArray InfoDownloadSocket::MP_RegEX_SetCookie(const QByteArray &text)
{
    return replaceNoCase(text, QStringLiteral("Set-Cookie:"), QStringLiteral("set-cookie:"));
}

QByteArray InfoDownloadSocket::MP_RegEX_ContentType(const QByteArray &text)
{
    return replaceNoCase(text, QStringLiteral("Content-Type:"), QStringLiteral("content-type:"));
}

QByteArray InfoDownloadSocket::MP_RegEX_TransferEncoding(const QByteArray &text)
{
    // Only the name followed by one blank and "chunked" is matched.
    return replaceNoCase(text, QStringLiteral("Transfer-Encoding: chunked"),
                         QStringLiteral("transfer-encoding: chunked"));
}

QByteArray InfoDownloadSocket::MP_RegEX_contentrange(const QByteArray &text)
{
    return replaceNoCase(text, QStringLiteral("Content-Range:"), QStringLiteral("content-range:"));
}

QByteArray InfoDownloadSocket::MP_RegEX_META(const QByteArray &text)
{
    return replaceNoCase(text, QStringLiteral("<META "), QStringLiteral("<meta "));
}

QByteArray InfoDownloadSocket::MP_RegEX_Refresh(const QByteArray &text)
{
    return replaceNoCase(text, QStringLiteral("Refresh"), QStringLiteral("refresh"));
}

QByteArray InfoDownloadSocket::MP_RegEX_http(const QByteArray &text)
{
    return replaceNoCase(text, QStringLiteral("HTTP://"), QStringLiteral("http://"));
}

// ---------------------------------------------------------------- links

QByteArray InfoDownloadSocket::MP_URLListup(const QByteArray &text)
{
    return extractAddress(text, false);
}

QByteArray InfoDownloadSocket::MP_URLListup2(const QByteArray &text)
{
    if (startsWithNoCase(text, QByteArray("http://")) || startsWithNoCase(text, QByteArray("https://")))
        return text;
    return extractAddress(text, true);
}

QByteArray InfoDownloadSocket::MP_URLListupMeta(const QByteArray &page) const
{
    const QByteArray normalised = MP_RegEX_http(MP_RegEX_META(page));
    const qsizetype meta = normalised.indexOf("<meta ");
    if (meta < 0)
        return QByteArray();
    // Skips the six bytes of "<meta " and then up to the first '='. For `<meta
    // http-equiv="refresh" content="0; url=/next">` the url= branch below leaves "/next">, and
    // leadingToken gives "/next".
    QByteArray behind = normalised.mid(meta + 6);
    const qsizetype equals = behind.indexOf('=');
    if (equals >= 0)
        behind = behind.mid(equals + 1);

    QByteArray token;
    if (behind.contains("http://")) {
        token = extractAddress(behind, false);
    } else {
        behind = replaceNoCase(behind, QStringLiteral("URL="), QStringLiteral("url="));
        const qsizetype url = behind.indexOf("url=");
        if (url >= 0)
            behind = behind.mid(url + 4);
        token = leadingToken(behind);
    }
    return MP_ResolveLink(QString::fromUtf8(token)).toUtf8();
}

QString InfoDownloadSocket::MP_ResolveLink(const QString &token) const
{
    if (startsWithNoCase(token, QStringLiteral("http://")) || startsWithNoCase(token, QStringLiteral("https://"))
        || startsWithNoCase(token, QStringLiteral("ftp://")))
        return token;

    QString base = QString::fromUtf8(MP_URLListup2(ORiginalURL.toUtf8()));
    if (startsWithNoCase(base, QStringLiteral("https://")))
        base = base.mid(8);
    else if (startsWithNoCase(base, QStringLiteral("http://")))
        base = base.mid(7);
    const QString slash = QStringLiteral("/");
    const QStringList fields = myNTFCF::MG_splitFields(base, slash);
    const qint64 n = fields.size();

    qint64 keep = n - 1;
    QString tail = token;
    if (token.startsWith(QLatin1String("./"))) {
        tail = token.mid(2);
    } else if (token.startsWith(QLatin1String("../"))) {
        const qint64 c = MG_countFields(token, QStringLiteral("../"));
        tail = token.mid((c - 1) * 3);
        keep = n - c;
    } else if (token.startsWith(u'/')) {
        tail = token.mid(1);
        keep = 1;
    } else if (token.startsWith(u'.')) {
        // Any other token starting with '.' keeps no field and follows the scheme directly.
        keep = 0;
    }

    // The scheme comes from SSLcheck of the current hop.
    QString resolved = SSLcheck ? QStringLiteral("https://") : QStringLiteral("http://");
    for (qint64 i = 0; i < keep && i < n; ++i)
        resolved += fields.at(i) + slash;
    return resolved + tail;
}

QString InfoDownloadSocket::MP_FileNameGuess(const QString &name)
{
    // Without preferences, or with GuessFileName other than 1, the name is kept as it is.
    if (!Pref || Pref->GuessFileName != 1)
        return name;
    QString cleaned = name;
    // Each of these characters becomes a blank: "a?b*c" gives "a b c".
    static const QString replaced = QStringLiteral("=:<>/\u00A5*?\"");
    for (const QChar c : replaced)
        cleaned.replace(c, u' ');
    return cleaned;
}
