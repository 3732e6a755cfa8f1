#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

// The relay server's own HTTP connection: one GET at a time for the other
// copy, never shared with this copy's own downloads. Only http and https
// addresses on the given hosts are fetched, redirects included, and no
// redirect leads from https to http; an address or cookie holding a control
// byte is refused; the cookie goes on a redirect only to the same origin; the
// body is capped, cookies are neither kept nor added, certificates are
// verified and the fetch gives up after the relay's fetch time-out of silence.
class RelayFetcher : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        bool ok = false;   // an HTTP answer arrived whole
        int status = 0;
        QByteArray body;
    };
    using Done = std::function<void(const Result &)>;

    explicit RelayFetcher(QObject *parent = nullptr);
    ~RelayFetcher() override;

    // Starts the fetch; `done` runs later, from the event loop, also when the
    // address is refused. A fetch under way is dropped without its `done`.
    void fetch(const QByteArray &url, const QByteArray &cookie, const QStringList &hosts, Done done);
    void abort();
    bool isBusy() const { return !m_reply.isNull() || m_pending; }

    // An http or https address on one of the hosts ("name" allows the
    // scheme's default port only, "name:port" that port only), without user
    // information.
    static bool isAllowed(const QUrl &url, const QStringList &hosts);

    static constexpr qint64 MaxBodyBytes = 64 * 1024 * 1024;

private:
    // One hop; `withCookie` false once a redirect has left the first origin.
    void get(const QUrl &target, const QByteArray &cookie, bool withCookie, const QStringList &hosts, int hopsLeft,
             Done done);

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    bool m_pending = false; // a refusal waiting to be reported
    quint64 m_generation = 0;
};
