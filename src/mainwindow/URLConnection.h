#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// HTTP connection of the main window. One request at a time: a new send drops
// the one under way without an event. Every send is asynchronous with a
// transfer time-out, so a stalled server never freezes the window.
// Certificates are verified. Redirects are followed here, at most
// MaxRedirects of them, never from https to http nor to another scheme; a
// redirect to another origin (scheme, host or port) goes without the Cookie
// and Authorization headers, so the site's login never reaches a host that an
// answer names.
class URLConnection : public QObject
{
    Q_OBJECT

public:
    explicit URLConnection(QObject *parent = nullptr);
    ~URLConnection() override;

    void ClearRequestHeaders();
    void RequestHeader(const QByteArray &name, const QByteArray &value);
    QList<QPair<QByteArray, QByteArray>> requestHeaders() const { return m_headers; }

    // Answered by ContentReceived, or by Error.
    void Send(const QByteArray &method, const QString &url, int timeoutSeconds);
    // Saves the body into the file (atomically: the file appears only once
    // complete) and answers by FileReceived, or by Error.
    void SendToFile(const QByteArray &method, const QString &url, const QString &file, int timeoutSeconds);
    // Hands the body to the callback, or an error to onError.
    void SendForText(const QByteArray &method, const QString &url, int timeoutSeconds,
                     std::function<void(int status, const QByteArray &body)> onDone,
                     std::function<void(const QString &error)> onError = {});

    // Drops the request under way, without an event.
    void Abort();
    bool isBusy() const { return !m_reply.isNull(); }

    // Time-out used where the caller passes 0 (seconds of silence): 60,
    // unless a test that must not race it lengthens it.
    static int &defaultTimeoutSeconds();
    // Largest body held in memory.
    static constexpr qint64 MaxBodyBytes = 64 * 1024 * 1024;
    // Redirects followed for one send.
    static constexpr int MaxRedirects = 10;

signals:
    void ContentReceived(const QString &url, int status, const QByteArray &content);
    void FileReceived(const QString &url, int status, const QString &file);
    void Error(const QString &message);

private:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    using Success = std::function<void(QNetworkReply *)>;
    using Failure = std::function<void(const QString &)>;

    // One hop: sends the request and, on its answer, follows a redirect with
    // a new hop or hands the final answer to onSuccess; every failure goes to
    // onFailure.
    void hop(const QByteArray &method, const QUrl &url, const Headers &headers, int timeoutSeconds,
                int redirectsLeft, const Success &onSuccess, const Failure &onFailure);
    void send(const QByteArray &method, const QString &url, int timeoutSeconds, const Success &onSuccess,
              const Failure &onFailure);

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    QList<QPair<QByteArray, QByteArray>> m_headers;
};
