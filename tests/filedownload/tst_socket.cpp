// The download-to-file client against scripted servers on 127.0.0.1, plain
// and TLS: the request bytes, the file, the events and every failure code.

#include "Transfer.h"

#include "app/prefa.h"

#include <QFileInfo>

namespace {

using Reply = TestServer::Reply;

// Runs the download client, wrapped in Transfer, against TestServer instances on 127.0.0.1. Each
// server answers every request with a Reply: pieces written one by one, optionally followed by a
// close. Transfer records each client event as a string and each failure code in errors, and reads
// files from its own folder. Each case then compares the exact request bytes the server stored,
// the event sequence and what ended up on disk. The helpers here build status lines, header lines
// and bodies. initTestCase, which QtTest runs first, creates the shared Pref object and trusts a
// freshly made certificate for the TLS case.
QByteArray ok(const QByteArray &body, const QList<QByteArray> &lines = {})
{
    return TestServer::answer("HTTP/1.1 200 OK", lines, body);
}

// Location goes in front of any extra lines, and a redirect carries no body.
QByteArray redirect(const QByteArray &location, const QList<QByteArray> &extra = {})
{
    QList<QByteArray> lines = extra;
    lines.prepend("Location: " + location);
    return TestServer::answer("HTTP/1.1 302 Found", lines, QByteArray());
}

// The request target is the second space-separated field of the request line. A request with no
// space gives an empty array.
QByteArray pathOf(const QByteArray &request)
{
    return request.split(' ').value(1);
}

} // namespace

// Registered so that Reply can serve as a column type in failures_data.
Q_DECLARE_METATYPE(TestServer::Reply)

class SocketTest : public QObject
{
    Q_OBJECT

    TestCertificate m_trusted;

private slots:
    void initTestCase()
    {
        // Pref is a global created only when it is still null, so it carries over into every later
        // case.
        if (!Pref)
            Pref = new prefa;
        // The certificate is trusted by default before any TLS server starts. Without it tlsFetch
        // could not pass, so a failure stops the run here.
        m_trusted = TestCertificate::make();
        QVERIFY2(!m_trusted.isNull(), "openssl could not make a test certificate");
        m_trusted.trustByDefault();
    }

    void plainFetchInThreePackets()
    {
        TestServer server;
        QVERIFY(server.listen());
        const QByteArray body = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
        const QByteArray whole = ok(body, {"Content-Type: application/octet-stream"});
        // The pieces are cut at bytes 20 and 70, which splits the response headers. The client
        // must join them across reads before it finds the body.
        server.enqueue(Reply{{whole.left(20), whole.mid(20, 50), whole.mid(70)}});
        Transfer t;
        t.start(address(server, QStringLiteral("/dir/file.bin")));
        QVERIFY(t.waitForEnd());
        // The start event reports a total of 40 and a resume point of 0, and completion reports
        // false and 40 bytes. "Error" is the end event that follows even a success.
        QCOMPARE(t.events, (QStringList{"I_DownloadStart 40 0 file.bin", "DownloadComplete false 40", "Error"}));
        QCOMPARE(t.read(QStringLiteral("file.bin")), body);
        // Without HTTP11Check the request is HTTP/1.0 and carries no Connection line.
        QCOMPARE(server.requests.first(), QByteArray("GET /dir/file.bin HTTP/1.0\r\nHost: 127.0.0.1\r\n"
                                                     "User-Agent: UA\r\nAccept-Language: ja,en-us\r\n\r\n"));
        QVERIFY(!t.client.DownloadCheck && t.client.OriginalURL.isEmpty()); // reset after the end
    }

    void tlsFetch()
    {
        TestServer server;
        QVERIFY(server.listenTls(m_trusted));
        server.enqueue(ok("over tls"));
        Transfer t;
        t.start(address(server, QStringLiteral("/s/secret.txt"), true));
        QVERIFY(t.waitForEnd());
        QVERIFY(t.errors.isEmpty());
        QCOMPARE(t.read(QStringLiteral("secret.txt")), QByteArray("over tls"));
    }

    void requestBytes_data()
    {
        QTest::addColumn<QString>("userinfo");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("http11");
        QTest::addColumn<QStringList>("cookies");
        QTest::addColumn<QString>("referer");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray common = "Host: 127.0.0.1\r\nUser-Agent: UA\r\nAccept-Language: ja,en-us\r\n";
        // Cookies lose every attribute after their first ';', and each one, the last included, is
        // followed by "; ". With HTTP/1.1 a Connection: Close line comes right after the request
        // line, and Referer comes before Cookie.
        QTest::newRow("1.1, referer, cookies without their attributes")
            << QString() << "/f.txt" << true << QStringList{"a=1; Path=/; Expires=Wed, 21 Oct 2037 07:28:00 GMT", "b=2"}
            << "http://ref/" << QString()
            << "GET /f.txt HTTP/1.1\r\nConnection: Close\r\n" + common + "Referer: http://ref/\r\nCookie: a=1; b=2; \r\n\r\n";
        // Only the text before the authority's last @ becomes credentials. The @ inside the path
        // is sent as it is.
        QTest::newRow("credentials: the authority's last @ ends them, an @ in the path stays")
            << "user:p@ss@" << "/f@2.txt" << false << QStringList() << QString() << QString()
            << "GET /f@2.txt HTTP/1.0\r\n" + common + "Authorization: Basic dXNlcjpwQHNz\r\n\r\n";
        const QString longUser(40, u'u');
        const QString longPass(40, u'p');
        // Here 40 + 1 + 40 = 81 bytes encode to 108 Base64 characters, which stay on one line with
        // no break inside.
        QTest::newRow("long credentials: one unwrapped Base64 line")
            << longUser + u':' + longPass + u'@' << "/f.txt" << false << QStringList() << QString() << QString()
            << "GET /f.txt HTTP/1.0\r\n" + common + "Authorization: Basic "
                   + (longUser + u':' + longPass).toUtf8().toBase64() + "\r\n\r\n";
        // Form text turns the request into a POST whose Content-Length counts the 7 bytes of
        // "a=1&b=2".
        QTest::newRow("form: a POST with its body")
            << QString() << "/f.txt" << false << QStringList() << QString() << "a=1&b=2"
            << "POST /f.txt HTTP/1.0\r\n" + common
                   + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n\r\na=1&b=2";
    }

    void requestBytes()
    {
        QFETCH(QString, userinfo);
        QFETCH(QString, path);
        QFETCH(bool, http11);
        QFETCH(QStringList, cookies);
        QFETCH(QString, referer);
        QFETCH(QString, form);
        TestServer server;
        QVERIFY(server.listen());
        server.enqueue(ok("x"));
        Transfer t;
        t.client.HTTP11Check = http11;
        t.client.SetCookie = cookies;
        t.client.FormSendText = form;
        // The arguments after the folder are proxy host, proxy port and referer. An empty host
        // with port 0 means a direct connection.
        t.client.MP_DownloadStart(QStringLiteral("http://") + userinfo + server.hostPort() + path, t.folder(),
                                  QString(), 0, referer);
        QVERIFY(t.waitForEnd());
        QVERIFY(t.errors.isEmpty());
        QTEST(server.requests.value(0), "expected");
    }

    void throughAProxy()
    {
        TestServer proxy;
        QVERIFY(proxy.listen());
        proxy.enqueue(ok("via proxy"));
        Transfer t;
        t.client.HTTP11Check = true;
        // The origin host is under the reserved .invalid domain and does not resolve, so the file
        // arriving shows that the request went through the proxy.
        t.client.MP_DownloadStart(QStringLiteral("http://me:pw@origin.invalid:8080/a/b.txt"), t.folder(),
                                  QStringLiteral("127.0.0.1"), proxy.port());
        QVERIFY(t.waitForEnd());
        QVERIFY(t.errors.isEmpty());
        // The absolute address without the credentials, the origin host without its port.
        QCOMPARE(proxy.requests.value(0),
                 QByteArray("GET http://origin.invalid:8080/a/b.txt HTTP/1.1\r\nConnection: Close\r\n"
                            "Host: origin.invalid\r\nUser-Agent: UA\r\nAccept-Language: ja,en-us\r\n"
                            "Authorization: Basic bWU6cHc=\r\n\r\n"));
        QCOMPARE(t.read(QStringLiteral("b.txt")), QByteArray("via proxy"));
    }

    void resume_data()
    {
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<QString>("serverMode");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("events");

        // Each row gives the bytes already in part.bin, how the server answers "Range: bytes=3-",
        // the file afterwards and the events. The second number in the start event is where
        // writing began.
        QTest::newRow("206 from where the file ends")
            << QByteArray("abc") << "206" << QByteArray("abcdefghij")
            << QStringList{"I_DownloadStart 10 3 part.bin", "DownloadComplete false 10", "Error"};
        // A 200 to the range request starts the file again at 0, and the old bytes are written
        // over.
        QTest::newRow("200 to the range request: the file is written anew")
            << QByteArray("abc") << "200" << QByteArray("abcdefghij")
            << QStringList{"I_DownloadStart 10 0 part.bin", "DownloadComplete false 10", "Error"};
        // Content-Range says the body starts at byte 0 although the client asked from byte 3. The
        // answer is refused with code 1, and the file keeps its 3 bytes.
        QTest::newRow("206 from another byte: refused, the file untouched")
            << QByteArray("abc") << "misplaced" << QByteArray("abc") << QStringList{"DownloadError 1"};
        // With all 10 bytes present the range starts at 10, past the end. The 416 gives code 6,
        // carrying the client's own status text rather than the server's reason phrase.
        QTest::newRow("already whole: 416")
            << QByteArray("abcdefghij") << "206" << QByteArray("abcdefghij")
            << QStringList{"DownloadError 6 416 Requested Range Not Satisfiable"};
    }

    void resume()
    {
        QFETCH(QByteArray, existing);
        QFETCH(QString, serverMode);
        const QByteArray full = "abcdefghij";
        TestServer server;
        QVERIFY(server.listen());
        // The handler branches on the Range header alone. Any request without one of these two
        // ranges gets the whole 10-byte body with 200.
        server.setHandler([&](const QByteArray &request) {
            if (request.contains("Range: bytes=10-"))
                return Reply{{TestServer::answer("HTTP/1.1 416 Range Not Satisfiable", {}, QByteArray())}};
            if (request.contains("Range: bytes=3-")) {
                if (serverMode == QLatin1String("206"))
                    return Reply{{TestServer::answer("HTTP/1.1 206 Partial Content", {"Content-Range: bytes 3-9/10"},
                                                     "defghij")}};
                if (serverMode == QLatin1String("misplaced"))
                    return Reply{{TestServer::answer("HTTP/1.1 206 Partial Content", {"Content-Range: bytes 0-9/10"},
                                                     full)}};
            }
            return Reply{{ok(full)}};
        });
        Transfer t;
        t.write(QStringLiteral("part.bin"), existing);
        t.start(address(server, QStringLiteral("/part.bin")));
        QVERIFY(t.waitForEnd());
        QTEST(t.events, "events");
        QTEST(t.read(QStringLiteral("part.bin")), "file");
        // Exactly two requests arrive, and the second is the range request. It is sent as
        // HTTP/1.1, with Range placed before Connection, starting at the existing size of 3 or 10.
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(server.requests.at(1), "GET /part.bin HTTP/1.1\r\nRange: bytes=" + QByteArray::number(existing.size())
                                            + "-\r\nConnection: Close\r\nHost: 127.0.0.1\r\nUser-Agent: UA\r\n"
                                              "Accept-Language: ja,en-us\r\n\r\n");
    }

    void sameNamePolicies_data()
    {
        QTest::addColumn<qint64>("policy");
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("contents"); // report.pdf, report1.pdf, report2.pdf

        // Policy 0 resumes, and with an empty file the resume point is 0, so the download is
        // written from the start.
        QTest::newRow("0 with an empty file: written from the start")
            << qint64(0) << QByteArray() << QStringList{"I_DownloadStart 3 0 report.pdf", "DownloadComplete false 3", "Error"}
            << QStringList{"new", "one", "<missing>"};
        // Policy 1 refuses an existing name with code 6 before any start event, and leaves the old
        // file as it is.
        QTest::newRow("1 refuses") << qint64(1) << QByteArray("old") << QStringList{"DownloadError 6"}
                                   << QStringList{"old", "one", "<missing>"};
        QTest::newRow("2 overwrites")
            << qint64(2) << QByteArray("old") << QStringList{"I_DownloadStart 3 0 report.pdf", "DownloadComplete false 3", "Error"}
            << QStringList{"new", "one", "<missing>"};
        // Policy 3 steps past report.pdf and the taken report1.pdf and writes report2.pdf.
        QTest::newRow("3 takes the first free number")
            << qint64(3) << QByteArray("old") << QStringList{"I_DownloadStart 3 0 report2.pdf", "DownloadComplete false 3", "Error"}
            << QStringList{"old", "one", "new"};
    }

    void sameNamePolicies()
    {
        QFETCH(qint64, policy);
        QFETCH(QByteArray, existing);
        QFETCH(QStringList, contents);
        TestServer server;
        QVERIFY(server.listen());
        server.setHandler([](const QByteArray &) { return Reply{{ok("new")}}; });
        Transfer t;
        t.write(QStringLiteral("report.pdf"), existing);
        // report1.pdf is filled first so that policy 3 must step past it, and so the other
        // policies can be seen to leave it alone.
        t.write(QStringLiteral("report1.pdf"), "one");
        t.client.SameFileName = policy;
        t.start(address(server, QStringLiteral("/report.pdf")));
        QVERIFY(t.waitForEnd());
        QTEST(t.events, "events");
        const QStringList names{"report.pdf", "report1.pdf", "report2.pdf"};
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(QString::fromUtf8(t.read(names.at(i))), contents.at(i));
    }

    void relativeRedirectCarriesItsCookies()
    {
        TestServer server;
        QVERIFY(server.listen());
        server.setHandler([](const QByteArray &request) {
            // Resolving "../b/file.txt" against "/a/x/start" drops "start" and "x", which gives
            // "/a/b/file.txt".
            if (pathOf(request) == "/a/x/start")
                return Reply{{redirect("../b/file.txt", {"Set-Cookie: sid=1; Path=/; HttpOnly"})}};
            return Reply{{ok("payload")}};
        });
        Transfer t;
        t.client.SetCookie = QStringList{QStringLiteral("own=1")};
        t.client.MP_DownloadStart(address(server, QStringLiteral("/a/x/start")), t.folder(), QString(), 0,
                                  QStringLiteral("http://ref/"));
        QVERIFY(t.waitForEnd());
        QVERIFY(t.errors.isEmpty());
        QCOMPARE(server.requests.size(), 2);
        // The owner's cookie goes out on the first request, in the same trailing "; " form.
        QVERIFY(server.requests.at(0).contains("\r\nCookie: own=1; \r\n"));
        // The hop: resolved against the current address; the server's cookie
        // without its attributes; the owner's cookie kept to the directory it
        // was given for; no referer.
        const QByteArray hop = server.requests.at(1);
        QVERIFY2(hop.startsWith("GET /a/b/file.txt HTTP/1.0\r\n"), hop.constData());
        QVERIFY2(hop.contains("\r\nCookie: sid=1; \r\n"), hop.constData());
        QVERIFY(!hop.contains("Referer"));
        QCOMPARE(t.read(QStringLiteral("file.txt")), QByteArray("payload"));
    }

    void locationInsideABodyIsIgnored()
    {
        TestServer server;
        QVERIFY(server.listen());
        // The body contains header-like lines and a blank line. Coming after the header end they
        // are plain data, so no second request is made and the bytes are saved verbatim.
        const QByteArray body = "text\r\nLocation: /elsewhere\r\nSet-Cookie: no=1\r\n\r\n";
        server.enqueue(ok(body));
        Transfer t;
        t.start(address(server, QStringLiteral("/page.txt")));
        QVERIFY(t.waitForEnd());
        QVERIFY(t.errors.isEmpty());
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(t.read(QStringLiteral("page.txt")), body);
    }

    void seventhRedirectEndsTheTransfer()
    {
        TestServer server;
        QVERIFY(server.listen());
        int hops = 0;
        // Each answer points to a new path /r1, /r2 and so on, so no address repeats and only the
        // hop count can stop the chain.
        server.setHandler([&hops](const QByteArray &) { return Reply{{redirect("/r" + QByteArray::number(++hops))}}; });
        Transfer t;
        t.start(address(server, QStringLiteral("/start")));
        QVERIFY(t.waitForEnd());
        QCOMPARE(t.events, QStringList{"DownloadError 16"});
        // Seven requests reach the server, and then code 16 ends the transfer with no start event
        // and no file.
        QCOMPARE(server.requests.size(), 7);
        QVERIFY(t.files().isEmpty());
    }

    void credentialsStayWithTheirOrigin()
    {
        TestServer first;
        TestServer other;
        QVERIFY(first.listen());
        QVERIFY(other.listen());
        first.enqueue(redirect("/same"));
        // The second hop goes to another port, which the client treats as another origin.
        first.enqueue(redirect("http://" + other.hostPort().toUtf8() + "/other.txt"));
        other.enqueue(ok("x"));
        Transfer t;
        t.start(QStringLiteral("http://user:pass@") + first.hostPort() + QStringLiteral("/a"));
        QVERIFY(t.waitForEnd());
        QVERIFY(t.errors.isEmpty());
        QCOMPARE(first.requests.size(), 2);
        QVERIFY(first.requests.at(0).contains("Authorization: Basic "));
        // The hop within the first server keeps the Authorization line, and the other server never
        // receives one.
        QVERIFY(first.requests.at(1).contains("Authorization: Basic "));
        QVERIFY(!other.requests.value(0).contains("Authorization"));
        QCOMPARE(t.files(), QStringList{"other.txt"});
    }

    void authentication_data()
    {
        QTest::addColumn<bool>("ownerCredentials");
        QTest::addColumn<QList<QByteArray>>("answers");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QList<bool>>("authorizationSent");

        const QByteArray denied = TestServer::answer("HTTP/1.1 401 Unauthorized", {"WWW-Authenticate: Basic"}, "no");
        // The owner's credentials are held back until a 401 asks for them, so the first request
        // has none and the retry has them.
        QTest::newRow("401, then the retry with credentials")
            << true << QList<QByteArray>{denied, ok("in")}
            << QStringList{"I_DownloadStart 2 0 private.txt", "DownloadComplete false 2", "Error"}
            << QList<bool>{false, true};
        // A 401 to the retry ends with code 14 after two requests instead of asking again.
        QTest::newRow("a second 401") << true << QList<QByteArray>{denied, denied} << QStringList{"DownloadError 14"}
                                      << QList<bool>{false, true};
        // Without the owner's credentials, the first 401 ends the transfer at once with code 14.
        QTest::newRow("401 without a password") << false << QList<QByteArray>{denied}
                                                << QStringList{"DownloadError 14"} << QList<bool>{false};
    }

    void authentication()
    {
        QFETCH(bool, ownerCredentials);
        QFETCH(QList<QByteArray>, answers);
        QFETCH(QList<bool>, authorizationSent);
        TestServer server;
        QVERIFY(server.listen());
        for (const QByteArray &answer : answers)
            server.enqueue(answer);
        Transfer t;
        if (ownerCredentials) {
            t.client.AuthorizationID = QStringLiteral("me");
            t.client.AuthorizationPass = QStringLiteral("secret");
            t.client.AuthorizationOption = 0;
        }
        t.start(address(server, QStringLiteral("/private.txt")));
        QVERIFY(t.waitForEnd());
        QTEST(t.events, "events");
        QCOMPARE(server.requests.size(), authorizationSent.size());
        for (int i = 0; i < authorizationSent.size(); ++i)
            QCOMPARE(server.requests.at(i).contains("\r\nAuthorization: Basic bWU6c2VjcmV0\r\n"), authorizationSent.at(i));
        if (t.errors.isEmpty())
            QCOMPARE(t.read(QStringLiteral("private.txt")), QByteArray("in"));
    }

    void failures_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QStringList>("events");

        // With no pieces and no close, the server stays silent until the client's own time-out
        // gives code 11.
        QTest::newRow("silent server: time-out") << Reply{{}, false} << QStringList{"DownloadError 11"};
        QTest::newRow("404") << Reply{{TestServer::answer("HTTP/1.1 404 Not Found", {}, "gone")}}
                             << QStringList{"DownloadError 9 404 Not Found"};
        // The event carries the client's own text for 500, not the server's reason phrase.
        QTest::newRow("500") << Reply{{TestServer::answer("HTTP/1.1 500 Oops", {}, "")}}
                             << QStringList{"DownloadError 5 500 Internal Server Error"};
        // An answer that does not begin as HTTP gives code 5 with no status.
        QTest::newRow("first packet not HTTP") << Reply{{"<html>hello</html>"}} << QStringList{"DownloadError 5"};
        // An empty piece followed by a close ends the connection before any byte arrives, which
        // gives code 17.
        QTest::newRow("close before any answer") << Reply{{""}, true} << QStringList{"DownloadError 17"};
        QTest::newRow("close in the header") << Reply{{"HTTP/1.1 200 OK\r\nContent-Len"}}
                                             << QStringList{"DownloadError 5"};
        // A Content-Length that is not a number, or a 206 with none at all, gives code 0 before
        // any file is opened.
        QTest::newRow("Content-Length that is no number")
            << Reply{{"HTTP/1.1 200 OK\r\nContent-Length: lots\r\n\r\nbody"}} << QStringList{"DownloadError 0"};
        QTest::newRow("206 without Content-Length")
            << Reply{{"HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-3/4\r\n\r\nbody"}} << QStringList{"DownloadError 0"};
        // A 301 is handled as a redirect, and without a Location it gives code 2, as a redirect to
        // ftp does.
        QTest::newRow("seen as a redirect without Location") << Reply{{TestServer::answer("HTTP/1.1 301 Moved", {}, "")}}
                                                             << QStringList{"DownloadError 2"};
        QTest::newRow("redirect to ftp") << Reply{{redirect("ftp://files/x")}} << QStringList{"DownloadError 2"};
    }

    void failures()
    {
        QFETCH(Reply, reply);
        TestServer server;
        QVERIFY(server.listen());
        server.enqueue(reply);
        Transfer t;
        // Only the silent row has neither pieces nor a close.
        if (reply.pieces.isEmpty() && !reply.close)
            t.client.TimeOut = 300; // the silent server: the time-out must come (the others do not race it)
        t.start(address(server, QStringLiteral("/x.bin")));
        QVERIFY(t.waitForEnd());
        QTEST(t.events, "events");
        // No failure row leaves a file behind.
        QVERIFY(t.files().isEmpty());
    }

    void closeInTheMiddleOfTheBody_data()
    {
        QTest::addColumn<qint64>("policy");
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QStringList>("files");
        // Only 5 of the 10 announced bytes arrive before the close. The chunked wire stops after
        // its first chunk, with no final zero-size chunk.
        const QByteArray lengthOf10 = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n01234";
        const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n01234\r\n";
        // Policy 0 keeps the 5 bytes so that a later start can resume from them. Policy 2 deletes
        // the partial file, and does so for the chunked cut too.
        QTest::newRow("resume policy keeps the part") << qint64(0) << lengthOf10 << QStringList{"cut.bin"};
        QTest::newRow("overwrite policy removes it") << qint64(2) << lengthOf10 << QStringList{};
        QTest::newRow("chunked body cut before its last chunk") << qint64(2) << chunked << QStringList{};
    }

    void closeInTheMiddleOfTheBody()
    {
        QFETCH(qint64, policy);
        QFETCH(QByteArray, wire);
        TestServer server;
        QVERIFY(server.listen());
        server.enqueue(Reply{{wire}});
        Transfer t;
        t.client.SameFileName = policy;
        t.start(address(server, QStringLiteral("/cut.bin")));
        QVERIFY(t.waitForEnd());
        // The target was open when the close came: one failure, never a completion.
        QCOMPARE(t.events.size(), 2);
        QVERIFY(t.events.first().startsWith(QLatin1String("I_DownloadStart")));
        QCOMPARE(t.events.last(), QStringLiteral("DownloadError 1"));
        QTEST(t.files(), "files");
        if (!t.files().isEmpty())
            QCOMPARE(t.read(QStringLiteral("cut.bin")), QByteArray("01234"));
    }

    void writeFailureIsOneError()
    {
        if (!QFileInfo(QStringLiteral("/dev/full")).exists())
            QSKIP("needs /dev/full");
        TestServer server;
        QVERIFY(server.listen());
        const QByteArray body(300 * 1024, 'x');
        // The first 1000 bytes go out alone, so the rest reaches the client after the first write
        // has already failed.
        server.enqueue(Reply{{ok(body).left(1000), ok(body).mid(1000)}});
        Transfer t;
        // The target is a device that refuses every byte.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), t.path(QStringLiteral("full.bin"))));
        t.start(address(server, QStringLiteral("/full.bin")));
        QVERIFY(t.waitForEnd());
        QTest::qWait(300); // the rest of the body arrives meanwhile and changes nothing
        // The result is one start and one code 4, with no completion and no second error from the
        // data that arrives later.
        QCOMPARE(t.events, (QStringList{QStringLiteral("I_DownloadStart %1 0 full.bin").arg(body.size()),
                                        "DownloadError 4"}));
    }

    void bodyWithoutLengthEndsAtTheClose()
    {
        TestServer server;
        QVERIFY(server.listen());
        // An HTTP/1.0 answer has no Content-Length here. The total is reported as -1, and the body
        // runs until the close: 6 + 8 = 14 bytes over two pieces.
        server.enqueue(Reply{{"HTTP/1.0 200 OK\r\n\r\nfirst ", "and last"}});
        Transfer t;
        t.start(address(server, QStringLiteral("/open.txt")));
        QVERIFY(t.waitForEnd());
        QCOMPARE(t.events, (QStringList{"I_DownloadStart -1 0 open.txt", "DownloadComplete false 14", "Error"}));
        QCOMPARE(t.read(QStringLiteral("open.txt")), QByteArray("first and last"));
    }

    void hostileDispositionNameStaysInside()
    {
        TestServer server;
        QVERIFY(server.listen());
        // The server's name tries to climb two levels, while the address alone would name the file
        // after "/get".
        server.enqueue(ok("x", {"Content-Disposition: attachment; filename=\"../../evil.txt\""}));
        Transfer t;
        QVERIFY(QDir(t.folder()).mkdir(QStringLiteral("base")));
        t.client.MP_DownloadStart(address(server, QStringLiteral("/get?id=1")), t.path(QStringLiteral("base")));
        QVERIFY(t.waitForEnd());
        QVERIFY(t.errors.isEmpty());
        // Only evil.txt exists, inside base, and the folder above base stays empty.
        QCOMPARE(QDir(t.path(QStringLiteral("base"))).entryList(QDir::Files), QStringList{"evil.txt"});
        QVERIFY(t.files().isEmpty());
    }

    void layoutModeWithAFixedDay()
    {
        TestServer server;
        QVERIFY(server.listen());
        server.enqueue(ok("zip"));
        Transfer t;
        // Mode 9 gives the day folder, then host_port, then the last directory. The credentials
        // and the "?v=2" query play no part.
        t.client.DirectorySave = 9;
        // The day comes from this function instead of the clock, which keeps the folder name
        // fixed.
        t.client.LayoutDate = [] { return QDate(2026, 3, 5); };
        t.start(QStringLiteral("http://user:pw@") + server.hostPort() + QStringLiteral("/pub/tools/setup.zip?v=2"));
        QVERIFY(t.waitForEnd());
        QVERIFY(t.errors.isEmpty());
        const QString expected = QStringLiteral("20260305/127.0.0.1_%1/tools/setup.zip").arg(server.port());
        QCOMPARE(t.read(expected), QByteArray("zip"));
    }

    void addressErrors_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<qint64>("proxyPort");
        QTest::addColumn<int>("code");
        // All of these fail inside MP_DownloadStart, before any connection. Code 2 is for an
        // address it cannot use, and code 10 is for when only one half of the proxy is given.
        QTest::newRow("nothing after the host") << "http://host" << QString() << qint64(0) << 2;
        QTest::newRow("empty host") << "http:///x" << QString() << qint64(0) << 2;
        QTest::newRow("another scheme") << "ftp://host/x" << QString() << qint64(0) << 2;
        // A CR LF inside the address is refused with code 2, so no header line can be added
        // through it.
        QTest::newRow("a line break in the address") << "http://host/x\r\nX-Evil: 1" << QString() << qint64(0) << 2;
        QTest::newRow("proxy host without port") << "http://host/x" << "proxy" << qint64(0) << 10;
        QTest::newRow("proxy port without host") << "http://host/x" << QString() << qint64(8080) << 10;
    }

    void addressErrors()
    {
        QFETCH(QString, url);
        QFETCH(QString, proxy);
        QFETCH(qint64, proxyPort);
        QFETCH(int, code);
        Transfer t;
        t.client.MP_DownloadStart(url, t.folder(), proxy, proxyPort);
        // There is no wait here, because the code is already recorded when MP_DownloadStart
        // returns.
        QCOMPARE(t.errors, QList<int>{code});
        QVERIFY(t.client.OriginalURL.isEmpty());
    }

    void missingFolderAndTenthStart()
    {
        Transfer t;
        // The folder "none" does not exist, which gives code 3 at once.
        t.client.MP_DownloadStart(QStringLiteral("http://host/x"), t.path(QStringLiteral("none")));
        QCOMPARE(t.errors, QList<int>{3});
        t.reset();
        // With ReTryCount at 9 the start is refused with code 16 even though the folder exists.
        // errors still holds the earlier 3, so reset does not clear it.
        t.client.ReTryCount = 9;
        t.client.MP_DownloadStart(QStringLiteral("http://host/x"), t.folder());
        QCOMPARE(t.errors, (QList<int>{3, 16}));
    }
};

QTEST_GUILESS_MAIN(SocketTest)
#include "tst_socket.moc"
