#include "mainwindow/URLConnection.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

URLConnection::URLConnection(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

URLConnection::~URLConnection()
{
    Abort();
}

void URLConnection::ClearRequestHeaders()
{
    m_headers.clear();
}

void URLConnection::RequestHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    m_headers.append({name, value});
}

void URLConnection::Abort()
{
    if (QNetworkReply *reply = m_reply.data()) {
        m_reply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

QNetworkReply *URLConnection::start(const QByteArray &method, const QString &url, int timeoutSeconds)
{
    Abort();
    QNetworkRequest request{QUrl(url)};
    for (const auto &header : m_headers)
        request.setRawHeader(header.first, header.second);
    request.setTransferTimeout((timeoutSeconds > 0 ? timeoutSeconds : DefaultTimeoutSeconds) * 1000);
    QNetworkReply *reply = m_manager->sendCustomRequest(request, method);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        if (received > MaxBodyBytes) {
            reply->disconnect(this);
            reply->abort();
            if (m_reply == reply)
                m_reply.clear();
            reply->deleteLater();
            emit Error(tr("The answer is too large."));
        }
    });
    return reply;
}

void URLConnection::finish(QNetworkReply *reply, const std::function<void(QNetworkReply *)> &onSuccess)
{
    connect(reply, &QNetworkReply::finished, this, [this, reply, onSuccess] {
        if (m_reply == reply)
            m_reply.clear();
        reply->deleteLater();
        // An HTTP error status is an answer like any other; a failure of the
        // connection itself (refused, closed early, timed out, TLS, proxy) is
        // an error, even when a status line had already arrived.
        const int error = reply->error();
        if (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) {
            emit Error(reply->errorString());
            return;
        }
        onSuccess(reply);
    });
}

void URLConnection::Send(const QByteArray &method, const QString &url, int timeoutSeconds)
{
    QNetworkReply *reply = start(method, url, timeoutSeconds);
    finish(reply, [this, url](QNetworkReply *r) {
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        emit ContentReceived(url, status, r->readAll());
    });
}

void URLConnection::SendForText(const QByteArray &method, const QString &url, int timeoutSeconds,
                                std::function<void(int, const QByteArray &)> onDone,
                                std::function<void(const QString &)> onError)
{
    QNetworkReply *reply = start(method, url, timeoutSeconds);
    if (onError)
        connect(this, &URLConnection::Error, reply, [onError](const QString &message) { onError(message); },
                Qt::SingleShotConnection);
    finish(reply, [onDone](QNetworkReply *r) {
        onDone(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll());
    });
}

void URLConnection::SendToFile(const QByteArray &method, const QString &url, const QString &file,
                               int timeoutSeconds)
{
    QNetworkReply *reply = start(method, url, timeoutSeconds);
    finish(reply, [this, url, file](QNetworkReply *r) {
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(r->readAll()) < 0 || !out.commit()) {
            emit Error(tr("Could not write %1: %2").arg(file, out.errorString()));
            return;
        }
        emit FileReceived(url, status, file);
    });
}
