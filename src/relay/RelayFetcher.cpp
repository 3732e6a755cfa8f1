#include "relay/RelayFetcher.h"

#include "relay/RelayTiming.h"
#include "util/UserAgent.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {
constexpr int MaxRedirects = 10;
} // namespace

RelayFetcher::RelayFetcher(QObject *parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)) {}

RelayFetcher::~RelayFetcher()
{
    abort();
}

bool RelayFetcher::isAllowed(const QUrl &url, const QStringList &hosts)
{
    if (!url.isValid() || url.isRelative() || !url.userInfo().isEmpty() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    for (const QString &entry : hosts) {
        QString name = entry;
        int port = -1;
        const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
        if (colon > 0) {
            bool numeric = false;
            const int given = entry.mid(colon + 1).toInt(&numeric);
            if (numeric) {
                name = entry.left(colon);
                port = given;
            }
        }
        if (name.isEmpty() || url.host().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (url.port(defaultPort) == (port >= 0 ? port : defaultPort))
            return true;
    }
    return false;
}

void RelayFetcher::abort()
{
    ++m_generation;
    m_pending = false;
    if (QNetworkReply *reply = m_reply.data()) {
        m_reply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void RelayFetcher::fetch(const QByteArray &url, const QByteArray &cookie, const QStringList &hosts, Done done)
{
    abort();
    const QUrl target(QString::fromUtf8(url), QUrl::StrictMode);
    if (!isAllowed(target, hosts)) {
        m_pending = true;
        QTimer::singleShot(0, this, [this, generation = m_generation, done] {
            if (generation != m_generation)
                return;
            m_pending = false;
            done(Result{});
        });
        return;
    }

    QNetworkRequest request(target);
    request.setRawHeader("User-Agent", BrowserUserAgent);
    request.setRawHeader("Cookie", cookie);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setTransferTimeout(Relay::timing().fetchTimeoutMs);

    QNetworkReply *reply = m_manager->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::redirected, this, [reply, hosts](const QUrl &next) {
        if (isAllowed(next, hosts))
            emit reply->redirectAllowed();
        else
            reply->abort(); // finishes with an error
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        if (received > MaxBodyBytes || total > MaxBodyBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, done] {
        if (m_reply == reply)
            m_reply.clear();
        reply->deleteLater();
        Result result;
        const int error = reply->error();
        // An HTTP error status is an answer; a failure of the connection is not.
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.ok = result.status > 0
            && !(error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
            && error != QNetworkReply::ProtocolUnknownError && error != QNetworkReply::ProtocolFailure;
        if (result.ok)
            result.body = reply->readAll();
        done(result);
    });
}
