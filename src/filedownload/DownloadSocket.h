#pragma once

#include "filedownload/FolderLayout.h"
#include "filedownload/SocketTimeOutTimer.h"
#include "pageclient/ChunkDecoder.h"
#include "pageclient/HttpHeader.h"
#include "pageclient/HttpSocket.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QFile;
class QSslSocket;

// The download-to-file HTTP/1.0 and 1.1 client: downloads one address into a
// file over TCP or TLS. It follows up to six redirects with a cookie jar,
// answers one Basic-authentication challenge, passes over interim answers
// (1xx but 101) to the final one, lays the target folder out by
// mode on a worker thread, applies the same-name policy (resume, refuse,
// overwrite, new name), decodes chunked bodies and writes in batches.
//
// An owner resets the client (MP_Initialize), sets the options, then calls
// MP_DownloadStart. A finished transfer raises DownloadComplete, then (after
// the reset) Error; every failure raises exactly one DownloadError with its
// code, after the reset, and nothing else. A transfer is complete only when
// its whole body has arrived: a short body, a cut or malformed chunked body or
// a close in the middle is a failure, and the partial file is then kept only
// under the resume policy (0), where the next start continues it.
//
// The main window holds one instance and only resets it.
class DownloadSocket : public QObject
{
    Q_OBJECT

public:
    // Failure codes raised through DownloadError, numbered alike in both
    // socket clients.
    using ErrorCode = HttpSocket::ErrorCode;
    using enum HttpSocket::ErrorCode;
    // The socket error code that means the peer closed the connection.
    static constexpr int PeerClosed = HttpSocket::PeerClosed;
    // Bounds of what the client holds in memory.
    static constexpr qsizetype MaxHeaderBytes = 64 * 1024;
    static constexpr qsizetype MaxHeldBodyBytes = 4 * 1024 * 1024;
    static constexpr double MaxFileBufferSize = 16 * 1024 * 1024;

    explicit DownloadSocket(QObject *parent = nullptr);
    ~DownloadSocket() override;

    // ---- Owner's settings (cleared by the reset, but TimeOut) ----
    double TimeOut = 0;                // milliseconds; 0 or less: no time-out
    qint64 DirectorySave = 0;          // folder-layout mode 0 to 9
    double DownloadRestriction = 0;    // above 0: a 200 answer not larger than this is refused
    QString ScriptSelDLFolder;
    QString UserAgent;
    QString AuthorizationID;
    QString AuthorizationPass;
    qint64 RedirectKinsi = 0;          // above 0: redirects are refused
    qint64 AuthorizationOption = 0;    // 1 credentials always, 0 on the retry after a 401, else never
    qint64 CommentCheck = 0;
    double FileBufferSize = 0;         // write threshold in bytes
    QString SaveFilename;              // file-name template text
    qint64 SaveFileNameType = 0;       // file-name template type 0 to 3
    qint64 SameFileName = 0;           // 0 resume, 1 refuse, 2 overwrite, 3 new name
    QString CRCHash;
    QStringList CustomHeader;          // eight whole header lines
    bool CustomHeaderCheck = false;
    QList<bool> CustomHeaderUse;       // eight switches
    bool HTTP11Check = false;
    bool HTTP11ZeroResume = false;
    QString FormSendText;              // when not empty the request is a POST carrying it
    bool KakuchoshiCheck = false;
    bool KakuchoshiHogo = false;
    bool ModifiedDateCheck = false;
    QStringList SetCookie;             // cookies sent with the request
    // The date the day folders are named after (tests fix it).
    std::function<QDate()> LayoutDate = [] { return QDate::currentDate(); };

    // ---- Visible state of the transfer ----
    QByteArray CRLF = "\r\n";
    SocketTimeOutTimer *TimeOutTimer = nullptr;
    bool DownloadCheck = false;        // the target is open: body bytes go to MP_FileSave
    bool ResumeCheck = false;          // the request continues the existing target
    bool ConnectionCheck = false;
    bool TrueDownloadCheck = false;    // a 200/206 header is accepted; the target is being prepared
    bool SSLcheck = false;
    QString FileName;
    double ResumeFileSize = 0;
    double TotalFileSize = 0;          // the whole file's size; -1 chunked or unknown
    QString OriginalURL;
    QString DownloadFolder;            // base folder, then the folder holding the target
    QString DownloadItem;              // the target file
    QFile *DownloadStream = nullptr;
    QByteArray FirstBuffer;            // the bytes that carried the accepted header
    QByteArray SecondBuffer;           // body bytes received while the target is prepared
    QStringList Cookie;                // the jar
    qint64 ReTryCount = 0;

    void MP_Initialize();
    void MP_Error(int code, int httpStatus);
    void MP_DownloadStart(const QString &url, const QString &folder, const QString &proxy = QString(),
                          qint64 proxyPort = 0, const QString &referer = QString());
    // The request as it is written for the current state.
    QByteArray MP_GET(bool retry);

    // The socket's notifications; public so that tests can feed them.
    void Event_Connected();
    void Event_DataAvailable(const QByteArray &packet);
    void Event_Error(int code);

    // Writes body bytes: buffered, chunk-decoded, capped at the announced
    // length; completes the transfer when the body is whole.
    void MP_FileSave(const QByteArray &data);

    // Link scanners: the first plain-http address of a text; a text that is
    // an http(s) address whole, else its first plain-http address without
    // query; the target of a page's refresh tag, made absolute against
    // OriginalURL.
    static QByteArray MP_URLListup(const QByteArray &text);
    static QByteArray MP_URLListup2(const QByteArray &text);
    QByteArray MP_URLListupMeta(const QByteArray &page) const;

signals:
    void DownloadError(int code, const QString &fileName, const QString &url, const QString &statusText);
    void I_DownloadStart(double totalSize, double resumeOffset, const QString &fileName);
    void I_FileSize(double totalSize, double savedBytes);
    void Error();
    void Connected();
    void DownloadComplete(bool checksumPending, double savedBytes);

protected:
    void MP_DownloadStart2();
    void MP_Header200(const HttpHeader::Head &head, const QByteArray &body);
    void MP_Header206(const HttpHeader::Head &head);
    void MP_Header30X(const HttpHeader::Head &head);
    void MP_Header401();
    void MP_GMT(const HttpHeader::Head &head);
    void MP_DirectoryCreate();
    bool MP_FileCheck();
    bool MP_LastFileSave();
    void MP_Final(bool ok);

    QString GETurl;
    QString Host;
    QString TrueHost;
    qint64 TruePort = 0;
    QString Referer;
    bool ProxyCheck = false;
    QString Proxy;
    qint64 ProxyPort = 0;
    qint64 AuthorizationCount = 0;
    qint64 RedirectCount = 0;
    QByteArray FileBuffer;
    double TotalSaveSize = 0;
    bool ChunkCheck = false;
    bool CRCHashCheck = false;
    QString kakuchoshi;
    QDateTime ModifiedDate;
    bool GzipCheck = false;
    DirectoryCreateThread *DownloadDirectoryThread = nullptr;

private:
    void newSocket();
    void dropConnection();
    void stopWorker();
    void armTimeOut();
    void onReadyRead();
    void onSocketError();
    void onDisconnected();
    void onLaidOut(quint64 generation);
    void readHeader(const QByteArray &packet);
    void clearHeader();
    void openTarget();
    // Ends a body of unannounced length at the server's close.
    void finishAtClose();
    bool writeOut(const QByteArray &bytes);
    double savedBytes() const;

    QSslSocket *m_socket = nullptr;
    quint64 m_generation = 0;          // grows with every reset
    bool m_connectionOpen = false;     // the current connection may still report
    QByteArray m_header;               // bytes of an answer whose header is incomplete
    qsizetype m_answerStart = 0;       // where that answer starts in m_header, behind interim answers
    qsizetype m_bodyOffset = 0;        // where the body starts in FirstBuffer
    bool m_lengthKnown = false;        // the answer announced its length
    double m_answerEnd = 0;            // with it: the file's size once this answer's body is in
    bool m_peerClosed = false;         // the server closed while the target was prepared
    bool m_ownsTarget = false;         // this transfer created or rewrote the target
    bool m_newName = false;            // the same-name policy chose a new name
    bool m_targetExists = false;       // what the layout found at the target
    qint64 m_targetSize = 0;
    quint64 m_layoutSerial = 0;        // grows with every layout started or abandoned
    ChunkDecoder m_chunks;
};
