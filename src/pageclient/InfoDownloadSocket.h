#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// The program's own HTTP/1.0 and 1.1 page client: fetches one address into
// memory and hands the whole response over once, through Soce.
class InfoDownloadSocket : public QObject
{
    Q_OBJECT

public:
    explicit InfoDownloadSocket(QObject *parent = nullptr);
    ~InfoDownloadSocket() override;

    bool ConnectionCheck = false;
    double TimeOut = 0;
    bool DirectorySaveCheck = false;
    double DownloadRestriction = 0;
    QString UserAgent;
    QString AuthorizationID;
    QString AuthorizationPass;
    qint64 RedirectKinsi = 0;
    qint64 AuthorizationOption = 0;
    bool CustomHeaderCheck = false;
    bool HTTP11Check = false;
    bool HTTP11ZeroResume = false;
    QString FormSendText;
    bool p_ContentsCheck = false;
    bool p_ActiveCheck = false;
    QString kakuchoshi;
    QString SaveFileName;
    bool KakuchoshiCheck = false;
    bool ResumeCheck = false;
    double ResumeFileSize = 0;
    bool HeaderCheck = false;
    bool SSLcheck = false;
    double p_ConnectTime = 0;
    bool KakuchoshiHogo = false;
    QString ChunkBuffer;

    void MP_Initialize();
    void MP_DownloadStart(const QString &url);

signals:
    void Soce(const QByteArray &text);
    void Error();
    void Connected();
    void DownloadError(int code, const QString &fileName, const QString &url, const QString &header,
                       const QString &statusText);
};
