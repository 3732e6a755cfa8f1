#include "relay/RelayFetcher.h"

#include "pageclient/HttpHeader.h"
#include "pageclient/HttpRedirect.h"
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
    // Both fields go into the request as they came: a control byte in either
    // would add header lines, or a request of the sender's own, to the fetch.
    if (HttpHeader::hasControlBytes(url) || HttpHeader::hasControlBytes(cookie) || !isAllowed(target, hosts)) {
        m_pending = true;
        QTimer::singleShot(0, this, [this, generation = m_generation, done] {
            if (generation != m_generation)
                return;
            m_pending = false;
            done(Result{});
        });
        return;
    }
    get(target, cookie, true, hosts, MaxRedirects, std::move(done));
}

void RelayFetcher::get(const QUrl &target, const QByteArray &cookie, bool withCookie, const QStringList &hosts,
                       int hopsLeft, Done done)
{
    QNetworkRequest request(target);
    request.setRawHeader("User-Agent", BrowserUserAgent);
    if (withCookie)
        request.setRawHeader("Cookie", cookie);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Redirects are followed here, so that each hop is checked and the
    // cookie goes only where it may.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(Relay::timing().fetchTimeoutMs);

    QNetworkReply *reply = m_manager->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        if (received > MaxBodyBytes || total > MaxBodyBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, target, cookie, withCookie, hosts, hopsLeft, done] {
        if (m_reply == reply)
            m_reply.clear();
        reply->deleteLater();
        const int error = reply->error();
        const QVariant location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        if (error == QNetworkReply::NoError && location.isValid()) {
            const QUrl next = target.resolved(location.toUrl());
            // A hop from https down to plain http is refused like a hop off
            // the site: the cookie and the answer would travel in the clear.
            const bool downgrade = target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
                && next.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
            if (hopsLeft <= 0 || downgrade || !isAllowed(next, hosts)) {
                done(Result{});
                return;
            }
            // The login cookie stays with the origin it was sent to.
            const bool keep = withCookie && HttpRedirect::keepsCredentials(target.toString(), next.toString());
            get(next, cookie, keep, hosts, hopsLeft - 1, done);
            return;
        }
        Result result;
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
