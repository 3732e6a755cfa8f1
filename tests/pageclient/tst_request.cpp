// The page client's start (address parsing), request composition, header
// readers and link scanners, without a connection.

#include "app/prefa.h"
#include "pageclient/InfoDownloadSocket.h"

#include <QtTest>

namespace {

// A client whose connect step only records that it was reached.
class ProbeClient : public InfoDownloadSocket
{
public:
    using InfoDownloadSocket::FileName;
    using InfoDownloadSocket::GETurl;
    using InfoDownloadSocket::Host;
    using InfoDownloadSocket::MP_ResolveLink;
    using InfoDownloadSocket::ORiginalURL;
    using InfoDownloadSocket::TrueHost;
    using InfoDownloadSocket::TruePort;

    int connects = 0;
    int lastError = -1;

    ProbeClient()
    {
        connect(this, &InfoDownloadSocket::DownloadError, this,
                [this](int code, const QString &, const QString &, const QByteArray &, const QString &) {
                    lastError = code;
                });
    }

    // The request the client would write.
    QByteArray request(bool unauthorizedBefore = false)
    {
        QByteArray written;
        const auto connection = connect(this, &InfoDownloadSocket::Get, this,
                                        [&written](const QByteArray &text) { written = text; });
        MP_GET(unauthorizedBefore);
        disconnect(connection);
        return written;
    }

protected:
    void MP_DownloadStart2(const QString &) override { ++connects; }
};

} // namespace

class RequestTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!Pref)
            Pref = new prefa;
    }

    void startParsesTheAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("secure");
        QTest::addColumn<QString>("host");
        QTest::addColumn<qint64>("port");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");

        QTest::newRow("plain, any letter case") << "HTTP://host/x" << -1 << false << "host" << qint64(0) << "/x" << "x" << "" << "";
        QTest::newRow("secure, any letter case") << "Https://host/x" << -1 << true << "host" << qint64(0) << "/x" << "x" << "" << "";
        QTest::newRow("leading space") << " http://host/x" << 2 << false << "" << qint64(0) << "" << "" << "" << "";
        QTest::newRow("ftp") << "ftp://host/x" << 2 << false << "" << qint64(0) << "" << "" << "" << "";
        QTest::newRow("no path") << "http://host" << 2 << false << "" << qint64(0) << "" << "" << "" << "";
        QTest::newRow("query without path") << "http://host?q=1" << 2 << false << "" << qint64(0) << "" << "" << "" << "";
        QTest::newRow("root") << "http://host/" << -1 << false << "host" << qint64(0) << "/" << "index.html" << "" << "";
        QTest::newRow("port without path asks for the root")
            << "http://host:8080" << -1 << false << "host" << qint64(8080) << "/" << "index.html" << "" << "";
        QTest::newRow("credentials and port") << "https://me:se:cret@host:8443/a/b.html" << -1 << true << "host"
                                              << qint64(8443) << "/a/b.html" << "b.html" << "me" << "se";
        QTest::newRow("user without password") << "http://me@host/x" << -1 << false << "host" << qint64(0) << "/x" << "x"
                                               << "me" << "";
        QTest::newRow("@ in the path only") << "http://host/a@b" << -1 << false << "host" << qint64(0) << "/a@b" << "a@b"
                                            << "" << "";
        QTest::newRow("address in the query") << "http://host/go?to=http://a/?b=http://c/" << -1 << false << "host"
                                              << qint64(0) << "/go?to=http://a/?b=http://c/" << "index.html" << ""
                                              << "";
        QTest::newRow("port with letters") << "http://host:80x/y" << -1 << false << "host" << qint64(80) << "/y" << "y"
                                           << "" << "";
        QTest::newRow("port above 65535") << "http://host:70000/y" << 2 << false << "" << qint64(0) << "" << "" << ""
                                          << "";
        QTest::newRow("page with a query") << "http://host/a/page.html?x=1" << -1 << false << "host" << qint64(0)
                                           << "/a/page.html?x=1" << "page.html?x=1" << "" << "";
    }

    void startParsesTheAddress()
    {
        QFETCH(QString, url);
        QFETCH(int, error);
        ProbeClient client;
        client.MP_Initialize();
        client.MP_DownloadStart(url);
        QCOMPARE(client.lastError, error);
        QCOMPARE(client.ORiginalURL, url);
        if (error >= 0) {
            QCOMPARE(client.connects, 0);
            return;
        }
        QCOMPARE(client.connects, 1);
        QTEST(client.SSLcheck, "secure");
        QTEST(client.Host, "host");
        QTEST(client.TrueHost, "host");
        QTEST(client.TruePort, "port");
        QTEST(client.GETurl, "target");
        QTEST(client.FileName, "fileName");
        QTEST(client.AuthorizationID, "user");
        QTEST(client.AuthorizationPass, "password");
    }

    void proxyArguments()
    {
        ProbeClient client;
        client.MP_Initialize();
        client.MP_DownloadStart(QStringLiteral("http://host/x"), QString(), QStringLiteral("proxy"), 8080);
        QCOMPARE(client.Host, QStringLiteral("proxy"));
        QCOMPARE(client.TrueHost, QStringLiteral("host"));
        QCOMPARE(client.GETurl, QStringLiteral("http://host/x"));

        client.MP_Initialize();
        client.MP_DownloadStart(QStringLiteral("http://host/x"), QString(), QStringLiteral("proxy"), 0);
        QCOMPARE(client.lastError, 10);
        client.MP_Initialize();
        client.MP_DownloadStart(QStringLiteral("http://host/x"), QString(), QString(), 8080);
        QCOMPARE(client.lastError, 10);
    }

    void requestComposition_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("unauthorizedBefore");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("reset only: HTTP/1.0, no agent")
            << "http://host:8080/x" << "" << false
            << QByteArray("GET /x HTTP/1.0\r\nHost: host\r\nAccept-Language: ja,en-us\r\n\r\n");
        QTest::newRow("HTTP/1.1 with agent and zero range")
            << "https://host/x" << "http11 agent zero" << false
            << QByteArray("GET /x HTTP/1.1\r\nRange: bytes=0-\r\nConnection: Close\r\nHost: host\r\n"
                          "User-Agent: UA\r\nAccept-Language: ja,en-us\r\n\r\n");
        QTest::newRow("cookies cut at their first semicolon")
            << "http://host/x" << "cookies" << false
            << QByteArray("GET /x HTTP/1.0\r\nHost: host\r\nAccept-Language: ja,en-us\r\nCookie: a=1; b=2; \r\n\r\n");
        QTest::newRow("credentials from the address")
            << "http://user:pass@host/x" << "" << false
            << QByteArray("GET /x HTTP/1.0\r\nHost: host\r\nAccept-Language: ja,en-us\r\n"
                          "Authorization: Basic dXNlcjpwYXNz\r\n\r\n");
        QTest::newRow("owner's credentials before a 401")
            << "http://host/x" << "credentials" << false
            << QByteArray("GET /x HTTP/1.0\r\nHost: host\r\nAccept-Language: ja,en-us\r\n\r\n");
        QTest::newRow("owner's credentials after a 401")
            << "http://host/x" << "credentials" << true
            << QByteArray("GET /x HTTP/1.0\r\nHost: host\r\nAccept-Language: ja,en-us\r\n"
                          "Authorization: Basic dXNlcjpwYXNz\r\n\r\n");
        QTest::newRow("form body counted in bytes")
            << "http://host/f" << "form" << false
            << QByteArray("POST /f HTTP/1.0\r\nHost: host\r\nAccept-Language: ja,en-us\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 5\r\n\r\n"
                          "a\xe3\x81\x82z");
        QTest::newRow("resume keeps GET, HTTP/1.1 and the form")
            << "http://host/r" << "resume form" << false
            << QByteArray("GET /r HTTP/1.1\r\nRange: bytes=1024-\r\nHost: host\r\nAccept-Language: ja,en-us\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 5\r\n\r\n"
                          "a\xe3\x81\x82z");
        QTest::newRow("custom headers, agent slot on")
            << "http://host/c" << "custom agent" << false
            << QByteArray("GET /c HTTP/1.0\r\nHost: host\r\nUser-Agent: UA\r\nX-Three: 3\r\nX-Two: 2\r\n"
                          "X-Seven: 7\r\n\r\n");
        QTest::newRow("through a proxy")
            << "http://host/p" << "proxy" << false
            << QByteArray("GET http://host/p HTTP/1.0\r\nHost: proxy\r\nAccept-Language: ja,en-us\r\n\r\n");
    }

    void requestComposition()
    {
        QFETCH(QString, url);
        QFETCH(QString, setup);
        QFETCH(bool, unauthorizedBefore);
        ProbeClient client;
        client.MP_Initialize();
        const QStringList options = setup.split(u' ', Qt::SkipEmptyParts);
        if (options.contains(QLatin1String("http11")))
            client.HTTP11Check = true;
        if (options.contains(QLatin1String("agent")))
            client.UserAgent = QStringLiteral("UA");
        if (options.contains(QLatin1String("zero")))
            client.HTTP11ZeroResume = true;
        if (options.contains(QLatin1String("cookies")))
            client.SetCookie = {QStringLiteral("a=1; path=/"), QStringLiteral("b=2")};
        if (options.contains(QLatin1String("credentials"))) {
            client.AuthorizationID = QStringLiteral("user");
            client.AuthorizationPass = QStringLiteral("pass");
        }
        if (options.contains(QLatin1String("form")))
            client.FormSendText = QString::fromUtf8("a\xe3\x81\x82z");
        if (options.contains(QLatin1String("resume"))) {
            client.ResumeCheck = true;
            client.ResumeFileSize = 1024;
        }
        if (options.contains(QLatin1String("custom"))) {
            client.CustomHeaderCheck = true;
            client.CustomHeader = {"never 0", "never 1", "X-Two: 2", "X-Three: 3", "X-Four: 4", "", "", "X-Seven: 7"};
            client.CustomHeaderUse = {true, false, true, true, false, false, false, true};
        }
        const bool proxy = options.contains(QLatin1String("proxy"));
        // The referrer is withheld by the custom slots when given.
        client.MP_DownloadStart(url, QString(), proxy ? QStringLiteral("proxy") : QString(), proxy ? 3128 : 0,
                                options.contains(QLatin1String("custom")) ? QStringLiteral("http://ref/") : QString());
        QTEST(client.request(unauthorizedBefore), "expected");
        QVERIFY(client.FormSendText.isEmpty());
    }

    void redirectHopCarriesCookiesAndCredentials_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("cookie");
        QTest::addColumn<bool>("credentials");

        QTest::newRow("relative, same origin") << "https://host/start" << QByteArray("/next")
                                               << "https://host/next" << true << true;
        QTest::newRow("absolute, same origin") << "https://host/start" << QByteArray("https://host/next")
                                               << "https://host/next" << true << true;
        QTest::newRow("TLS to plain on the same host") << "https://host/start" << QByteArray("http://host/next")
                                                       << "http://host/next" << false << false;
        QTest::newRow("plain to TLS on the same host") << "http://host/start" << QByteArray("https://host/next")
                                                       << "https://host/next" << true << false;
        QTest::newRow("another host") << "https://host/start" << QByteArray("https://other/next")
                                      << "https://other/next" << false << false;
    }

    void redirectHopCarriesCookiesAndCredentials()
    {
        QFETCH(QString, start);
        QFETCH(QByteArray, location);
        QFETCH(bool, cookie);
        QFETCH(bool, credentials);
        ProbeClient client;
        client.MP_Initialize();
        client.p_ContentsCheck = true;
        client.AuthorizationID = QStringLiteral("me");
        client.AuthorizationPass = QStringLiteral("pw");
        client.AuthorizationOption = 1;
        client.MP_DownloadStart(start);
        client.Event_DataAvailable("HTTP/1.1 302 Found\r\nSet-Cookie: ses=1; Path=/\r\nLocation: " + location
                                   + "\r\n\r\n");
        QCOMPARE(client.lastError, -1);
        QCOMPARE(client.connects, 2);
        QTEST(client.ORiginalURL, "next");
        const QByteArray request = client.request();
        QCOMPARE(request.contains("\r\nCookie: ses=1; \r\n"), cookie);
        QCOMPARE(request.contains("\r\nAuthorization: Basic bWU6cHc=\r\n"), credentials);
    }

    void headerReadersLowerTheNameOnly()
    {
        const QByteArray packet = "HTTP/1.1 200 OK\r\nSET-COOKIE: A=B\r\nSet-cookie: C=D\r\n"
                                  "Transfer-Encoding:  chunked\r\nCONTENT-LENGTH: 5\r\n\r\nset-Cookie: body";
        const QByteArray cookies = InfoDownloadSocket::MP_RegEX_SetCookie(packet);
        QCOMPARE(cookies.size(), packet.size());
        QCOMPARE(cookies.count("set-cookie:"), 3);
        QVERIFY(cookies.contains("set-cookie: A=B"));
        QCOMPARE(InfoDownloadSocket::MP_RegEX_TransferEncoding(packet), packet); // two blanks: no match
        QVERIFY(InfoDownloadSocket::MP_RegEX_contentlength(packet).contains("content-length: 5"));
        const QByteArray without = "HTTP/1.1 200 OK\r\n\r\n\xe3\x81\x82";
        QCOMPARE(InfoDownloadSocket::MP_RegEX_ContentType(without), without);
    }

    void linkScanners_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("listup");
        QTest::addColumn<QByteArray>("listup2");
        QTest::newRow("address followed by a comma") << QByteArray("see http://a/b, then") << QByteArray("http://a/b")
                                                     << QByteArray("http://a/b");
        QTest::newRow("question mark ends only the second")
            << QByteArray("go http://a/b?c=1 now") << QByteArray("http://a/b?c=1") << QByteArray("http://a/b");
        QTest::newRow("an address itself") << QByteArray("HTTPS://A/b c") << QByteArray() << QByteArray("HTTPS://A/b c");
        QTest::newRow("capitals are not found inside") << QByteArray("x HTTP://a/") << QByteArray() << QByteArray();
        QTest::newRow("non-ASCII byte ends it") << QByteArray("http://a/\xe3\x81\x82") << QByteArray("http://a/")
                                                << QByteArray("http://a/\xe3\x81\x82");
        QTest::newRow("bare scheme at the end") << QByteArray("x http://") << QByteArray("http://")
                                                << QByteArray("http://");
    }

    void linkScanners()
    {
        QFETCH(QByteArray, text);
        QTEST(InfoDownloadSocket::MP_URLListup(text), "listup");
        QTEST(InfoDownloadSocket::MP_URLListup2(text), "listup2");
    }

    void linksResolveAgainstTheRequest_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("resolved");
        const QString base = QStringLiteral("http://host/a/b/page.html");
        QTest::newRow("./") << base << "./x" << "http://host/a/b/x";
        QTest::newRow("../") << base << "../x" << "http://host/a/x";
        QTest::newRow("/") << base << "/x" << "http://host/x";
        QTest::newRow("bare") << base << "x" << "http://host/a/b/x";
        QTest::newRow("absolute") << base << "https://other/y" << "https://other/y";
        QTest::newRow("secure base") << "https://host/a/p.html" << "q.html" << "https://host/a/q.html";
    }

    void linksResolveAgainstTheRequest()
    {
        QFETCH(QString, base);
        QFETCH(QString, token);
        ProbeClient client;
        client.MP_Initialize();
        client.MP_DownloadStart(base);
        QTEST(client.MP_ResolveLink(token), "resolved");
    }

    void metaRefresh_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("no meta tag") << QByteArray("<html><body>http://x/</body>") << QByteArray();
        QTest::newRow("relative url=") << QByteArray("<META http-equiv=\"refresh\" content=\"0; URL=next.html\">")
                                       << QByteArray("http://host/a/next.html");
        QTest::newRow("absolute address wins")
            << QByteArray("<meta http-equiv=\"refresh\" content=\"0; url=next.html\"><a href=\"HTTP://far/z\">")
            << QByteArray("http://far/z");
        QTest::newRow("quoted value gives the directory")
            << QByteArray("<meta http-equiv=\"refresh\" content=\"0; url='n.html'\">") << QByteArray("http://host/a/");
    }

    void metaRefresh()
    {
        QFETCH(QByteArray, page);
        ProbeClient client;
        client.MP_Initialize();
        client.MP_DownloadStart(QStringLiteral("http://host/a/p.html"));
        QTEST(client.MP_URLListupMeta(page), "target");
    }

    void fileNameGuessFollowsTheSetting()
    {
        const QString name = QStringLiteral("list.php?a=1&b=2");
        Pref->GuessFileName = 0;
        QCOMPARE(InfoDownloadSocket::MP_FileNameGuess(name), name);
        Pref->GuessFileName = 1;
        QCOMPARE(InfoDownloadSocket::MP_FileNameGuess(name), QStringLiteral("list.php a 1&b 2"));
        Pref->GuessFileName = 0;
    }

    void resetKeepsOnlyWhatItShould()
    {
        ProbeClient client;
        client.TimeOut = 10000;
        client.UserAgent = QStringLiteral("UA");
        client.MP_DownloadStart(QStringLiteral("http://host/x"));
        client.SetCookie = {QStringLiteral("a=1")};
        client.MP_Initialize();
        client.MP_Initialize();
        QCOMPARE(client.TimeOut, 10000.0);
        QCOMPARE(client.ORiginalURL, QStringLiteral("http://host/x"));
        QCOMPARE(client.p_ConnectTime, 0.0); // the probe never connects
        QVERIFY(client.UserAgent.isEmpty());
        QVERIFY(client.SetCookie.isEmpty());
        QCOMPARE(client.CustomHeader.size(), 8);
        QCOMPARE(client.CustomHeaderUse.size(), 8);
    }
};

QTEST_GUILESS_MAIN(RequestTest)
#include "tst_request.moc"
