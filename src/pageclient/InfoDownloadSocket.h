#pragma once

#include "pageclient/HttpSocket.h"
#include "pageclient/InfoReception.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class ModeTimer;
class QSslSocket;

// The program's own HTTP/1.0 and 1.1 page client: fetches one address into
// memory, over TCP or TLS, and hands the whole response over once, through
// Soce. Within one fetch it follows up to six redirects (carrying the cookies
// they set to the hosts they belong to), answers one Basic-authentication
// challenge and can go through a proxy. Failures end the fetch through
// MP_Error and are reported by DownloadError with an integer code.
//
// How an owner drives one fetch: MP_Initialize, then TimeOut, UserAgent,
// HTTP11Check, p_ContentsCheck (and FormSendText for a POST), then
// MP_DownloadStart. Every fetch ends with exactly one Soce.
class InfoDownloadSocket : public QObject
{
    Q_OBJECT

public:
    // Failure codes raised through DownloadError, numbered alike in both
    // socket clients.
    using ErrorCode = HttpSocket::ErrorCode;
    using enum HttpSocket::ErrorCode;
    // The socket error code that means the peer closed the connection.
    static constexpr int PeerClosed = HttpSocket::PeerClosed;
    // The status text of a StatusNotHandled failure whose connection brought
    // no final answer: it ended before one's header had, or sent bytes that
    // begin none after an interim answer.
    static inline const QString NoAnswerText = QStringLiteral("応答が途中で切れたか、届きませんでした");

    explicit InfoDownloadSocket(QObject *parent = nullptr);
    ~InfoDownloadSocket() override;

    // ---- Set by the owner (all but TimeOut cleared by MP_Initialize) ----
    bool ResumeCheck = false;
    double ResumeFileSize = 0;
    QString DownloadFolder;            // passed on to redirects; the page client writes no files
    double TimeOut = 0;                // milliseconds of silence that end a fetch; 0: none
    bool DirectorySaveCheck = false;
    double DownloadRestriction = 0;
    QString UserAgent;
    QStringList SetCookie;             // sent as the Cookie header
    QString AuthorizationID;
    QString AuthorizationPass;
    qint64 RedirectKinsi = 0;
    qint64 AuthorizationOption = 0;
    QStringList CustomHeader;          // eight entries
    bool CustomHeaderCheck = false;
    QList<bool> CustomHeaderUse;       // eight entries
    bool HTTP11Check = false;
    bool HTTP11ZeroResume = false;
    QString FormSendText;
    bool p_ContentsCheck = false;
    QString SaveFileName;
    bool KakuchoshiCheck = false;
    bool KakuchoshiHogo = false;
    bool HeaderCheck = false;

    // ---- Reported by the client ----
    bool ConnectionCheck = false;
    bool p_ActiveCheck = false;
    QString kakuchoshi;
    bool SSLcheck = false;
    double p_ConnectTime = 0;
    QStringList Cookie;                // the cookie jar: origin address, "\x01", Set-Cookie value
    // The socket's own error behind the last SocketFailure (a refused
    // connection, an unknown host, a certificate not trusted, ...).
    QAbstractSocket::SocketError SocketError = QAbstractSocket::UnknownSocketError;

    // The reset: abandons any fetch under way. Keeps TimeOut, ORiginalURL and
    // p_ConnectTime.
    void MP_Initialize();
    // Starts a fetch of the address (or the next connection of one).
    void MP_DownloadStart(const QString &url, const QString &folder = QString(),
                          const QString &proxy = QString(), qint64 proxyPort = 0,
                          const QString &referer = QString());
    // Composes the request and writes it in one piece.
    void MP_GET(bool unauthorizedBefore);
    // Ends the fetch with a failure: the text so far (unless delivered), the
    // reset, then DownloadError.
    void MP_Error(int code, int httpStatus);

    // The socket's three events. The data-available and error steps take
    // their packet and code as arguments, so that tests can feed them.
    void Event_Connected();
    void Event_DataAvailable(const QByteArray &packet);
    void Event_Error(int code);

    // Header readers: every letter-case form of the name made lower case.
    static QByteArray MP_RegEX_contentlength(const QByteArray &text);
    static QByteArray MP_RegEX_Content_Disposition(const QByteArray &text);
    static QByteArray MP_RegEX_SetCookie(const QByteArray &text);
    static QByteArray MP_RegEX_ContentType(const QByteArray &text);
    static QByteArray MP_RegEX_TransferEncoding(const QByteArray &text);
    static QByteArray MP_RegEX_contentrange(const QByteArray &text);
    static QByteArray MP_RegEX_META(const QByteArray &text);
    static QByteArray MP_RegEX_Refresh(const QByteArray &text);
    static QByteArray MP_RegEX_http(const QByteArray &text);

    // Link scanners.
    static QByteArray MP_URLListup(const QByteArray &text);
    static QByteArray MP_URLListup2(const QByteArray &text);
    QByteArray MP_URLListupMeta(const QByteArray &page) const;

    // The file name to use for the last segment of an address.
    static QString MP_FileNameGuess(const QString &name);

    const InfoReception &reception() const { return m_reception; }

signals:
    void Error();
    void Connected();
    void DownloadError(int code, const QString &fileName, const QString &url, const QByteArray &header,
                       const QString &statusText);
    void DownloadInfo(const QString &fileName, bool http11, const QString &url, const QByteArray &headers,
                      const QDateTime &modified, double totalSize);
    void Soce(const QByteArray &text);
    void Get(const QByteArray &request);
    void GotData(const QByteArray &packet);

protected:
    // The connect step: port, TLS, then the connection.
    virtual void MP_DownloadStart2(const QString &folder);
    void MP_Header200(const QByteArray &header, int minorVersion, int status);
    void MP_Header30X(const QByteArray &header);
    void MP_Header401(const QByteArray &header);
    void MP_GMT(const QByteArray &header);
    // A token from a page or a Location resolved against ORiginalURL.
    QString MP_ResolveLink(const QString &token) const;

    QString GETurl;
    QString Host;
    QString FileName;
    QByteArray CRLF = "\r\n";
    QString Referer;
    bool ProxyCheck = false;
    QString TrueHost;
    QString Proxy;
    qint64 ProxyPort = 0;
    qint64 TruePort = 0;
    qint64 AuthorizationCount = 0;
    QString ORiginalURL;
    qint64 RedirectCount = 0;
    QByteArray p_RedirectSoce;
    QDateTime ModifiedDate;

private:
    // Hands the text over unless it has been already; false when the owner
    // reset or restarted the client meanwhile (the caller then stops).
    bool deliver(const QByteArray &text);
    // MP_Error with the status text given.
    void fail(int code, const QString &statusText);
    // The connection brought no final answer: StatusNotHandled.
    void failWithoutAnswer();
    // Ends the fetch from within: the reset, with nothing left to deliver.
    void finish();
    // Closes the connection without reporting anything.
    void dropConnection();
    // Replaces the socket with a fresh one for the next connection.
    void newSocket();
    void onReadyRead();
    void onSocketError();
    void onDisconnected();
    void restartTimeOut();
    void addCookies(const QByteArray &header);

    InfoReception m_reception;
    QSslSocket *m_socket = nullptr;
    ModeTimer *m_timeOut = nullptr;
    bool m_connectionOpen = false;     // a connection of this fetch may still report events
    quint64 m_generation = 0;          // grows with every reset
};
