#pragma once

#include "TestServer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

class QTcpSocket;

// A fake of the novel sites for tests: one server on 127.0.0.1 that answers
// for every host of the host table. Each host gets a port of its own (so the
// host is known from the port as well as from the Host header), and every
// port speaks both plain HTTP and TLS: a connection whose first byte starts a
// TLS handshake (0x16) is encrypted with a certificate that start() makes and
// trusts, any other is plain.
//
// Built-in answers over the novel model:
//  - general / adult novel host: "/<ncode>/" the novel's main page (old
//    layout), "/txtdownload/top/ncode/<id>/" the text-download form,
//    "/txtdownload/dlstart/ncode/<id>/?no=&hankaku=&code=&kaigyo=" the episode
//    text in the chosen width, character code and line end;
//  - API host: "/novelapi/api/" (general novels) and "/novel18api/api/"
//    (adult novels): "ncode=" lookups and "word=" searches, JSON written as the
//    real API writes it; with "gzip=" the body is a gzip file (no
//    Content-Encoding header);
//  - PDF host: "/<ncode>/main.pdf";
//  - second site: "/works/<id>" work pages, "/works/<id>/episodes/<eid>"
//    episode pages, and "/search" the search page over the second-site works:
//    "q=" words all found in title, synopsis, author or tags, "ex_q=" words
//    none found there, "genre_name=" the genre's key, "serial_status="
//    running or completed, "total_review_point_range=" and
//    "total_character_count_range=" as "lo-hi" with either end open;
//    "order=popular" lists the most points first;
//  - login host: "POST /login/login/" answers the login cookie;
//  - maker host: "/yomikago/update.html".
// Tests add answers with setRoute and faults with setFault.
class FakeSite : public QObject
{
    Q_OBJECT

public:
    enum class Role { General, Adult, Api, Pdf, Login, Second, Maker };

    struct Episode
    {
        QString subtitle;
        QString text;      // the episode's text, LF line ends
        QString chapter;   // chapter heading above it ("" none)
        QString id;        // second site: the episode id (default: its number)
    };

    struct Novel
    {
        QString ncode;         // lower case, e.g. "n1234ab"
        int textId = 0;        // numeric id of the text-download page
        QString title;
        QString writer;
        QString writerId = QStringLiteral("100");
        QString story;         // LF line breaks
        bool adult = false;    // on the adult host and the adult API
        int genre = 201;       // "genre" (general) or "nocgenre" (adult)
        QString keyword;       // blank-separated
        int end = 1;           // 0 finished, 1 running
        qint64 length = 0;     // characters; 0: summed from the episodes
        qint64 globalPoint = 0;
        QString updatedAt = QStringLiteral("2025-01-01 12:00:00");
        QList<Episode> episodes;
        QString workId;        // non-empty: a work of the second site
        QString secondGenre = QStringLiteral("fantasy"); // second site: the genre's key ("sf", ...)

        // length, or the characters of the episodes when it is 0.
        qint64 totalLength() const;
    };

    struct Request
    {
        Role role = Role::General;
        bool tls = false;
        QByteArray method;
        QString host;          // the Host header
        QString target;        // path and query as sent
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QString path() const;                   // target without the query
        QString query(const QString &key) const; // decoded query value, "" when absent
        bool hasHeader(const QByteArray &name) const;
        QByteArray header(const QByteArray &name) const; // "" when absent
    };

    struct Response
    {
        int status = 200;      // 0: not handled here (a route falls through)
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        static Response html(const QString &text, int status = 200);
        static Response bytes(const QByteArray &body, const QByteArray &contentType, int status = 200);
    };
    using Handler = std::function<Response(const Request &)>;

    struct Fault
    {
        enum Kind { Status, Stall, CloseMidBody } kind = Status;
        int status = 500;
        int times = -1;        // how many requests it hits; -1 every one
    };

    explicit FakeSite(QObject *parent = nullptr);
    ~FakeSite() override;

    // Makes and trusts the certificate and listens on every host's port.
    bool start();
    // Points the host table at this server.
    void useAsHosts() const;
    // The certificate of the TLS side, for another process that has to trust it.
    const TestCertificate &certificate() const { return m_certificate; }

    // "127.0.0.1:<port>" of the host.
    QString host(Role role) const;
    // "https://" + host(role) + path (or "http://" when secure is false).
    QString url(Role role, const QString &path, bool secure = true) const;

    // The novel model. Novels are matched by ncode in any letter case.
    QList<Novel> novels;
    Novel &addNovel(const Novel &novel);
    const Novel *novel(const QString &ncode) const;
    // A small novel with the given number of episodes, ready to add.
    static Novel sampleNovel(const QString &ncode, int textId, int episodes);

    // The login cookie handed out by the login route, and the credentials it takes.
    QString loginId = QStringLiteral("user");
    QString loginPassword = QStringLiteral("pass");
    QString loginCookie = QStringLiteral("userl=1234567890abcdef");
    // The maker's update reply.
    QByteArray updateReply = "1 220 5\r\n";

    // Answers for paths starting with the prefix (on every host); the longest
    // prefix wins and comes before the built-in answers. A handler returning
    // status 0 falls through to the next route or the built-ins. Setting a
    // prefix again replaces its route; an empty handler removes it.
    void setRoute(const QString &pathPrefix, Handler handler);
    void setFault(const QString &pathPrefix, const Fault &fault);
    void clearFaults();

    // Every request received, in order.
    QList<Request> log;
    QList<Request> requestsTo(Role role) const;

    // The built-in pages, for tests that want to change one a little.
    QString mainPage(const Novel &novel) const;
    QString downloadFormPage(const Novel &novel) const;
    QString secondSiteWorkPage(const Novel &work) const;
    QString secondSiteEpisodePage(const Novel &work, int index) const;
    // The second site's search page listing these works, found for the word.
    QString secondSiteSearchPage(const QList<const Novel *> &works, const QString &word) const;
    // The name the second site shows for a genre key ("sf": "SF"); "" when unknown.
    static QString secondSiteGenreName(const QString &key);
    // The API's JSON for these records: [{"allcount":N},{...},...].
    QByteArray apiJson(const QList<const Novel *> &records) const;
    static QByteArray gzip(const QByteArray &data);
    // A string in the API's escaping (\uXXXX for every non-ASCII unit, "\/").
    static QByteArray phpJsonString(const QString &text);
    // The episode text as the download form sends it (width, code, line end
    // chosen by the form's values).
    static QByteArray episodeAnswer(const QString &text, const QString &hankaku, const QString &code,
                                    const QString &kaigyo);

    // The text-download form's select options (value, text).
    QList<QPair<QString, QString>> hankakuOptions;
    QList<QPair<QString, QString>> codeOptions;
    QList<QPair<QString, QString>> kaigyoOptions;

signals:
    void requestReceived(const FakeSite::Request &request);

private:
    class Listener;
    void adopt(QTcpSocket *socket, Role role, bool tls);
    void onReadable(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);
    Response builtIn(const Request &request) const;
    Response novelHost(const Request &request) const;
    Response api(const Request &request) const;
    Response secondSite(const Request &request) const;
    Response secondSiteSearch(const Request &request) const;

    TestCertificate m_certificate;
    QList<Listener *> m_listeners;
    QHash<int, quint16> m_ports;
    QList<QPair<QString, Handler>> m_routes;
    QList<QPair<QString, Fault>> m_faults;
};
