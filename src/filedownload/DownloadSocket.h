#pragma once

#include <QObject>
#include <QString>

class ModeTimer;

// The download-to-file HTTP client. The main window holds one instance and
// resets it whenever a download stops; no transfer is started on it.
class DownloadSocket : public QObject
{
    Q_OBJECT

public:
    explicit DownloadSocket(QObject *parent = nullptr);
    ~DownloadSocket() override;

    QByteArray CRLF;
    double TimeOut = 0;
    ModeTimer *SocketTimeOutTimer = nullptr;

    bool ConnectionCheck = false;
    qint64 DirectorySave = 0;
    double DownloadRestriction = 0;
    QString ScriptSelDLFolder;
    QString UserAgent;
    QString AuthorizationID;
    QString AuthorizationPass;
    qint64 RedirectKinsi = 0;
    qint64 AuthorizationOption = 0;
    qint64 CommentCheck = 0;
    double FileBufferSize = 0;
    QString SaveFilename;
    qint64 SameFileName = 0;
    QString CRCHash;
    qint64 ReTryCount = 0;
    bool CustomHeaderCheck = false;
    bool HTTP11Check = false;
    bool HTTP11ZeroResume = false;
    QString FormSendText;
    bool KakuchoshiCheck = false;
    bool ModifiedDateCheck = false;
    bool SSLcheck = false;
    bool DownloadCheck = false;
    bool ResumeCheck = false;
    QString FileName;
    double ResumeFileSize = 0;
    double TotalFileSize = 0;
    QString OriginalURL;
    bool TrueDownloadCheck = false;
    QString FirstBuffer;
    QString SecondBuffer;
    bool KakuchoshiHogo = false;
    qint64 SaveFileNameType = 0;

    // Stops any transfer and returns to the state after construction.
    void MP_Initialize();

signals:
    void DownloadError(int code, const QString &fileName, const QString &url, const QString &statusText);
    void I_DownloadStart(double totalSize, double resumeOffset, const QString &fileName);
    void I_FileSize(double totalSize, double savedBytes);
    void Error();
    void Connected();
    void DownloadComplete(bool checksumPending, double savedBytes);
};
