#include "RelayScript.h"
#include "ScriptedDesktop.h"
#include "TestServer.h"
#include "TestWindow.h"
#include "Waits.h"

#include "app/Hosts.h"
#include "mainwindow/ModeTimer.h"
#include "mainwindow/TCPSocket.h"
#include "mainwindow/URLConnection.h"
#include "relay/RelayCodec.h"
#include "relay/RelayLobby.h"
#include "relay/RelayServer.h"
#include "relay/RelayTiming.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QByteArray MainPage = "<html><p class=\"novel_title\">題名</p></html>";
const QByteArray EpisodeBody = QByteArray("第一話\r\n本文") + Relay::endMark() + QByteArray("\xff\x00tail", 6);

QByteArray path(const QByteArray &request)
{
    return request.split(' ').value(1);
}

// A page as large as the biggest the site sends.
const QByteArray &bigPage()
{
    static const QByteArray page = QByteArray(4 * 1024 * 1024, 'a');
    return page;
}

} // namespace

// The server role against a client played by the test, fetching from a fake
// site on 127.0.0.1.
class ServerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestServer> site;    // the adult host
    std::unique_ptr<TestServer> pdf;     // the PDF host
    std::unique_ptr<TestServer> foreign; // anything else
    std::unique_ptr<ScriptedDesktop> desktop;
    std::unique_ptr<TestWindow> window;
    std::unique_ptr<RelayScript> client;
    TestCertificate tls;

    // The fetch, handshake and idle time-outs of every test but those about
    // them: longer than any wait here (a failing QTRY's too), so that no pass
    // races them and no drop or failed fetch by them passes for the one a
    // test waits for.
    static constexpr int LongTimeOutMs = 4 * MustComeMs;

    QString siteUrl(const QString &p) const { return QStringLiteral("http://") + site->hostPort() + p; }

    quint16 startListening()
    {
        window->CheckBox12->setVisible(true);
        window->CheckBox12->setChecked(true);
        window->ServerTimer1_Run();
        return quint16(window->TCPSocket1->localPort());
    }

    // A client that has said hello and confirmed the mode.
    bool linkClient()
    {
        client = std::make_unique<RelayScript>();
        if (!client->connectTo(startListening()))
            return false;
        client->send(Relay::hello());
        if (!client->waitForBytes(Relay::helloAnswer().size()) || client->take() != Relay::helloAnswer())
            return false;
        client->send(Relay::modeConfirm());
        return QTest::qWaitFor([this] { return window->p_Ton == 1; }, MustComeMs);
    }

    // The answer to one request, or an empty array when none came.
    QByteArray answerTo(const QByteArray &request, qsizetype expectedSize, int timeoutMs = MustComeMs)
    {
        client->send(request);
        client->waitForBytes(expectedSize, timeoutMs);
        return client->take();
    }

private slots:
    void initTestCase()
    {
        tls = TestCertificate::make();
        QVERIFY2(!tls.isNull(), "openssl could not make a test certificate");
        tls.trustByDefault();
    }

    void init()
    {
        ModeTimer::setSpeedUpForTesting(30);
        // A request without an end mark is whole after the quiet time.
        Relay::timing() = Relay::Timing();
        Relay::timing().quietMs = 100;
        Relay::timing().listenPort = 0;
        Relay::timing().fetchTimeoutMs = LongTimeOutMs;
        Relay::timing().handshakeTimeoutMs = LongTimeOutMs;
        Relay::timing().idleTimeoutMs = LongTimeOutMs;
        foreign = std::make_unique<TestServer>();
        QVERIFY(foreign->listen());
        pdf = std::make_unique<TestServer>();
        QVERIFY(pdf->listen());
        pdf->setHandler([](const QByteArray &) {
            return TestServer::Reply{{TestServer::answer("HTTP/1.1 200 OK", {}, "%PDF" + Relay::endMark())}};
        });
        site = std::make_unique<TestServer>();
        QVERIFY(site->listen());
        const QByteArray away = "http://" + foreign->hostPort().toUtf8() + "/stolen";
        const QByteArray toPdf = "http://" + pdf->hostPort().toUtf8() + "/n1234ab/main.pdf";
        site->setHandler([away, toPdf](const QByteArray &request) {
            const QByteArray p = path(request);
            TestServer::Reply reply;
            if (p == "/n1234ab/")
                reply.pieces = {TestServer::answer("HTTP/1.1 200 OK", {"Content-Type: text/html"}, MainPage)};
            else if (p.startsWith("/txtdownload/dlstart/"))
                reply.pieces = {TestServer::answer("HTTP/1.1 200 OK", {}, EpisodeBody)};
            else if (p == "/away")
                reply.pieces = {TestServer::answer("HTTP/1.1 302 Found", {"Location: " + away}, {})};
            else if (p == "/to-self")
                reply.pieces = {TestServer::answer("HTTP/1.1 302 Found", {"Location: /txtdownload/dlstart/2"}, {})};
            else if (p == "/to-pdf")
                reply.pieces = {TestServer::answer("HTTP/1.1 301 Moved", {"Location: " + toPdf}, {})};
            else if (p == "/big/")
                reply.pieces = {TestServer::answer("HTTP/1.1 200 OK", {}, bigPage())};
            else if (p == "/silent")
                reply.close = false; // never answers
            else
                reply.pieces = {TestServer::answer("HTTP/1.1 404 Not Found", {}, "<html>not here</html>")};
            return reply;
        });
        Hosts hosts;
        hosts.adult = site->hostPort();
        hosts.pdf = pdf->hostPort();
        Hosts::set(hosts);
        desktop = std::make_unique<ScriptedDesktop>();
        window = std::make_unique<TestWindow>();
    }

    void cleanup()
    {
        client.reset();
        window.reset();
        desktop.reset();
        site.reset();
        pdf.reset();
        foreign.reset();
        Hosts::set(Hosts());
        Relay::timing() = Relay::Timing();
        ModeTimer::setSpeedUpForTesting(1);
    }

    void handshakeThenAnEpisodeFetchedWithTheClientsCookie()
    {
        client = std::make_unique<RelayScript>();
        QVERIFY(client->connectTo(startListening()));
        QCOMPARE(window->CheckBox12->text(), QStringLiteral("接続待機モード"));
        QVERIFY(window->CheckBox12->isChecked());

        client->send(Relay::hello());
        QVERIFY(client->waitForBytes(13));
        QCOMPARE(client->take(), Relay::helloAnswer());
        QCOMPARE(window->p_Ton, 0);
        QCOMPARE(window->CheckBox12->text(), QStringLiteral("接続待機モード"));

        client->send(Relay::modeConfirm());
        QTRY_COMPARE_WITH_TIMEOUT(window->p_Ton, 1, MustComeMs);
        QCOMPARE(window->CheckBox12->text(), QStringLiteral("サーバーモード"));

        // The request arrives in three pieces and is fetched once, whole. No
        // pause between the pieces may pass for its end: the quiet time is far
        // longer than any, and the hello right behind the request ends it.
        Relay::timing().quietMs = MustComeMs;
        const QByteArray request =
            Relay::textFetchRequest(siteUrl("/txtdownload/dlstart/ncode/9/?no=1&code=utf-8").toUtf8(), "userl=abc");
        client->sendInPieces({request.left(5), request.mid(5, 30), request.mid(35)}, 10);
        client->send(Relay::hello());
        const QByteArray expected = Relay::textAnswer(EpisodeBody) + Relay::helloAnswer();
        QVERIFY(client->waitForBytes(expected.size()));
        QCOMPARE(client->take(), expected);
        Relay::timing().quietMs = 100;
        QCOMPARE(site->requests.size(), 1);
        const QByteArray sent = site->requests.at(0);
        QVERIFY(sent.startsWith("GET /txtdownload/dlstart/ncode/9/?no=1&code=utf-8 HTTP/1.1\r\n"));
        QVERIFY(sent.contains("\r\nCookie: userl=abc\r\n"));
        QVERIFY(sent.contains("\r\nUser-Agent: Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko / ja-JP\r\n"));

        // The PDF edition comes through the same request, from the PDF host.
        const QByteArray edition = Relay::textAnswer("%PDF" + Relay::endMark());
        QCOMPARE(answerTo(Relay::textFetchRequest("http://" + pdf->hostPort().toUtf8() + "/n1234ab/main.pdf", ""),
                          edition.size()),
                 edition);
    }

    // A page below 400 goes back byte for byte; a failed one is not answered,
    // and the server goes on serving. The server user's own page request on
    // the window's page connection is left alone meanwhile.
    void pagesWith200And404()
    {
        QVERIFY(linkClient());
        QSignalSpy own(window->Info1URLConnection, &URLConnection::ContentReceived);
        window->Info1URLConnection->Send("GET", siteUrl("/own/"), MustComeSeconds);

        const QByteArray expected = Relay::pageAnswer(MainPage);
        QCOMPARE(answerTo(Relay::pageFetchRequest("userl=abc; over18=yes", siteUrl("/n1234ab/").toUtf8()),
                          expected.size()),
                 expected);
        const auto fetched = [this](const QByteArray &p) {
            for (const QByteArray &r : site->requests)
                if (path(r) == p)
                    return r;
            return QByteArray();
        };
        QVERIFY(fetched("/n1234ab/").contains("\r\nCookie: userl=abc; over18=yes\r\n"));

        // No answer to the failed page, neither now (a short wait) nor later:
        // answers go in the order of the requests, so only the next one's may come.
        QVERIFY(answerTo(Relay::pageFetchRequest("over18=yes", siteUrl("/missing/").toUtf8()), 1, 500).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!fetched("/missing/").isEmpty(), MustComeMs);
        QCOMPARE(answerTo(Relay::pageFetchRequest("over18=yes", siteUrl("/n1234ab/").toUtf8()), expected.size()),
                 expected);

        QTRY_COMPARE_WITH_TIMEOUT(own.count(), 1, MustComeMs);
        QCOMPARE(own.at(0).at(0).toString(), siteUrl("/own/"));
        QCOMPARE(window->p_Ton, 1);
    }

    void aFailedEpisodeIsAnsweredEmpty_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("error status") << QStringLiteral("/txtdownload/missing");
        QTest::newRow("site never answers") << QStringLiteral("/silent");
    }
    void aFailedEpisodeIsAnsweredEmpty()
    {
        QFETCH(QString, path);
        if (path == QLatin1String("/silent"))
            Relay::timing().fetchTimeoutMs = 300; // the fetch gives up soon, and the empty answer comes
        QVERIFY(linkClient());
        const QByteArray empty = Relay::textAnswer({});
        QCOMPARE(answerTo(Relay::textFetchRequest(siteUrl(path).toUtf8(), "userl=abc"), empty.size()), empty);
    }

    // Nothing off the site's hosts is fetched, redirects included.
    void addressesOffTheSiteAreRefused_data()
    {
        QTest::addColumn<bool>("page");
        QTest::addColumn<QString>("url");
        QTest::newRow("text: another port of the same address") << false << QStringLiteral("http://FOREIGN/x");
        QTest::newRow("text: another host name") << false << QStringLiteral("http://novel18.example.invalid/x");
        QTest::newRow("text: a file") << false << QStringLiteral("file:///etc/passwd");
        QTest::newRow("text: another scheme") << false << QStringLiteral("ftp://SITE/x");
        QTest::newRow("text: user information") << false << QStringLiteral("http://me@SITE/txtdownload/dlstart/1");
        QTest::newRow("text: redirect off the site") << false << QStringLiteral("http://SITE/away");
        QTest::newRow("page: another port") << true << QStringLiteral("http://FOREIGN/n1234ab/");
        QTest::newRow("page: the PDF host") << true << QStringLiteral("http://PDF/n1234ab/");
        QTest::newRow("page: redirect off the site") << true << QStringLiteral("http://SITE/away");
    }
    void addressesOffTheSiteAreRefused()
    {
        QFETCH(bool, page);
        QFETCH(QString, url);
        url.replace(QStringLiteral("FOREIGN"), foreign->hostPort())
            .replace(QStringLiteral("SITE"), site->hostPort())
            .replace(QStringLiteral("PDF"), pdf->hostPort());
        QVERIFY(linkClient());
        if (page) {
            // A refused page is not answered. Answers go in the order of the
            // requests, so the next page's answer is all that comes, and once
            // it has come the server is done with the refused one.
            QVERIFY(answerTo(Relay::pageFetchRequest("over18=yes", url.toUtf8()), 1, 500).isEmpty());
            const QByteArray expected = Relay::pageAnswer(MainPage);
            QCOMPARE(answerTo(Relay::pageFetchRequest("over18=yes", siteUrl("/n1234ab/").toUtf8()), expected.size()),
                     expected);
        } else {
            const QByteArray empty = Relay::textAnswer({});
            QCOMPARE(answerTo(Relay::textFetchRequest(url.toUtf8(), "userl=abc"), empty.size()), empty);
        }
        QCOMPARE(foreign->requests.size(), 0);
        QCOMPARE(pdf->requests.size(), 0);
        QCOMPARE(window->p_Ton, 1); // still serving
    }

    // Requests are served only after the hello and the confirmation; a
    // client that breaks the rules is dropped and the server listens again.
    void clientsThatBreakTheRulesAreDropped_data()
    {
        QTest::addColumn<QList<QByteArray>>("messages");
        const QByteArray request = Relay::textFetchRequest("http://SITE/txtdownload/dlstart/1", "");
        QTest::newRow("request without hello") << QList<QByteArray>{request};
        QTest::newRow("request before confirm") << QList<QByteArray>{Relay::hello(), request};
        QTest::newRow("confirm without hello") << QList<QByteArray>{Relay::modeConfirm()};
        QTest::newRow("unknown message") << QList<QByteArray>{QByteArray("GET / HTTP/1.0\r\n\r\n")};
        QTest::newRow("a server's message") << QList<QByteArray>{Relay::helloAnswer()};
    }
    void clientsThatBreakTheRulesAreDropped()
    {
        QFETCH(QList<QByteArray>, messages);
        client = std::make_unique<RelayScript>();
        QVERIFY(client->connectTo(startListening()));
        // The caption is read as the client is dropped: the listen restart,
        // sped up here, may change it before the test sees the close.
        QString captionAtDrop;
        QObject scope;
        connect(window->relayServer(), &RelayServer::refused, &scope,
                [&] { captionAtDrop = window->CheckBox12->text(); });
        for (const QByteArray &m : messages) {
            client->send(QByteArray(m).replace("SITE", site->hostPort().toUtf8()));
            QTest::qWait(60);
        }
        QVERIFY(client->waitForClose());
        QCOMPARE(site->requests.size(), 0);
        QCOMPARE(window->p_Ton, 0);
        QCOMPARE(captionAtDrop, QStringLiteral("待機モード"));

        // ServerTimer1 brings the listen back and a new client is served.
        QTRY_COMPARE_WITH_TIMEOUT(window->CheckBox12->text(), QStringLiteral("接続待機モード"), MustComeMs);
        RelayScript next;
        QVERIFY(next.connectTo(quint16(window->TCPSocket1->localPort())));
        next.send(Relay::hello());
        QVERIFY(next.waitForBytes(13));
        QCOMPARE(next.received, Relay::helloAnswer());
    }

    // A field that would add a header line, or a request of the sender's own,
    // to the fetch is refused like an address off the site: the site sees
    // nothing, the client gets only the refused answer and is served on.
    void fieldsWithControlBytesAreRefused_data()
    {
        QTest::addColumn<bool>("page");
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("cookie");
        const QByteArray episode = "http://SITE/txtdownload/dlstart/ncode/9/?no=1";
        const QByteArray main = "http://SITE/n1234ab/";
        QTest::newRow("text: a header in the cookie") << false << episode << QByteArray("a=b\r\nX-Injected: yes");
        QTest::newRow("text: a second request in the cookie")
            << false << episode
            << QByteArray("a=b\r\nContent-Length: 0\r\n\r\nGET /other HTTP/1.1\r\nHost: SITE\r\n\r\n");
        QTest::newRow("text: bare LF in the cookie") << false << episode << QByteArray("a=b\nX-Injected: yes");
        QTest::newRow("text: NUL in the cookie") << false << episode << QByteArray("a=b\0X-Injected: yes", 20);
        QTest::newRow("text: DEL in the cookie") << false << episode << QByteArray("a=b\x7f");
        QTest::newRow("text: a header in the address")
            << false << episode + " HTTP/1.1\r\nX-Injected: yes" << QByteArray("a=b");
        QTest::newRow("page: a header in the cookie") << true << main << QByteArray("over18=yes\r\nX-Injected: yes");
        QTest::newRow("page: a second request in the cookie")
            << true << main << QByteArray("over18=yes\r\n\r\nGET /other HTTP/1.1\r\nHost: SITE\r\n\r\n");
        QTest::newRow("page: CR LF in the address") << true << main + "\r\nX-Injected: yes" << QByteArray("over18=yes");
    }
    void fieldsWithControlBytesAreRefused()
    {
        QFETCH(bool, page);
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, cookie);
        const QByteArray host = site->hostPort().toUtf8();
        url.replace("SITE", host);
        cookie.replace("SITE", host);
        QVERIFY(linkClient());
        if (page) {
            QVERIFY(answerTo(Relay::pageFetchRequest(cookie, url), 1, 500).isEmpty());
        } else {
            // Nothing comes beside the empty answer: the next answer is compared whole.
            const QByteArray empty = Relay::textAnswer({});
            QCOMPARE(answerTo(Relay::textFetchRequest(url, cookie), empty.size()), empty);
        }
        QCOMPARE(site->requests.size(), 0);
        QCOMPARE(site->connectionCount, 0);

        // The same client is served on, with a clean cookie.
        const QByteArray expected = Relay::pageAnswer(MainPage);
        QCOMPARE(answerTo(Relay::pageFetchRequest("a=b; over18=yes", siteUrl("/n1234ab/").toUtf8()), expected.size()),
                 expected);
        QCOMPARE(site->requests.size(), 1);
        QVERIFY(!site->requests.at(0).contains("X-Injected"));
        QVERIFY(site->requests.at(0).contains("\r\nCookie: a=b; over18=yes\r\n"));
    }

    // A redirect from https never leads to plain http, neither to the same
    // host and port nor to the PDF host: the request ends as a refused one,
    // and nothing goes out in the clear. A hop that stays on https is taken.
    void aHopFromHttpsToHttpIsRefused_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("page");
        QTest::addColumn<QByteArray>("location");
        const QList<QByteArray> statuses = {"301 Moved Permanently", "302 Found", "303 See Other",
                                            "307 Temporary Redirect", "308 Permanent Redirect"};
        for (const QByteArray &status : statuses) {
            const QByteArray code = status.left(3);
            QTest::newRow(code + ", page, same host and port")
                << status << true << QByteArray("http://SITE/n1234ab/");
            QTest::newRow(code + ", text, same host and port")
                << status << false << QByteArray("http://SITE/txtdownload/dlstart/1");
            QTest::newRow(code + ", text, the PDF host") << status << false << QByteArray("http://PDF/n1234ab/main.pdf");
        }
        QTest::newRow("302, page, staying on https") << QByteArray("302 Found") << true
                                                     << QByteArray("https://SITE/n1234ab/");
        QTest::newRow("302, text, staying on https") << QByteArray("302 Found") << false
                                                     << QByteArray("https://SITE/txtdownload/dlstart/1");
    }
    void aHopFromHttpsToHttpIsRefused()
    {
        QFETCH(QByteArray, status);
        QFETCH(bool, page);
        QFETCH(QByteArray, location);
        // One port that answers both TLS and plain HTTP, as a site may.
        TestServer secure;
        QVERIFY(secure.listenTlsAndPlain(tls));
        const QByteArray host = secure.hostPort().toUtf8();
        location.replace("SITE", host).replace("PDF", pdf->hostPort().toUtf8());
        const QByteArray body = page ? MainPage : EpisodeBody;
        secure.setHandler([&](const QByteArray &request) {
            if (path(request) == "/hop")
                return TestServer::Reply{{TestServer::answer("HTTP/1.1 " + status, {"Location: " + location}, {})}};
            return TestServer::Reply{{TestServer::answer("HTTP/1.1 200 OK", {}, body)}};
        });
        Hosts hosts = Hosts::current();
        hosts.adult = secure.hostPort();
        Hosts::set(hosts);
        QVERIFY(linkClient());

        const QByteArray start = "https://" + host + "/hop";
        const bool followed = location.startsWith("https:");
        int fetches = followed ? 2 : 1;
        if (page) {
            // A refused page is not answered. A page that is answered follows
            // it: answers go in the order of the requests, so what comes up to
            // that one's answer is all the hop brought, and the hop is done.
            client->send(Relay::pageFetchRequest("userl=abc; over18=yes", start));
            const QByteArray expected = (followed ? Relay::pageAnswer(body) : QByteArray()) + Relay::pageAnswer(body);
            QCOMPARE(answerTo(Relay::pageFetchRequest("over18=yes", "https://" + host + "/n1234ab/"), expected.size()),
                     expected);
            ++fetches;
        } else {
            const QByteArray expected = Relay::textAnswer(followed ? body : QByteArray());
            QCOMPARE(answerTo(Relay::textFetchRequest(start, "userl=abc"), expected.size()), expected);
        }
        QCOMPARE(secure.plainRequests.size(), 0);
        QCOMPARE(pdf->requests.size(), 0);
        QCOMPARE(secure.requests.size(), fetches);
        QCOMPARE(window->p_Ton, 1); // still serving
    }

    // The client's cookie goes on a redirect only to the origin it was sent
    // to; the redirect itself is followed either way.
    void theCookieStaysWithItsOriginOnRedirects()
    {
        QVERIFY(linkClient());
        const QByteArray text = Relay::textAnswer(EpisodeBody);
        QCOMPARE(answerTo(Relay::textFetchRequest(siteUrl("/to-self").toUtf8(), "userl=abc"), text.size()), text);
        QCOMPARE(site->requests.size(), 2);
        QCOMPARE(path(site->requests.at(1)), QByteArray("/txtdownload/dlstart/2"));
        QVERIFY(site->requests.at(1).contains("\r\nCookie: userl=abc\r\n"));

        const QByteArray edition = Relay::textAnswer("%PDF" + Relay::endMark());
        QCOMPARE(answerTo(Relay::textFetchRequest(siteUrl("/to-pdf").toUtf8(), "userl=abc"), edition.size()), edition);
        QVERIFY(site->requests.at(2).contains("\r\nCookie: userl=abc\r\n"));
        QCOMPARE(pdf->requests.size(), 1);
        QVERIFY2(!pdf->requests.at(0).contains("userl=abc"), pdf->requests.at(0).constData());
    }

    // A client that asks and asks but does not read: the next request is
    // served only once the previous answer has left the socket, so the
    // server holds one 4 MB answer, not five. Read again, all come in order.
    void aClientThatDoesNotReadHoldsOneAnswer()
    {
        QVERIFY(linkClient());
        client->stopReading();
        const QByteArray request = Relay::pageFetchRequest("over18=yes", siteUrl("/big/").toUtf8());
        const qsizetype answerSize = Relay::pageAnswer(bigPage()).size();
        qint64 peak = 0;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] { peak = std::max(peak, window->TCPSocket1->BytesToWrite()); });
        sampler.start(2);
        for (int i = 0; i < 1 + RelayServer::MaxQueued; ++i) {
            client->send(request);
            QTest::qWait(150); // each arrives as a request of its own
        }
        QTRY_VERIFY2_WITH_TIMEOUT(peak > 0, "the answer never backed up", MustComeMs);
        QTest::qWait(1000); // for a second fetch or answer, which must not come
        sampler.stop();
        QVERIFY2(peak <= answerSize, QByteArray::number(peak).constData());
        QCOMPARE(site->requests.size(), 1);

        client->resumeReading();
        QVERIFY(client->waitForBytes(5 * answerSize));
        QCOMPARE(client->received.size(), 5 * answerSize);
        QCOMPARE(client->received.left(answerSize), Relay::pageAnswer(bigPage()));
        QCOMPARE(site->requests.size(), 5);
        QCOMPARE(window->p_Ton, 1);
    }

    // Hellos wait their turn behind an unsent answer like requests, and too
    // many of them drop the client as too many requests would.
    void hellosQueueBehindAnUnsentAnswer()
    {
        QVERIFY(linkClient());
        client->stopReading();
        client->send(Relay::pageFetchRequest("over18=yes", siteUrl("/big/").toUtf8()));
        QTRY_VERIFY_WITH_TIMEOUT(window->TCPSocket1->BytesToWrite() > 0, MustComeMs);
        const qint64 waiting = window->TCPSocket1->BytesToWrite();
        for (int i = 0; i < RelayServer::MaxQueued && window->p_Ton == 1; ++i) {
            client->send(Relay::hello());
            QTest::qWait(60);
        }
        QVERIFY(window->TCPSocket1->BytesToWrite() <= waiting);
        client->send(Relay::hello());
        QTRY_COMPARE_WITH_TIMEOUT(window->p_Ton, 0, MustComeMs);
    }

    void aClientThatNeverTakesItsAnswerIsDropped()
    {
        Relay::timing().idleTimeoutMs = 400;
        QVERIFY(linkClient());
        client->stopReading();
        client->send(Relay::pageFetchRequest("over18=yes", siteUrl("/big/").toUtf8()));
        QTRY_COMPARE_WITH_TIMEOUT(window->p_Ton, 0, MustComeMs);
        client->resumeReading();
        QVERIFY(client->waitForClose());
        QTRY_COMPARE_WITH_TIMEOUT(window->CheckBox12->text(), QStringLiteral("接続待機モード"), MustComeMs);
        Relay::timing().idleTimeoutMs = LongTimeOutMs; // the next client is served as any
        QVERIFY(linkClient());
    }

    // A connection that never finishes the handshake gives the only client
    // slot back after its time-out.
    void anIdleConnectionGivesTheSlotBack_data()
    {
        QTest::addColumn<int>("hellos"); // -1: one every 100 ms until dropped
        QTest::newRow("sends nothing") << 0;
        QTest::newRow("hello without confirm") << 1;
        QTest::newRow("hello over and over") << -1;
    }
    void anIdleConnectionGivesTheSlotBack()
    {
        QFETCH(int, hellos);
        // Short for this connection only: the server reads the time-out as
        // it takes a connection.
        Relay::timing().handshakeTimeoutMs = 500;
        client = std::make_unique<RelayScript>();
        QVERIFY(client->connectTo(startListening()));
        // The time-out counts from the connection, not from the last message:
        // hellos each well inside it do not put it off, the drop comes while
        // they go on.
        QDeadlineTimer bound(MustComeMs);
        for (int said = 0; (hellos < 0 || said < hellos) && !client->closed && !bound.hasExpired(); ++said) {
            client->send(Relay::hello());
            QTest::qWait(100);
        }
        QVERIFY(hellos < 0 ? client->closed : client->waitForClose());
        QTRY_COMPARE_WITH_TIMEOUT(window->CheckBox12->text(), QStringLiteral("接続待機モード"), MustComeMs);
        // The slot is free: the next client's handshake does not race the time-out.
        Relay::timing().handshakeTimeoutMs = LongTimeOutMs;
        QVERIFY(linkClient());
    }

    // A linked client that asks nothing stays linked (a batch waits minutes
    // between novels), but once idle for the time-out it gives its slot to
    // the next copy that connects, says hello and confirms: not before the
    // confirmation.
    void anIdleLinkedClientGivesItsSlotOnlyToANewcomer()
    {
        Relay::timing().idleTimeoutMs = 300; // counted from the confirmation
        QVERIFY(linkClient());
        QTRY_VERIFY_WITH_TIMEOUT(window->relayServer()->givesWay(), MustComeMs); // idle
        QTest::qWait(400); // for a drop, which must not come
        QVERIFY(!client->closed);
        QCOMPARE(window->p_Ton, 1);

        // Asked again, it is served. A client that has not taken its answer
        // within the idle time-out is dropped, so the answer goes out under a
        // long one. A page that is not answered leaves nothing to take: the
        // idle count that starts after it is short again.
        Relay::timing().idleTimeoutMs = LongTimeOutMs;
        const QByteArray expected = Relay::pageAnswer(MainPage);
        QCOMPARE(answerTo(Relay::pageFetchRequest("over18=yes", siteUrl("/n1234ab/").toUtf8()), expected.size()),
                 expected);
        Relay::timing().idleTimeoutMs = 300;
        client->send(Relay::pageFetchRequest("over18=yes", siteUrl("/missing/").toUtf8()));
        QTRY_VERIFY_WITH_TIMEOUT(window->relayServer()->givesWay(), MustComeMs); // idle again
        Relay::timing().idleTimeoutMs = LongTimeOutMs; // for the newcomer once served
        RelayScript second;
        QVERIFY(second.connectTo(quint16(window->TCPSocket1->localPort())));
        second.send(Relay::hello());
        QVERIFY(second.waitForBytes(Relay::helloAnswer().size()));
        QCOMPARE(second.take(), Relay::helloAnswer());
        QVERIFY(!client->closed);
        QCOMPARE(window->p_Ton, 1);

        second.send(Relay::modeConfirm());
        QVERIFY(client->waitForClose());
        QCOMPARE(window->p_Ton, 1);
        QCOMPARE(window->CheckBox12->text(), QStringLiteral("サーバーモード"));
        second.send(Relay::pageFetchRequest("over18=yes", siteUrl("/n1234ab/").toUtf8()));
        QVERIFY(second.waitForBytes(expected.size()));
        QCOMPARE(second.take(), expected);
    }

    // A newcomer that does not finish the handshake never ends an idle
    // linked client: it waits beside it and is dropped at its own handshake
    // time-out (or at once when it breaks the rules), and the client stays
    // linked and served.
    void anUnconfirmedNewcomerLeavesAnIdleClientLinked_data()
    {
        QTest::addColumn<QList<QByteArray>>("messages");
        QTest::newRow("sends nothing") << QList<QByteArray>{};
        QTest::newRow("hello without confirm") << QList<QByteArray>{Relay::hello()};
        QTest::newRow("hello over and over") << QList<QByteArray>(5, Relay::hello());
        QTest::newRow("request before confirm")
            << QList<QByteArray>{Relay::hello(), Relay::textFetchRequest("http://SITE/txtdownload/dlstart/1", "")};
        QTest::newRow("unknown message") << QList<QByteArray>{QByteArray("GET / HTTP/1.0\r\n\r\n")};
    }
    void anUnconfirmedNewcomerLeavesAnIdleClientLinked()
    {
        QFETCH(QList<QByteArray>, messages);
        Relay::timing().idleTimeoutMs = 200;
        QVERIFY(linkClient());
        // Short for the newcomer only: the client's handshake is over.
        Relay::timing().handshakeTimeoutMs = 700;
        QTRY_VERIFY_WITH_TIMEOUT(window->relayServer()->givesWay(), MustComeMs); // idle
        RelayScript newcomer;
        QVERIFY(newcomer.connectTo(quint16(window->TCPSocket1->localPort())));
        for (const QByteArray &m : messages) {
            newcomer.send(QByteArray(m).replace("SITE", site->hostPort().toUtf8()));
            QTest::qWait(60);
        }
        QVERIFY(newcomer.waitForClose());
        QVERIFY(!client->closed);
        QCOMPARE(window->p_Ton, 1);
        QCOMPARE(window->CheckBox12->text(), QStringLiteral("サーバーモード"));
        QCOMPARE(site->requests.size(), 0);
        // Served on: its answer does not race the idle time-out, which the
        // server reads as the answer goes out.
        Relay::timing().idleTimeoutMs = LongTimeOutMs;
        const QByteArray expected = Relay::pageAnswer(MainPage);
        QCOMPARE(answerTo(Relay::pageFetchRequest("over18=yes", siteUrl("/n1234ab/").toUtf8()), expected.size()),
                 expected);
    }

    // A holder that connects, says nothing and connects again the moment it
    // is dropped keeps no real copy out: the copy waits beside it, and the
    // first to confirm is served. The holder never ends a connection itself:
    // a client that goes away is a lost client, and the copies waiting beside
    // it go with it while the listen restarts.
    void aRealCopyLinksWhileASilentHolderReconnects()
    {
        Relay::timing().handshakeTimeoutMs = 400;
        startListening();
        // The listen restart takes a new free port here: the holder follows.
        const auto port = [this] { return quint16(window->TCPSocket1->localPort()); };
        int holds = 0;
        bool knocking = true;
        bool due = false; // a connection of the holder is to come
        QTcpSocket holder;
        const auto knock = [&] { holder.connectToHost(QHostAddress::LocalHost, port()); };
        connect(&holder, &QTcpSocket::connected, &holder, [&] { ++holds; });
        // Once per connection gone (dropped, or refused while the listen
        // restarts), one next connection: only ever one of them at a time.
        connect(&holder, &QTcpSocket::stateChanged, &holder, [&](QAbstractSocket::SocketState state) {
            if (state != QAbstractSocket::UnconnectedState || due)
                return;
            due = true;
            QTimer::singleShot(1, &holder, [&] {
                due = false;
                if (knocking && holder.state() == QAbstractSocket::UnconnectedState)
                    knock();
            });
        });
        knock();
        QTRY_VERIFY_WITH_TIMEOUT(holds >= 2, MustComeMs); // dropped at its time-out, and back at once

        // The copy's handshake must not race the holder's time-out, whose
        // drop would take the copy waiting beside it along: once the holder
        // is dropped, and no connection of it is to come, its next connection
        // holds the slot for long.
        knocking = false;
        QTRY_VERIFY_WITH_TIMEOUT(holder.state() == QAbstractSocket::UnconnectedState && !due, MustComeMs);
        Relay::timing().handshakeTimeoutMs = LongTimeOutMs;
        knocking = true;
        const int shortHolds = holds;
        knock();
        QTRY_VERIFY_WITH_TIMEOUT(holds > shortHolds, MustComeMs);
        client = std::make_unique<RelayScript>();
        QVERIFY(client->connectTo(port()));
        client->send(Relay::hello());
        QVERIFY(client->waitForBytes(Relay::helloAnswer().size()));
        QCOMPARE(client->take(), Relay::helloAnswer());
        client->send(Relay::modeConfirm());
        QTRY_COMPARE_WITH_TIMEOUT(window->p_Ton, 1, MustComeMs);
        QVERIFY(!client->closed);
        const int before = holds;
        const QByteArray expected = Relay::pageAnswer(MainPage);
        QCOMPARE(answerTo(Relay::pageFetchRequest("over18=yes", siteUrl("/n1234ab/").toUtf8()), expected.size()),
                 expected);
        QTRY_VERIFY_WITH_TIMEOUT(holds > before, MustComeMs); // still knocking, and turned away
        QVERIFY(!client->closed);
        QCOMPARE(window->p_Ton, 1);
    }

    // Beside an unconfirmed client a few newcomers may wait, no more: the
    // one past the bound is turned away at once. The first to confirm is
    // served; the client it replaces and the others waiting are dropped.
    void waitingNewcomersAreBounded()
    {
        const quint16 port = startListening(); // the handshake time-out stays long: no one is dropped by it
        RelayScript holder;
        QVERIFY(holder.connectTo(port));
        QTRY_VERIFY_WITH_TIMEOUT(window->TCPSocket1->IsConnected(), MustComeMs);
        std::vector<std::unique_ptr<RelayScript>> waiting;
        for (int i = 0; i < RelayLobby::MaxWaiting; ++i) {
            waiting.push_back(std::make_unique<RelayScript>());
            QVERIFY(waiting.back()->connectTo(port));
        }
        RelayScript extra;
        QVERIFY(extra.connectTo(port));
        QVERIFY(extra.waitForClose());
        for (const auto &w : waiting)
            QVERIFY(!w->closed);

        RelayScript &last = *waiting.back();
        last.send(Relay::hello());
        QVERIFY(last.waitForBytes(Relay::helloAnswer().size()));
        QCOMPARE(last.take(), Relay::helloAnswer());
        QCOMPARE(window->p_Ton, 0);
        last.send(Relay::modeConfirm());
        QTRY_COMPARE_WITH_TIMEOUT(window->p_Ton, 1, MustComeMs);
        QVERIFY(holder.waitForClose());
        for (int i = 0; i + 1 < RelayLobby::MaxWaiting; ++i)
            QVERIFY(waiting.at(i)->waitForClose());
        QVERIFY(!last.closed);
        const QByteArray expected = Relay::pageAnswer(MainPage);
        last.send(Relay::pageFetchRequest("over18=yes", siteUrl("/n1234ab/").toUtf8()));
        QVERIFY(last.waitForBytes(expected.size()));
        QCOMPARE(last.take(), expected);
    }

    // A fetch that takes longer than the idle time-out is not idleness: the
    // slot is not given up while it lasts. The site holds its answer until
    // the test lets it go.
    void aLongFetchKeepsTheClient()
    {
        RelayScript slowSite;
        Hosts hosts = Hosts::current();
        hosts.adult = QStringLiteral("127.0.0.1:") + QString::number(slowSite.listen());
        Hosts::set(hosts);
        Relay::timing().idleTimeoutMs = 300;
        QVERIFY(linkClient());
        client->send(Relay::pageFetchRequest("over18=yes", "http://" + hosts.adult.toUtf8() + "/n1234ab/"));
        QVERIFY(QTest::qWaitFor([&] { return slowSite.received.contains("\r\n\r\n"); }, MustComeMs)); // fetching
        QTest::qWait(1000); // for idleness, which must not come while the fetch lasts
        QVERIFY(!window->relayServer()->givesWay());
        QVERIFY(!client->closed);

        Relay::timing().idleTimeoutMs = LongTimeOutMs; // which the answer does not race
        slowSite.send(TestServer::answer("HTTP/1.1 200 OK", {}, MainPage));
        const QByteArray expected = Relay::pageAnswer(MainPage);
        QVERIFY(client->waitForBytes(expected.size()));
        QCOMPARE(client->take(), expected);
        QCOMPARE(window->p_Ton, 1);
    }

    // The answer writers carry the fetched bytes unchanged.
    void theAnswerWritersAreByteSafe()
    {
        QVERIFY(linkClient());
        const QByteArray edition = QByteArray("%PDF-1.4\n\xff\xfe\x00\x80 binary", 20);
        window->MP_TonDLText(edition);
        const QByteArray text = Relay::textAnswer(edition);
        QVERIFY(client->waitForBytes(text.size()));
        QCOMPARE(client->take(), text);

        const QByteArray shiftJis = "<html>\x91\xe8\x96\xbc</html>"; // Shift_JIS, not UTF-8
        window->MP_TonMain(shiftJis);
        const QByteArray page = Relay::pageAnswer(shiftJis);
        QVERIFY(client->waitForBytes(page.size()));
        QCOMPARE(client->take(), page);
    }

    void aSecondClientIsNotServed()
    {
        QVERIFY(linkClient());
        RelayScript second;
        second.connectTo(quint16(window->TCPSocket1->localPort()));
        second.send(Relay::hello());
        QVERIFY(second.waitForClose());
        QVERIFY(second.received.isEmpty());

        client->send(Relay::hello());
        QVERIFY(client->waitForBytes(13));
        QCOMPARE(client->take(), Relay::helloAnswer());
        QCOMPARE(window->p_Ton, 1);
    }

    void aClientThatLeavesIsReplacedAfterTheListenRestart()
    {
        QVERIFY(linkClient());
        // The state is read as the loss is handled: the listen restart, sped
        // up here, may change it before the test looks.
        QString captionAtLoss;
        int tonAtLoss = -1;
        QObject scope;
        connect(window->TCPSocket1, &TCPSocket::Error, &scope, [&] {
            captionAtLoss = window->CheckBox12->text();
            tonAtLoss = window->p_Ton;
        });
        client->close();
        QTRY_COMPARE_WITH_TIMEOUT(captionAtLoss, QStringLiteral("待機モード"), MustComeMs);
        QCOMPARE(tonAtLoss, 0);
        QTRY_COMPARE_WITH_TIMEOUT(window->CheckBox12->text(), QStringLiteral("接続待機モード"), MustComeMs);
        QVERIFY(linkClient());
    }

    void untickingStopsEverythingAndCancelsTheListenToCome()
    {
        window->CheckBox12->setVisible(true);
        window->CheckBox12->setChecked(true);
        window->ServerTimer1->reset(); // as the server command does
        window->CheckBox12->setChecked(false);
        QCOMPARE(window->CheckBox12->text(), QStringLiteral("停止"));
        QVERIFY(!window->ServerTimer1->isRunning());
        QTest::qWait(250);
        QVERIFY(!window->TCPSocket1->IsListening());
        QVERIFY(!window->CheckBox12->isChecked());

        // While serving, unticking drops the client at once.
        QVERIFY(linkClient());
        window->CheckBox12->setChecked(false);
        QVERIFY(client->waitForClose());
        QCOMPARE(window->p_Ton, 0);
        QCOMPARE(window->CheckBox12->text(), QStringLiteral("停止"));
    }

    void aPortInUseIsReportedOnceAndNotRetried()
    {
        QTcpServer blocker;
        QVERIFY(blocker.listen(QHostAddress::Any, 0));
        Relay::timing().listenPort = blocker.serverPort();
        window->ServerTimer1_Run();
        QVERIFY(!window->TCPSocket1->IsListening());
        QTest::qWait(400); // several periods of the sped-up timer
        QCOMPARE(desktop->shown.size(), 1);
        QVERIFY(desktop->shown.at(0).contains(QString::number(blocker.serverPort())));
        QVERIFY(!window->ServerTimer1->isRunning());
        QCOMPARE(window->CheckBox12->text(), QStringLiteral("待機モード"));
    }
};

QTEST_MAIN(ServerTest)
#include "tst_server.moc"
