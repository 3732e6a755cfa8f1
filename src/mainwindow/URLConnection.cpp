/*
 * Sends HTTP requests through one QNetworkAccessManager and follows redirects itself instead of
 * leaving them to Qt. Send, SendForText and SendToFile each pass the private send their own
 * success and failure callbacks, which turn a reply into signals or callback calls. send starts
 * hop with the stored headers and the redirect budget. Each hop aborts the reply under way, issues
 * a request and, when it finishes, either reports the answer, reports a failure, or calls hop
 * again for the redirect target. m_reply tracks the one reply in flight, so Abort and isBusy see
 * only the newest hop.
 */
#include "mainwindow/URLConnection.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace {

bool isRedirect(int status)
{
    // Only these five statuses count as redirects; any other, 300 or 304 for instance, reaches the
    // caller as an answer.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

int defaultPort(const QUrl &url)
{
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    // Scheme and host compare without regard to case, and the port is compared after defaulting.
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && defaultPort(a) == defaultPort(b);
}

// The headers that may go on to another origin: no credentials of this one.
QList<QPair<QByteArray, QByteArray>> withoutCredentials(QList<QPair<QByteArray, QByteArray>> headers)
{
    // The list arrives by value, so removing entries here leaves the caller's list as it was.
    headers.removeIf([](const QPair<QByteArray, QByteArray> &header) {
        return header.first.compare("Cookie", Qt::CaseInsensitive) == 0
               || header.first.compare("Authorization", Qt::CaseInsensitive) == 0;
    });
    return headers;
}

} // namespace

URLConnection::URLConnection(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    // Redirects are followed by hop(), which decides what goes along.
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

URLConnection::~URLConnection()
{
    // Abort disconnects the reply first, so no callback runs against an object being destroyed.
    Abort();
}

void URLConnection::ClearRequestHeaders()
{
    m_headers.clear();
}

void URLConnection::RequestHeader(const QByteArray &name, const QByteArray &value)
{
    // Names match without regard to case, so setting content-type after Content-Type replaces the
    // value but keeps the first spelling.
    for (auto &header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    m_headers.append({name, value});
}

int &URLConnection::defaultTimeoutSeconds()
{
    // One function-local value is shared by all instances; returning a reference lets a caller
    // change it for every later send.
    static int seconds = 60;
    return seconds;
}

void URLConnection::Abort()
{
    if (QNetworkReply *reply = m_reply.data()) {
        // m_reply is cleared and the reply disconnected before abort, so neither the finished
        // handler nor the progress handler reports anything for it.
        m_reply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void URLConnection::send(const QByteArray &method, const QString &url, int timeoutSeconds, const Success &onSuccess,
                         const Failure &onFailure)
{
    hop(method, QUrl(url), m_headers, timeoutSeconds, MaxRedirects, onSuccess, onFailure);
}

void URLConnection::hop(const QByteArray &method, const QUrl &url, const Headers &headers, int timeoutSeconds,
                        int redirectsLeft, const Success &onSuccess, const Failure &onFailure)
{
    // Each hop starts by dropping any reply still under way, whether it came from an earlier send
    // or from an earlier hop.
    Abort();
    QNetworkRequest request{url};
    // The manual policy is set on the request as well as on the manager, so Qt never follows a
    // redirect itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);
    // A time-out of 0 or less means the shared default; for example, 0 with the default of 60
    // gives 60000 ms of allowed silence.
    request.setTransferTimeout((timeoutSeconds > 0 ? timeoutSeconds : defaultTimeoutSeconds()) * 1000);
    QNetworkReply *reply = m_manager->sendCustomRequest(request, method);
    m_reply = reply;

    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply, onFailure](qint64 received, qint64) {
        // The check runs on every progress step, so a body larger than MaxBodyBytes (64 MiB) is
        // cut off while it arrives rather than after.
        if (received > MaxBodyBytes) {
            // Disconnecting first keeps the finished handler from also reporting this reply.
            reply->disconnect(this);
            reply->abort();
            // The test keeps m_reply intact if it already points at a newer reply.
            if (m_reply == reply)
                m_reply.clear();
            reply->deleteLater();
            onFailure(tr("The answer is too large."));
        }
    });

    connect(reply, &QNetworkReply::finished, this,
            [this, reply, method, url, headers, timeoutSeconds, redirectsLeft, onSuccess, onFailure] {
                if (m_reply == reply)
                    m_reply.clear();
                // deleteLater keeps the reply readable while the callbacks below use it.
                reply->deleteLater();
                // An HTTP error status is an answer like any other; a failure of
                // the connection itself (refused, closed early, timed out, TLS,
                // proxy) is an error, even when a status line had already arrived.
                const int error = reply->error();
                // In Qt's numbering, connection and proxy errors sit below ContentAccessDenied,
                // while content and protocol errors sit above it; those above still carry an HTTP
                // answer and go on to the status check.
                if (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) {
                    onFailure(reply->errorString());
                    return;
                }
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                const QVariant location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
                // A redirect status with no Location is handed over as the answer.
                if (!isRedirect(status) || !location.isValid()) {
                    onSuccess(reply);
                    return;
                }

                // A relative Location resolves against the current URL; for example, /b after a
                // request for /a keeps that request's scheme and host.
                const QUrl target = url.resolved(location.toUrl());
                const QString scheme = target.scheme().toLower();
                // Each hop passes one redirect fewer, so with MaxRedirects at 10 the eleventh
                // redirect of a send fails here.
                if (redirectsLeft <= 0) {
                    onFailure(tr("Too many redirects."));
                    return;
                }
                if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
                    onFailure(tr("Redirect to an address that is not http or https: %1")
                                  .arg(target.toDisplayString()));
                    return;
                }
                // The scheme of the previous URL is compared without regard to case, so an HTTPS
                // URL counts as https too.
                if (scheme == QLatin1String("http") && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
                    onFailure(tr("Insecure redirect from https to http: %1").arg(target.toDisplayString()));
                    return;
                }
                // 303, and 301/302 after a POST, are fetched with GET.
                const bool toGet = (status == 303 && method != "HEAD")
                                   || ((status == 301 || status == 302) && method == "POST");
                // The next hop keeps the callbacks and the time-out; a 307 or 308 keeps the
                // method, and headers for another origin lose Cookie and Authorization.
                hop(toGet ? QByteArray("GET") : method, target,
                        sameOrigin(url, target) ? headers : withoutCredentials(headers), timeoutSeconds,
                        redirectsLeft - 1, onSuccess, onFailure);
            });
}

void URLConnection::Send(const QByteArray &method, const QString &url, int timeoutSeconds)
{
    send(
        method, url, timeoutSeconds,
        [this, url](QNetworkReply *r) {
            // A status of 0 means the reply carried no HTTP status attribute.
            const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            emit ContentReceived(url, status, r->readAll());
        },
        [this](const QString &message) { emit Error(message); });
}

void URLConnection::SendForText(const QByteArray &method, const QString &url, int timeoutSeconds,
                                std::function<void(int, const QByteArray &)> onDone,
                                std::function<void(const QString &)> onError)
{
    send(
        method, url, timeoutSeconds,
        [onDone](QNetworkReply *r) {
            onDone(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll());
        },
        [this, onError](const QString &message) {
            // The failure is emitted as Error as well as handed to onError, which is optional.
            emit Error(message);
            if (onError)
                onError(message);
        });
}

void URLConnection::SendToFile(const QByteArray &method, const QString &url, const QString &file,
                               int timeoutSeconds)
{
    send(
        method, url, timeoutSeconds,
        [this, url, file](QNetworkReply *r) {
            const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // QSaveFile writes to a temporary file and replaces the target only on commit, so a
            // failed save leaves no partial file.
            QSaveFile out(file);
            // If any of the open, write or commit steps fails, the error is reported with the save
            // file's errorString and no FileReceived is emitted.
            if (!out.open(QIODevice::WriteOnly) || out.write(r->readAll()) < 0 || !out.commit()) {
                emit Error(tr("Could not write %1: %2").arg(file, out.errorString()));
                return;
            }
            emit FileReceived(url, status, file);
        },
        [this](const QString &message) { emit Error(message); });
}
