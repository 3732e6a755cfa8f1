// The page client against real servers on 127.0.0.1, plain and TLS.

#include "Waits.h"
#include "TestServer.h"

#include "app/prefa.h"
#include "mainwindow/ModeTimer.h"
#include "pageclient/InfoDownloadSocket.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

using Reply = TestServer::Reply;

// One fetch and what it ended with.
struct Fetch
{
    // Each Fetch owns one client and collects what it signals, so a test reads the outcome from
    // texts and errors once waitForEnd returns.
    InfoDownloadSocket client;
    // Every Soce emission is appended in order. Tests compare the whole list, so a second delivery
    // for one fetch would show up as a second entry and fail the comparison.
    QList<QByteArray> texts;
    // Only the code of each DownloadError is kept, in order. An empty list means the fetch
    // signalled no error.
    QList<int> errors;

    // Both connections use the client as their context object, so they live exactly as long as the
    // client does.
    Fetch()
    {
        // A fetch counts as ended only when a text arrives. The failing cases in these tests still
        // expect one text, for example an empty array when the TLS handshake is refused.
        QObject::connect(&client, &InfoDownloadSocket::Soce, &client,
                         [this](const QByteArray &text) { texts << text; });
        // The four other arguments of DownloadError are ignored, since tests compare codes only.
        QObject::connect(&client, &InfoDownloadSocket::DownloadError, &client,
                         [this](int code, const QString &, const QString &, const QByteArray &, const QString &) {
                             errors << code;
                         });
    }

    // The client's time-out is long, but for the tests about it: no answer
    // that must come races it.
    void start(const QString &url, int timeOutMs = MustComeMs)
    {
        // The order here is MP_Initialize, then the settings, then MP_DownloadStart. The tests
        // that configure the client by hand follow the same order.
        client.MP_Initialize();
        // TimeOut is given in milliseconds. The default MustComeMs matches the wait in waitForEnd,
        // so only the time-out tests pass a shorter value.
        client.TimeOut = timeOutMs;
        client.UserAgent = QStringLiteral("UA");
        client.HTTP11Check = true;
        client.p_ContentsCheck = true;
        // The request goes out only here. All fields above must be set before this call.
        client.MP_DownloadStart(url);
    }

    // Returns false when no text arrives within MustComeMs. An error signalled without any text
    // therefore still counts as a failed wait.
    bool waitForEnd()
    {
        if (!QTest::qWaitFor([this] { return !texts.isEmpty(); }, MustComeMs))
            return false;
        // The pause lets a duplicate text or a late error reach the lists before the test compares
        // them.
        QTest::qWait(50); // anything arriving late would show up now
        return true;
    }
};

// Half of a body announced as a hundred bytes.
const QByteArray Fifty(50, 'p');

// The status line and header lines of an answer, its blank line included.
QByteArray header(const QByteArray &answer)
{
    // HttpHeader::end gives the length through the blank line, so the result is exactly what a
    // refused answer should hand over. For "HTTP/1.1 200 OK\r\n\r\nbody" that is the first 19
    // bytes.
    return answer.left(HttpHeader::end(answer));
}

// One server answer for the packet table: its bytes in packets of `size`.
// Answers of one fetch (a redirect, then the page) are joined with +.
QList<Reply> inPackets(const QByteArray &whole, qsizetype size, bool close)
{
    // The single answer is wrapped in a list so that the answers of one fetch can be joined with +
    // in the rows. The rows label a size of 0 as "whole".
    return {TestServer::inPackets(whole, size, close)};
}

QString url(const TestServer &server, const QString &path, bool secure = false)
{
    return (secure ? QStringLiteral("https://") : QStringLiteral("http://")) + server.hostPort() + path;
}

// Builds a 302 answer with an empty body. The Location line always comes first, followed by the
// extra lines in their given order.
QByteArray redirect(const QByteArray &location, const QList<QByteArray> &extra = {})
{
    QList<QByteArray> lines = extra;
    // Prepending keeps the Location line first, however many extra lines there are.
    lines.prepend("Location: " + location);
    return TestServer::answer("HTTP/1.1 302 Found", lines, QByteArray());
}

} // namespace

// The declaration lets Reply and QList<Reply> serve as QTest data columns and be read with QFETCH.
Q_DECLARE_METATYPE(TestServer::Reply)

class ClientTest : public QObject
{
    Q_OBJECT

    TestCertificate m_trusted;
    // Both certificates come from the same maker, but only m_trusted is marked trusted, so the TLS
    // tests differ only in trust.
    TestCertificate m_untrusted;

private slots:
    // Runs once before every test. The global Pref is created only when none exists yet.
    void initTestCase()
    {
        if (!Pref)
            Pref = new prefa;
        m_trusted = TestCertificate::make();
        m_untrusted = TestCertificate::make();
        // If openssl cannot produce either certificate, the whole test case stops here rather than
        // failing later with confusing TLS errors.
        QVERIFY2(!m_trusted.isNull() && !m_untrusted.isNull(), "openssl could not make a test certificate");
        // Only the trusted certificate is made default-trusted, so the untrusted one must fail
        // verification.
        m_trusted.trustByDefault();
    }

    void plainAnswerInPieces()
    {
        TestServer server;
        QVERIFY(server.listen());
        const QByteArray whole = TestServer::answer("HTTP/1.1 200 OK", {"Content-Type: text/plain"}, "0123456789");
        // The 10-byte body answer is cut at bytes 20 and 50. The client must join the three
        // packets and hand them over as one text.
        server.enqueue(Reply{{whole.left(20), whole.mid(20, 30), whole.mid(50)}, false});
        Fetch fetch;
        fetch.start(url(server, QStringLiteral("/page.txt")));
        QVERIFY(fetch.waitForEnd());
        QCOMPARE(fetch.texts, QList<QByteArray>{whole});
        QVERIFY(fetch.errors.isEmpty());
        // The exact request bytes are checked. They show Connection: Close, a Host line without
        // the port, the UserAgent set in start(), Accept-Language, and a trailing blank line.
        QCOMPARE(server.requests.first(), QByteArray("GET /page.txt HTTP/1.1\r\nConnection: Close\r\nHost: 127.0.0.1\r\n"
                                                     "User-Agent: UA\r\nAccept-Language: ja,en-us\r\n\r\n"));
    }

    void tlsWithTrustedCertificate()
    {
        TestServer server;
        QVERIFY(server.listenTls(m_trusted));
        const QByteArray whole = TestServer::answer("HTTP/1.1 200 OK", {}, "secret page");
        // A plain QByteArray is passed straight to enqueue, which the test relies on to send it as
        // a single answer.
        server.enqueue(whole);
        Fetch fetch;
        fetch.start(url(server, QStringLiteral("/s"), true));
        QVERIFY(fetch.waitForEnd());
        QCOMPARE(fetch.texts, QList<QByteArray>{whole});
        QVERIFY(fetch.errors.isEmpty());
    }

    void tlsWithUntrustedCertificateFails()
    {
        TestServer server;
        QVERIFY(server.listenTls(m_untrusted));
        server.enqueue(TestServer::answer("HTTP/1.1 200 OK", {}, "must not arrive"));
        Fetch fetch;
        fetch.start(url(server, QStringLiteral("/s"), true));
        QVERIFY(fetch.waitForEnd());
        // A failed handshake still ends the fetch with exactly one text, which is empty.
        QCOMPARE(fetch.texts, QList<QByteArray>{QByteArray()});
        QCOMPARE(fetch.errors, QList<int>{InfoDownloadSocket::SocketFailure});
        // No request bytes reached the server, so the client sent nothing over a connection it did
        // not verify.
        QVERIFY(server.requests.isEmpty());
    }

    void chunkedAfterRedirectReadsLikeAPlainAnswer()
    {
        TestServer server;
        QVERIFY(server.listen());
        const QByteArray first = redirect("/next", {"Set-Cookie: ses=1; path=/"});
        const QByteArray header = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        server.enqueue(first);
        // The chunk framing is split across packets. "3\r" and "\n" straddle a packet boundary,
        // and the hex size "10" (16 bytes) is cut between "1" and "0", so the decoder must carry
        // partial lines over.
        server.enqueue(Reply{{header + "3\r", "\nabc\r\n1", "0\r\n0123456789abcdef\r\n0\r\n\r\n"}, false});
        Fetch fetch;
        fetch.start(url(server, QStringLiteral("/start")));
        QVERIFY(fetch.waitForEnd());
        // The text holds the redirect answer whole, then the page header, then the decoded body.
        // That body is 3 bytes of "abc" plus 16 bytes, with the chunk sizes removed.
        QCOMPARE(fetch.texts, QList<QByteArray>{first + header + "abc0123456789abcdef"});
        QVERIFY(fetch.errors.isEmpty());
    }

    void redirectCarriesOnlyMatchingCookies()
    {
        TestServer first;
        TestServer other;
        QVERIFY(first.listen());
        QVERIFY(other.listen());
        // Host-only and path-bound cookies; the second hop stays on the host,
        // the third leaves it.
        first.enqueue(redirect("/in/page", {"Set-Cookie: host=1; Path=/", "Set-Cookie: scoped=2; Path=/in",
                                            "Set-Cookie: elsewhere=3; Path=/out"}));
        first.enqueue(redirect("http://localhost:" + QByteArray::number(other.port()) + "/far"));
        other.enqueue(TestServer::answer("HTTP/1.1 200 OK", {}, "done"));
        Fetch fetch;
        fetch.start(url(first, QStringLiteral("/login/")));
        QVERIFY(fetch.waitForEnd());
        QVERIFY(fetch.errors.isEmpty());
        QCOMPARE(first.requests.size(), 2);
        QCOMPARE(other.requests.size(), 1);
        // The first request carries no cookie, because none had been set yet.
        QVERIFY(!first.requests.at(0).contains("Cookie:"));
        // Only the Path=/ and Path=/in cookies match /in/page. The exact line, including its order
        // and trailing "; ", is checked, and the request is printed on failure.
        QVERIFY2(first.requests.at(1).contains("\r\nCookie: host=1; scoped=2; \r\n"), first.requests.at(1).constData());
        // The request to the other host must carry no cookies at all.
        QVERIFY(!other.requests.at(0).contains("Cookie:"));
        QVERIFY(other.requests.at(0).startsWith("GET /far HTTP/1.1\r\n"));
        QVERIFY(fetch.texts.first().endsWith("done"));
    }

    void postTurnsIntoGetOnRedirect()
    {
        TestServer server;
        QVERIFY(server.listen());
        server.enqueue(redirect("/after"));
        server.enqueue(TestServer::answer("HTTP/1.1 200 OK", {}, "ok"));
        Fetch fetch;
        fetch.client.MP_Initialize();
        fetch.client.HTTP11Check = true;
        fetch.client.p_ContentsCheck = true;
        // A non-empty FormSendText makes the first request a POST.
        fetch.client.FormSendText = QStringLiteral("a=1");
        // The fifth argument ends up as the Referer header, as the check on the first request
        // shows.
        fetch.client.MP_DownloadStart(url(server, QStringLiteral("/form")), QString(), QString(), 0,
                                      QStringLiteral("http://ref/"));
        QVERIFY(fetch.waitForEnd());
        QCOMPARE(server.requests.size(), 2);
        QVERIFY(server.requests.at(0).startsWith("POST /form HTTP/1.1\r\n"));
        QVERIFY(server.requests.at(0).contains("Referer: http://ref/\r\n"));
        // After the 302, the client repeats the fetch as a GET with no body and no Referer. There
        // is no User-Agent line either, because UserAgent was never set here.
        QCOMPARE(server.requests.at(1), QByteArray("GET /after HTTP/1.1\r\nConnection: Close\r\nHost: 127.0.0.1\r\n"
                                                   "Accept-Language: ja,en-us\r\n\r\n"));
    }

    void credentialsStayWithTheirHost()
    {
        TestServer first;
        TestServer other;
        QVERIFY(first.listen());
        QVERIFY(other.listen());
        first.enqueue(redirect("/same"));
        first.enqueue(redirect("http://" + other.hostPort().toUtf8() + "/other"));
        other.enqueue(TestServer::answer("HTTP/1.1 200 OK", {}, "x"));
        Fetch fetch;
        fetch.start(QStringLiteral("http://user:pass@") + first.hostPort() + QStringLiteral("/a"));
        QVERIFY(fetch.waitForEnd());
        QCOMPARE(first.requests.size(), 2);
        // The credentials come from the user:pass part of the URL, and both requests to the first
        // server must carry them.
        QVERIFY(first.requests.at(0).contains("Authorization: Basic dXNlcjpwYXNz\r\n"));
        QVERIFY(first.requests.at(1).contains("Authorization: Basic dXNlcjpwYXNz\r\n"));
        QCOMPARE(other.requests.size(), 1);
        // Once the redirect leaves for another port, the credentials are dropped.
        QVERIFY(!other.requests.at(0).contains("Authorization:"));
    }

    void seventhRedirectEndsTheFetch()
    {
        TestServer server;
        QVERIFY(server.listen());
        // The handler answers every request with another redirect, so only the client's own limit
        // can end the fetch.
        server.setHandler([](const QByteArray &) { return Reply{{redirect("/again")}}; });
        Fetch fetch;
        fetch.start(url(server, QStringLiteral("/")));
        QVERIFY(fetch.waitForEnd());
        // Exactly seven requests are made, and no eighth goes out after the limit is reached.
        QCOMPARE(server.requests.size(), 7);
        QCOMPARE(fetch.errors, QList<int>{InfoDownloadSocket::TooManyRedirects});
        QCOMPARE(fetch.texts.size(), 1);
        // The redirect answers are passed on inside the single text, so all seven 302 status lines
        // appear in it.
        QCOMPARE(fetch.texts.first().count("HTTP/1.1 302 Found"), 7);
    }

    void redirectWithoutUsableLocation_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // The word Location appears only inside another header's value and in the body, so no real
        // Location line exists.
        QTest::newRow("name inside other lines only")
            << TestServer::answer("HTTP/1.1 301 Moved", {"X-Note: see Location: /x"}, "Location: /y");
        // A CR inside the value would let the target inject a header line. The client refuses the
        // address instead.
        QTest::newRow("control byte inside the value")
            << TestServer::answer("HTTP/1.1 302 Found", {"Location: /a\rX-Injected: 1"}, QByteArray());
    }

    void redirectWithoutUsableLocation()
    {
        QFETCH(QByteArray, answer);
        TestServer server;
        QVERIFY(server.listen());
        server.enqueue(answer);
        Fetch fetch;
        fetch.start(url(server, QStringLiteral("/")));
        QVERIFY(fetch.waitForEnd());
        QCOMPARE(fetch.errors, QList<int>{InfoDownloadSocket::BadAddress});
        // The bad redirect is not followed, so only the first request reaches the server.
        QCOMPARE(server.requests.size(), 1);
    }

    void locationNameInAnyLetterCase()
    {
        TestServer server;
        QVERIFY(server.listen());
        // Header names match regardless of letter case, so the mixed-case name still yields the
        // target.
        server.enqueue(TestServer::answer("HTTP/1.1 303 See Other", {"lOcAtIoN: /found"}, QByteArray()));
        server.enqueue(TestServer::answer("HTTP/1.1 200 OK", {}, "here"));
        Fetch fetch;
        fetch.start(url(server, QStringLiteral("/")));
        QVERIFY(fetch.waitForEnd());
        QVERIFY(fetch.errors.isEmpty());
        QCOMPARE(server.requests.size(), 2);
        QVERIFY(server.requests.at(1).startsWith("GET /found "));
    }

    void unauthorizedThenOneBasicRetry_data()
    {
        QTest::addColumn<bool>("secondAccepted");
        QTest::newRow("retry accepted") << true;
        QTest::newRow("retry refused") << false;
    }

    void unauthorizedThenOneBasicRetry()
    {
        // In the refused variant, the server repeats the challenge to the retry.
        QFETCH(bool, secondAccepted);
        TestServer server;
        QVERIFY(server.listen());
        const QByteArray challenge =
            TestServer::answer("HTTP/1.1 401 Unauthorized", {"WWW-Authenticate: Basic realm=\"r\""}, QByteArray());
        server.enqueue(challenge);
        server.enqueue(secondAccepted ? TestServer::answer("HTTP/1.1 200 OK", {}, "in") : challenge);
        Fetch fetch;
        fetch.client.MP_Initialize();
        fetch.client.HTTP11Check = true;
        fetch.client.p_ContentsCheck = true;
        // AuthorizationID and AuthorizationPass are set on the client itself rather than in the
        // URL. They are used only after the 401.
        fetch.client.AuthorizationID = QStringLiteral("user");
        fetch.client.AuthorizationPass = QStringLiteral("pass");
        fetch.client.MP_DownloadStart(url(server, QStringLiteral("/private")));
        QVERIFY(fetch.waitForEnd());
        QCOMPARE(server.requests.size(), 2);
        // The first request goes out without credentials. Authorization is added only in answer to
        // the challenge.
        QVERIFY(!server.requests.at(0).contains("Authorization:"));
        // The test checks this exact Basic value for the user and pass set above.
        QVERIFY(server.requests.at(1).contains("\r\nAuthorization: Basic dXNlcjpwYXNz\r\n"));
        QCOMPARE(fetch.texts.size(), 1);
        // The 401 header stays at the start of the text in both variants, ahead of whatever the
        // retry brought.
        QVERIFY(fetch.texts.first().startsWith("HTTP/1.1 401 Unauthorized\r\n"));
        if (secondAccepted) {
            QVERIFY(fetch.errors.isEmpty());
            QVERIFY(fetch.texts.first().endsWith("\r\n\r\nin"));
        } else {
            // A second 401 ends the fetch with AuthorizationFailed, and the request count of two
            // shows there was no further retry.
            QCOMPARE(fetch.errors, QList<int>{InfoDownloadSocket::AuthorizationFailed});
        }
    }

    void timeOutCountsSilenceOnly_data()
    {
        // The rows that must time out run with the timers sped up ten times:
        // the client gives up after one second without a packet, and the
        // stalled answer stalls ten times that. The steady answer must not
        // time out, so nothing is sped up for it: its time-out is 4 s, two
        // hundred times the 20 ms between its bytes, and it takes longer
        // than that in all. Only a machine that leaves the test no time for
        // seconds could end it early.
        const QByteArray head = "HTTP/1.0 200 OK\r\n\r\n";
        // The head is 19 bytes, so the whole answer is 259 bytes.
        const QByteArray whole = head + QByteArray(240, 's');
        QList<QByteArray> steady{head};
        // Each of the 240 body bytes becomes its own packet. At 20 ms each, that takes about 4800
        // ms, which is more than the 4000 ms time-out.
        for (qsizetype at = head.size(); at < whole.size(); ++at)
            steady << whole.mid(at, 1);
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<int>("speedUp");
        QTest::addColumn<int>("timeOutMs");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<int>>("errors");
        // The server sends nothing and keeps the connection open, so only the time-out can end
        // this fetch. The resulting text is empty.
        QTest::newRow("silent server") << Reply{{}, false} << 10 << 10000 << QByteArray()
                                       << QList<int>{InfoDownloadSocket::TimedOut};
        QTest::newRow("slow but steady, longer than the time-out in all")
            << Reply{steady, true, 20} << 1 << 4000 << whole << QList<int>{};
        // The packet at 24 holds the 19-byte head plus five body bytes. The rest is delayed 10000
        // ms, far longer than the sped-up one-second time-out, so the text stops at those 24
        // bytes.
        QTest::newRow("stalls after the header")
            << Reply{{whole.left(24), whole.mid(24)}, true, 10000} << 10 << 10000 << whole.left(24)
            << QList<int>{InfoDownloadSocket::TimedOut};
    }

    void timeOutCountsSilenceOnly()
    {
        QFETCH(Reply, reply);
        QFETCH(int, speedUp);
        QFETCH(int, timeOutMs);
        TestServer server;
        QVERIFY(server.listen());
        server.enqueue(reply);
        // The speed-up is set before the client exists, so its timers start already scaled.
        ModeTimer::setSpeedUpForTesting(speedUp);
        Fetch fetch;
        QElapsedTimer clock;
        clock.start();
        fetch.start(url(server, QStringLiteral("/slow")), timeOutMs);
        const bool ended = fetch.waitForEnd();
        // The measured time includes the 50 ms pause in waitForEnd.
        const qint64 took = clock.elapsed();
        // The speed-up is reset before any check, because a failed QVERIFY returns at once and
        // would otherwise leave later tests sped up.
        ModeTimer::setSpeedUpForTesting(1);
        QVERIFY(ended);
        QFETCH(QByteArray, text);
        QCOMPARE(fetch.texts, QList<QByteArray>{text});
        // QTEST compares the collected error codes against the row's "errors" column.
        QTEST(fetch.errors, "errors");
        // The steady answer outlasted its time-out: the time-out counted the
        // silences between packets, not the whole.
        if (fetch.errors.isEmpty())
            QVERIFY2(took > timeOutMs, qPrintable(QString::number(took)));
    }

    void closeWithoutLengthDeliversOnce()
    {
        TestServer server;
        QVERIFY(server.listen());
        // The answer is HTTP/1.0 with no length, so it ends at the close. The second packet starts
        // with "HTTP", which must not be taken as a new answer.
        server.enqueue(Reply{{"HTTP/1.0 200 OK\r\n\r\nfirst ", "HTTP and more"}, true});
        Fetch fetch;
        fetch.start(url(server, QStringLiteral("/")));
        QVERIFY(fetch.waitForEnd());
        // Both packets arrive as one text, and only one text is delivered.
        QCOMPARE(fetch.texts, QList<QByteArray>{"HTTP/1.0 200 OK\r\n\r\nfirst HTTP and more"});
        QVERIFY(fetch.errors.isEmpty());
    }
    // Raw answers whole and in 1-byte and 7-byte packets: the same text or the
    // same failure. Answers that stay open must end by what their header says.
    void headerRulesInAnyPackets_data()
    {
        QTest::addColumn<QList<Reply>>("replies");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<int>>("errors");
        // Bare LF line ends are accepted. The Content-Length of 4 ends the answer while the
        // connection is still open.
        const QByteArray lfOnly = "HTTP/1.1 200 OK\nContent-Length: 4\n\nbody";
        // The header ends at a CR LF followed by a lone LF. The expected text is the header
        // through that blank line plus the decoded "hello".
        const QByteArray crLfLf = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\n5\r\nhello\r\n0\r\n\r\n";
        // The header ends at the first blank line, so the Transfer-Encoding line belongs to the
        // body. As HTTP/1.0 without a length, the body runs to the close, undecoded.
        const QByteArray bodyLikeHeader = "HTTP/1.0 200 OK\n\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n";
        // "6badness" is not a number, so the length is unknown and the body is withheld.
        const QByteArray junkLength = "HTTP/1.1 200 OK\r\nContent-Length: 6badness\r\n\r\nhelloworld";
        // Two different lengths, 5 and 10, make the length unknown.
        const QByteArray twoLengths = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 10\r\n\r\nhelloworld";
        // A Transfer-Encoding voids the Content-Length: chunked last is
        // decoded, any other coding runs to the close, bytes as they came.
        const QByteArray hundred(100, 'z');
        // Because gzip voids the length of 5, all 100 bytes come through up to the close.
        const QByteArray gzipLength = "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nContent-Length: 5\r\n\r\n" + hundred;
        // Chunked is not the last coding here, so the answer runs to the close and nothing is
        // decoded.
        const QByteArray chunkedFirst =
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, identity\r\nContent-Length: 5\r\n\r\n" + hundred;
        const QByteArray chunkedLastHeader =
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity, chunked\r\nContent-Length: 5\r\n\r\n";
        // The body decodes as 5 bytes of "hello" plus 6 bytes of " world".
        const QByteArray chunkedLast = chunkedLastHeader + "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n";
        // The two coding lines are read in order, and the name match ignores case. Since gzip
        // comes last, the answer runs to the close.
        const QByteArray twoLinesClose = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n"
                                         "transfer-encoding: gzip\r\n\r\n" + hundred;
        // The later line's "Chunked", written with a capital and two spaces, still counts as
        // chunked and comes last, so the body is decoded.
        const QByteArray twoLinesChunkedHeader = "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nContent-Length: 5\r\n"
                                                 "TRANSFER-ENCODING:  Chunked\r\n\r\n";
        const QByteArray twoLinesChunked = twoLinesChunkedHeader + "5\r\nhello\r\n0\r\n\r\n";
        // A parameter after chunked does not stop it from being decoded.
        const QByteArray parameterHeader = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked ; x=1\r\n\r\n";
        const QByteArray parameter = parameterHeader + "5\r\nhello\r\n0\r\n\r\n";
        // With no status line, the declared length of 2 is ignored and all four body bytes come
        // through at the close, without an error.
        const QByteArray notHttp = "HTTX/1.1 200 OK\r\nContent-Length: 2\r\n\r\nbody";
        // A status line without a reason phrase is still accepted.
        const QByteArray noReason = "HTTP/1.1 200\r\nContent-Length: 4\r\n\r\nbody";
        // A Transfer-Encoding that cannot be read leaves the body's end unknown.
        const QByteArray openQuote = "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip;x=\"abc, chunked\r\nContent-Length: 5\r\n\r\n"
                                     "5\r\nhello\r\n0\r\n\r\n";
        // A NUL byte inside the coding name makes it unreadable.
        const QByteArray nulInCoding = QByteArray("HTTP/1.1 200 OK\nTransfer-Encoding: chun") + '\0'
                                      + "ked\n\n5\r\nhello\r\n0\r\n\r\n";
        // Chunked named twice is refused, even though the bytes would decode.
        const QByteArray chunkedTwice = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, chunked\r\n\r\n"
                                        "f\r\n5\r\nhello\r\n0\r\n\r\n\r\n0\r\n\r\n";
        // A Transfer-Encoding that names no coding leaves the end as unknown.
        const QByteArray noCodingHeader = "HTTP/1.1 200 OK\r\nTransfer-Encoding:\r\nContent-Length: 100\r\n\r\n";
        const QByteArray noCoding = noCodingHeader + Fifty;
        // A lone comma names no coding, so this case fails the same way.
        const QByteArray commaCodingHeader = "HTTP/1.1 200 OK\nTransfer-Encoding: ,\nContent-Length: 100\n\n";
        const QByteArray commaCoding = commaCodingHeader + Fifty;
        // The empty coding line does not spoil the later chunked line, and the body is decoded.
        const QByteArray emptyBesideChunkedHeader =
            "HTTP/1.1 200 OK\r\nTransfer-Encoding:\r\nContent-Length: 100\r\nTransfer-Encoding: chunked\r\n\r\n";
        const QByteArray emptyBesideChunked = emptyBesideChunkedHeader + "5\r\nhello\r\n0\r\n\r\n";
        // An unusable length: bytes other than blanks around the digits.
        const QByteArray tabbedLengthHeader = "HTTP/1.1 200 OK\r\nContent-Length: 5\x0b\r\n\r\n";
        const QByteArray tabbedLength = tabbedLengthHeader + "helloworld";
        // An extra CR before the line end makes the length unusable.
        const QByteArray doubleCrLengthHeader = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\r\n\r\n";
        const QByteArray doubleCrLength = doubleCrLengthHeader + "helloworld";
        // A body ends at its length, whatever comes after it.
        const QByteArray shortLengthHeader = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";
        // Only the first 5 bytes of the body are taken. "WORLD" is dropped, and the connection
        // stays open, so the length alone must end the answer.
        const QByteArray shortLength = shortLengthHeader + "helloWORLD";
        const QByteArray zeroLengthHeader = "HTTP/1.1 200 OK\nContent-Length: 0\n\n";
        // A length of 0 ends the answer at the header, and the bytes after it are ignored.
        const QByteArray zeroLength = zeroLengthHeader + "WORLD";
        // A byte above 7F inside the coding makes it unreadable.
        const QByteArray highCoding = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunk\xe9" "d\r\nContent-Length: 5\r\n\r\n"
                                      "helloWORLD";
        // Answers the client does not take, alone and before the page.
        const QByteArray notFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 12\r\n\r\n0399\nclosed\n";
        // Even a 206 answer is refused with LengthUnknown when its length cannot be used.
        const QByteArray partialTabbed = "HTTP/1.1 206 Partial Content\r\nContent-Length: 5\x0b\r\n\r\nhelloWORLD";
        const QByteArray page = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nwelcome";
        const QByteArray movedWithBody = "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 5\r\n\r\nmoved";
        // The redirect has no length, so its body runs to the close. That body contains a status
        // line, which must be discarded rather than read as an answer.
        const QByteArray movedToClose = "HTTP/1.0 301 Moved\nLocation: /next\n\nHTTP/1.1 200 OK\n\nnot the page";
        // With an empty body, the redirect's header is the whole answer, so it appears in the text
        // unchanged.
        const QByteArray movedEmpty = "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n";
        const QByteArray challenge = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
                                     "Content-Length: 6\r\n\r\ndenied";
        const QByteArray forbidden = "HTTP/1.1 403 Forbidden\r\nContent-Length: 4\r\n\r\nnope";
        const QByteArray proceed = "HTTP/1.1 100 Continue\r\n\r\n";
        const QByteArray bareProceed = "HTTP/1.1 100 Continue\n\n";
        // A length announced on a 100 answer does not make the client wait for a body.
        const QByteArray proceedWithLength = "HTTP/1.1 100 Continue\r\nContent-Length: 50\r\n\r\n";
        const QByteArray hints = "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload; as=style\r\n\r\n";
        // The Upgrade line is not acted on. As the last row shows, 101 ends the fetch instead.
        const QByteArray switching = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\n\r\n";
        const QByteArray hello = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";
        // The answer ends in the middle of a cookie line, so its header never finishes.
        const QByteArray cutCookie = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nSet-Cookie: ses=s2; path=/\r\n"
                                     "Set-Cookie: userl=GO";
        // These short names keep the rows readable.
        const int unreadable = InfoDownloadSocket::FramingUnreadable;
        const int malformed = InfoDownloadSocket::LengthUnknown;
        const int badStatus = InfoDownloadSocket::StatusNotHandled;
        // Every row is added three times: whole, in 1-byte packets and in 7-byte packets. The
        // expected outcome must be the same for all three.
        for (const qsizetype size : {0, 1, 7}) {
            // The suffix keeps the three copies of a row apart. Size 0 is labelled " / whole".
            const QByteArray split = size == 0 ? QByteArray(" / whole") : " / " + QByteArray::number(size);
            // Row names are built by joining the given name with the size suffix.
            const auto row = [&](const char *name) -> QTestData & { return QTest::newRow((name + split).constData()); };
            row("LF-only header with a length") << inPackets(lfOnly, size, false) << lfOnly
                                                                  << QList<int>{};
            row("CR LF LF before a chunked body")
                << inPackets(crLfLf, size, false) << crLfLf.left(crLfLf.indexOf("\n\n") + 2) + "hello" << QList<int>{};
            row("body lines that look like header lines")
                << inPackets(bodyLikeHeader, size, true) << bodyLikeHeader << QList<int>{};
            // A refused answer hands over its header and none of its body.
            row("Content-Length with trailing bytes")
                << inPackets(junkLength, size, false) << header(junkLength) << QList<int>{malformed};
            row("two Content-Length lines that disagree")
                << inPackets(twoLengths, size, false) << header(twoLengths) << QList<int>{malformed};
            row("vertical tab after the length")
                << inPackets(tabbedLength, size, false) << tabbedLengthHeader << QList<int>{malformed};
            row("CR before the length's line end")
                << inPackets(doubleCrLength, size, false) << doubleCrLengthHeader << QList<int>{malformed};
            row("body longer than its length") << inPackets(shortLength, size, false) << shortLengthHeader + "hello"
                                               << QList<int>{};
            row("zero length, bytes after it") << inPackets(zeroLength, size, false) << zeroLengthHeader
                                               << QList<int>{};
            row("empty coding beside a length, half the body")
                << inPackets(noCoding, size, true) << noCodingHeader << QList<int>{unreadable};
            row("a lone comma as the coding, LF-only header")
                << inPackets(commaCoding, size, true) << commaCodingHeader << QList<int>{unreadable};
            row("empty coding beside chunked: decoded")
                << inPackets(emptyBesideChunked, size, false) << emptyBesideChunkedHeader + "hello" << QList<int>{};
            row("gzip beside a length: to the close") << inPackets(gzipLength, size, true) << gzipLength
                                                      << QList<int>{};
            row("chunked, identity beside a length: to the close")
                << inPackets(chunkedFirst, size, true) << chunkedFirst << QList<int>{};
            row("identity, chunked beside a length: decoded")
                << inPackets(chunkedLast, size, false) << chunkedLastHeader + "hello world" << QList<int>{};
            row("two coding lines, chunked first: to the close")
                << inPackets(twoLinesClose, size, true) << twoLinesClose << QList<int>{};
            row("two coding lines, chunked last: decoded")
                << inPackets(twoLinesChunked, size, false) << twoLinesChunkedHeader + "hello" << QList<int>{};
            row("chunked with a parameter: decoded")
                << inPackets(parameter, size, false) << parameterHeader + "hello" << QList<int>{};
            row("HTTX is no status line: all body, to the close")
                << inPackets(notHttp, size, true) << notHttp << QList<int>{};
            row("status without a reason") << inPackets(noReason, size, false) << noReason << QList<int>{};
            row("coding with a quote that never ends")
                << inPackets(openQuote, size, false) << header(openQuote) << QList<int>{unreadable};
            row("NUL in the coding, LF-only header")
                << inPackets(nulInCoding, size, false) << header(nulInCoding) << QList<int>{unreadable};
            row("byte above 7F in the coding")
                << inPackets(highCoding, size, false) << header(highCoding) << QList<int>{unreadable};
            row("chunked twice") << inPackets(chunkedTwice, size, false) << header(chunkedTwice)
                                 << QList<int>{unreadable};
            // Only a 200 or 206 answer's body is taken; any other answer hands
            // over its header alone, however its bytes are split.
            for (const char *status : {"2000 OK", "20 OK", "2x0 OK", "200x"}) {
                const QByteArray answer = "HTTP/1.1 " + QByteArray(status) + "\r\nContent-Length: 4\r\n\r\nbody";
                row(("status " + QByteArray(status)).constData())
                    << inPackets(answer, size, false) << header(answer) << QList<int>{badStatus};
            }
            row("404 whose body reads like a reply")
                << inPackets(notFound, size, false) << header(notFound) << QList<int>{InfoDownloadSocket::NotFound};
            row("206 with an unusable length")
                << inPackets(partialTabbed, size, false) << header(partialTabbed) << QList<int>{malformed};
            // The body "moved" is dropped, and the page comes on the second connection.
            row("redirect with a body, then the page")
                << inPackets(movedWithBody, size, false) + inPackets(page, size, false)
                << header(movedWithBody) + page << QList<int>{};
            row("redirect with a bare-LF header and a body to the close, then the page")
                << inPackets(movedToClose, size, true) + inPackets(page, size, false)
                << header(movedToClose) + page << QList<int>{};
            row("redirect of length 0, then the page")
                << inPackets(movedEmpty, size, false) + inPackets(page, size, false) << movedEmpty + page
                << QList<int>{};
            // The 401 is answered with the user:pass from the URL used in the test. Its body is
            // dropped, and the page follows without an error.
            row("401 with a body, answered, then the page")
                << inPackets(challenge, size, false) + inPackets(page, size, false) << header(challenge) + page
                << QList<int>{};
            // Both headers come through, and the 403 ends the fetch with Forbidden.
            row("redirect with a body to a 403 page")
                << inPackets(movedWithBody, size, true) + inPackets(forbidden, size, true)
                << header(movedWithBody) + header(forbidden) << QList<int>{InfoDownloadSocket::Forbidden};
            // Interim answers keep their headers; the final answer on the same
            // connection is read as if they had not come.
            row("100 Continue, then the page") << inPackets(proceed + hello, size, false) << proceed + hello
                                               << QList<int>{};
            row("103 Early Hints with a Link line, then the page")
                << inPackets(hints + hello, size, false) << hints + hello << QList<int>{};
            row("two 100 answers, then a chunked page")
                << inPackets(proceed + bareProceed + chunkedLast, size, false)
                << proceed + bareProceed + chunkedLastHeader + "hello world" << QList<int>{};
            row("100 announcing a length, then the page")
                << inPackets(proceedWithLength + hello, size, false) << proceedWithLength + hello << QList<int>{};
            row("100, then a 404") << inPackets(proceed + notFound, size, false) << proceed + header(notFound)
                                   << QList<int>{InfoDownloadSocket::NotFound};
            row("100, then a redirect with a body, then the page")
                << inPackets(proceed + movedWithBody, size, false) + inPackets(page, size, false)
                << proceed + header(movedWithBody) + page << QList<int>{};
            // A connection that ends before a final answer's header has
            // ended brings no answer, whatever came first: interim answers,
            // a redirect, part of a status line, part of a header.
            row("100, then the close") << inPackets(proceed, size, true) << proceed << QList<int>{badStatus};
            row("103 cut short, then the close") << inPackets(hints.left(40), size, true) << hints.left(40)
                                                 << QList<int>{badStatus};
            row("redirect with a body, then a 100 and the close")
                << inPackets(movedWithBody, size, false) + inPackets(proceed, size, true)
                << header(movedWithBody) + proceed << QList<int>{badStatus};
            row("100, then a page's header cut short and the close")
                << inPackets(proceed + hello.left(30), size, true) << proceed + hello.left(30)
                << QList<int>{badStatus};
            row("a cookie line cut by the close") << inPackets(cutCookie, size, true) << cutCookie
                                                  << QList<int>{badStatus};
            // An empty packet list with a close gives an empty text and StatusNotHandled.
            row("nothing, then the close") << inPackets({}, size, true) << QByteArray() << QList<int>{badStatus};
            row("redirect, then a connection closed with no byte")
                << inPackets(movedWithBody, size, false) + inPackets({}, size, true) << header(movedWithBody)
                << QList<int>{badStatus};
            row("100, then a status line cut before its code")
                << inPackets(proceed + "HTTP/1.1 1", size, true) << proceed + "HTTP/1.1 1" << QList<int>{badStatus};
            row("100, then HTT and the close") << inPackets(proceed + "HTT", size, true) << proceed + "HTT"
                                               << QList<int>{badStatus};
            row("100, then a four-digit status line and the close")
                << inPackets(proceed + "HTTP/1.1 1000 X", size, true) << proceed + "HTTP/1.1 1000 X"
                << QList<int>{badStatus};
            // Bytes that begin no status line after an interim answer are no
            // answer: the fetch fails at once, with the connection still open.
            row("100, then bytes that are no status line")
                << inPackets(proceed + "0399\nclosed\n", size, false) << proceed << QList<int>{badStatus};
            // A final answer whose header ended is handed over, its body cut
            // short too.
            row("a page whose body the close cuts short") << inPackets(proceed + hello.left(hello.size() - 2), size, true)
                                                          << proceed + hello.left(hello.size() - 2) << QList<int>{};
            // Only the 101 header is handed over, and the page after it is never read.
            row("101 is no interim answer") << inPackets(switching + hello, size, false) << switching
                                            << QList<int>{badStatus};
        }
    }

    void headerRulesInAnyPackets()
    {
        // Each Reply answers one request, in order, across every connection of the fetch.
        QFETCH(QList<Reply>, replies);
        QFETCH(QList<int>, errors);
        TestServer server;
        QVERIFY(server.listen());
        for (const Reply &reply : replies)
            server.enqueue(reply);
        // An answer that stays open ends by what its header says, or after
        // the client's long time-out with the wrong outcome.
        Fetch fetch;
        // Credentials to answer a 401 with.
        fetch.start(QStringLiteral("http://user:pass@") + server.hostPort() + QStringLiteral("/raw"));
        QVERIFY(fetch.waitForEnd());
        // The number of requests must equal the number of answers, so no hop is skipped or
        // repeated.
        QCOMPARE(server.requests.size(), replies.size());
        QCOMPARE(fetch.errors, errors);
        QCOMPARE(fetch.texts.size(), 1);
        // QTEST compares the one text with the row's "text" column.
        QTEST(fetch.texts.first(), "text");
    }
};

// QTEST_MAIN supplies the main function that runs every private slot of ClientTest, feeding the
// rows of each matching _data slot to its test.
QTEST_MAIN(ClientTest)
#include "tst_client.moc"
