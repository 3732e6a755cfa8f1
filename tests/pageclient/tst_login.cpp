// The site login and the version and service check of the main window,
// against servers on 127.0.0.1.

#include "Waits.h"
#include "FakeSite.h"
#include "ScriptedDesktop.h"
#include "TestServer.h"
#include "TestWindow.h"

#include "app/Hosts.h"
#include "mainwindow/TabPanel.h"
#include "pageclient/HttpCookies.h"
#include "pageclient/InfoDownloadSocket.h"
#include "pageclient/InfoReception.h"

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

namespace {

// Texts the tests compare against; an expected shown entry joins a dialog's message and its
// explanation with |.
const QString NoLoginMessage = QStringLiteral("設定で「小説家になろう」のログイン設定を入力してください");
const QString Stopped = QStringLiteral("現在サービスを停止しています");
const QString Newer = QStringLiteral("最新バージョンを確認しました");
const QString CanDownload = QStringLiteral("最新版をダウンロードできます");
const QString MustDownload = QStringLiteral("最新版をダウンロードしてください。現在のバージョンでは動作しません。");

// Answers dialogs like ScriptedDesktop, but keeps the event loop running for
// a while first, as a real modal dialog does.
class ModalDesktop : public ScriptedDesktop
{
public:
    Desktop::Choice messageDialog(const Desktop::MessageDialog &dialog) override
    {
        // A nested loop of 300 ms lets socket signals be handled while the dialog is up, which is
        // how a second dialog could arise; the tests then wait 400 ms to see that none does.
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        return ScriptedDesktop::messageDialog(dialog);
    }
};

// The maker's site, where the version check asks, is the server.
void makerAt(const TestServer &server)
{
    // A fresh Hosts value, so every other host is left at its default and only the maker's points
    // at the server.
    Hosts hosts;
    hosts.maker = server.hostPort();
    Hosts::set(hosts);
}

// The site's login is the server, and the settings hold an ID and password.
void loginAt(const TestServer &server)
{
    // As in makerAt, only the login host is set, and the stored ID and password make the login
    // send a request.
    Hosts hosts;
    hosts.login = server.hostPort();
    Hosts::set(hosts);
    Pref->UserID = QStringLiteral("id");
    Pref->Password = QStringLiteral("pw");
}

// Wraps a body in a 200 answer of type text/html.
QByteArray reply(const QByteArray &body)
{
    return TestServer::answer("HTTP/1.1 200 OK", {"Content-Type: text/html"}, body);
}

} // namespace

class LoginTest : public QObject
{
    Q_OBJECT

    TestCertificate m_certificate;
    // The main window under test; init makes a new one and cleanup deletes it.
    TestWindow *window = nullptr;

private slots:
    void initTestCase()
    {
        // One certificate is made for the whole run and trusted by default, so the client accepts
        // the TLS test servers that use it.
        m_certificate = TestCertificate::make();
        QVERIFY2(!m_certificate.isNull(), "openssl could not make a test certificate");
        m_certificate.trustByDefault();
    }

    void init()
    {
        // Each test gets a new window and default preferences, with UpdateCheck set to 1.
        window = new TestWindow;
        *Pref = prefa();
        Pref->UpdateCheck = 1;
    }

    void cleanup()
    {
        delete window;
        window = nullptr;
        // Default hosts are restored so the next test does not reach a server that is already
        // gone.
        Hosts::set(Hosts());
    }

    void loginProbe_data()
    {
        // cookie is the stored NarouCookie; loggedIn is what MP_Login returns; requestSent says
        // whether a login request reaches the server.
        QTest::addColumn<QString>("cookie");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("requestSent");

        // A stored cookie that starts with userl=, in any letter case and even with no value,
        // counts as logged in, and nothing is sent.
        QTest::newRow("stored login cookie") << "userl=abc" << "id" << "pw" << true << false;
        QTest::newRow("in capitals") << "USERL=abc" << "" << "" << true << false;
        QTest::newRow("name and = alone") << "userl=" << "" << "" << true << false;
        // A leading blank means the cookie does not start with userl=, so with credentials set a
        // request is sent.
        QTest::newRow("space in front") << " userl=abc" << "id" << "pw" << false << true;
        QTest::newRow("another cookie") << "ses=1" << "id" << "pw" << false << true;
        QTest::newRow("no cookie, credentials") << "" << "id" << "pw" << false << true;
        // Without both an ID and a password no request goes out, and the user is sent to the
        // settings.
        QTest::newRow("no credentials") << "" << "" << "" << false << false;
        QTest::newRow("ID without password") << "" << "id" << "" << false << false;
        // The cookie here is not a login one and the ID is missing, so the settings are shown
        // again.
        QTest::newRow("password without ID") << " userl=x" << "" << "pw" << false << false;
    }

    void loginProbe()
    {
        QFETCH(QString, cookie);
        QFETCH(bool, loggedIn);
        QFETCH(bool, requestSent);
        TestServer server;
        QVERIFY(server.listenTls(m_certificate));
        // An empty reply that keeps the connection open leaves the login pending, so nothing it
        // would store can disturb the checks.
        server.enqueue(TestServer::Reply{{}, false}); // the login stays pending
        Hosts hosts;
        hosts.login = server.hostPort();
        Hosts::set(hosts);
        Pref->NarouCookie = cookie;
        QFETCH(QString, id);
        QFETCH(QString, password);
        Pref->UserID = id;
        Pref->Password = password;
        // The test starts on tab 0 so that a switch to tab 2 can be seen.
        window->TabPanel1->setValue(0);

        ScriptedDesktop desktop;
        // MP_Login returns true only when it finds a stored login cookie.
        QCOMPARE(window->MP_Login(), loggedIn);
        // A probe that finds no login clears the stored cookie.
        QCOMPARE(Pref->NarouCookie, loggedIn ? cookie : QString());
        const bool sentToSettings = !loggedIn && !requestSent;
        QCOMPARE(desktop.shown, sentToSettings ? QStringList{NoLoginMessage} : QStringList());
        QCOMPARE(window->TabPanel1->value(), sentToSettings ? 2 : 0);
        // The server must see one request in time; otherwise nothing may ever have connected to
        // it.
        if (requestSent)
            QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, MustComeMs);
        else
            QCOMPARE(server.connectionCount, 0);
    }

    void loginPostAndItsCookie()
    {
        TestServer server;
        QVERIFY(server.listenTls(m_certificate));
        server.enqueue(TestServer::answer("HTTP/1.1 200 OK",
                                          {"Set-Cookie: ses=s1; path=/", "Set-Cookie: userl=L0G1N; expires=x; path=/",
                                           "Set-Cookie: other=o"},
                                          "<html></html>"));
        Hosts hosts;
        hosts.login = server.hostPort();
        Hosts::set(hosts);
        // A non-ASCII character and an ampersand in the ID, and an equals sign and a blank in the
        // password, exercise the form encoding.
        Pref->UserID = QString::fromUtf8("\xe3\x81\x82" "b&c");
        Pref->Password = QStringLiteral("p=q w");

        // The probe starts the login and returns false; the cookie is stored later, when the
        // answer arrives.
        QVERIFY(!window->MP_Login());
        // Of the three cookies only the login pair is stored, without its attributes.
        QTRY_COMPARE_WITH_TIMEOUT(Pref->NarouCookie, QStringLiteral("userl=L0G1N"), MustComeMs);
        QCOMPARE(window->Label25->text(), QStringLiteral("OK"));

        // In the form body the UTF-8 bytes become %E3%81%82, & becomes %26, = becomes %3D and the
        // blank becomes %20, not +.
        const QByteArray body = "narouid=%E3%81%82b%26c&pass=p%3Dq%20w";
        // The whole request is fixed: a POST over 1.1 that asks to close, a Host line with the
        // address alone, the form type and the body's length.
        QCOMPARE(server.requests, QList<QByteArray>{
            "POST /login/login/ HTTP/1.1\r\nConnection: Close\r\nHost: 127.0.0.1\r\n"
            "User-Agent: Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko / ja-JP\r\n"
            "Accept-Language: ja,en-us\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body});
        // The next probe finds the stored login.
        QVERIFY(window->MP_Login());
    }

    // The site's answer to the login is a redirect that sets the cookie. When
    // the hop after it fails (here nothing listens where it leads), the
    // cookie is stored all the same, and the status line does not call the
    // login failed.
    void loginCookieBeforeAFailedHop()
    {
        TestServer server;
        QVERIFY(server.listenTls(m_certificate));
        // The port of a server that listened a moment ago; the probe server closes at the end of
        // the block, so nothing answers there.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        // The redirect sets the login cookie and leads to the closed port.
        server.enqueue(TestServer::answer("HTTP/1.1 302 Found",
                                          {"Set-Cookie: ses=s1; path=/", "Set-Cookie: userl=L0G1N; path=/",
                                           "Location: https://127.0.0.1:" + QByteArray::number(closedPort) + "/mypage/"},
                                          {}));
        loginAt(server);
        // The status line is cleared so that any failure text the login writes would show.
        window->Label7->clear();

        // InfoDownloadSocket3 carries the login, and its one DownloadError is the failed hop.
        QSignalSpy failed(window->InfoDownloadSocket3, &InfoDownloadSocket::DownloadError);
        QVERIFY(!window->MP_Login());
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, MustComeMs);
        QCOMPARE(Pref->NarouCookie, QStringLiteral("userl=L0G1N"));
        QCOMPARE(window->Label25->text(), QStringLiteral("OK"));
        QVERIFY2(window->Label7->text().isEmpty(), qPrintable(window->Label7->text()));
    }

    // The login is read from the answers' own headers, in any packet size:
    // the site answers with a redirect that sets a session cookie, and the
    // page it leads to sets the login, whatever the redirect's body; interim
    // answers before an answer say nothing of the login; a 206 answer's body
    // is body. A connection that ends before a final answer's header has
    // ended brought no answer: nothing of it is read as a cookie, and the
    // failure is told as such, not as a wrong password.
    void loginCookieInAnyPackets_data()
    {
        QTest::addColumn<QList<QByteArray>>("answers"); // one per connection; $HOST stands for the server
        QTest::addColumn<qsizetype>("size");            // of the packets; 0: whole
        QTest::addColumn<QString>("cookie");
        QTest::addColumn<QString>("status");            // the status line afterwards
        // moved builds the site's redirect: a session cookie and a Location back to the server,
        // with any body.
        const auto moved = [](const QByteArray &body) {
            return TestServer::answer("HTTP/1.1 302 Found",
                                      {"Set-Cookie: ses=s1; path=/", "Location: https://$HOST/mypage/"}, body);
        };
        const QByteArray page = TestServer::answer("HTTP/1.1 200 OK", {"Set-Cookie: userl=R; path=/"}, "welcome");
        // An interim 103 answer that sets no cookies.
        const QByteArray hints = "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload; as=style\r\n\r\n";
        const QByteArray proceed = "HTTP/1.1 100 Continue\r\n\r\n";
        // A 103 that sets a login cookie; its lines must not count toward the final answer's
        // cookies.
        const QByteArray cookieHints = "HTTP/1.1 103 Early Hints\r\nSet-Cookie: a=1\r\nSet-Cookie: userl=evil\r\n\r\n";
        const QByteArray welcome =
            TestServer::answer("HTTP/1.1 200 OK", {"Set-Cookie: ses=s1; path=/", "Set-Cookie: userl=R; path=/"},
                               "welcome");
        // A header with nothing after it that looks like an answer setting a login, used as the
        // body of other answers.
        const QByteArray fakeAnswer = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: userl=evil\r\n\r\n";
        // The status line text for a final answer that carries no login cookie.
        const QString noCookie = QStringLiteral("ログインできませんでした：")
                                 + QStringLiteral("応答にログインのクッキーがありません（ID とパスワードを確認してください）");
        // The status line text for when no final answer's header was read.
        const QString noAnswer = QStringLiteral("ログインできませんでした：応答が途中で切れたか、届きませんでした");
        // A header cut off inside the login cookie's line, with no blank line after it.
        const QByteArray cutCookie = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nSet-Cookie: ses=s2; path=/\r\n"
                                     "Set-Cookie: userl=GO";
        // Header names are read in any letter case, each line counting once.
        const auto cased = [](const char *first, const char *second) {
            return TestServer::answer("HTTP/1.1 200 OK",
                                      {first + QByteArray(": ses=s2; path=/"), second + QByteArray(": userl=C; path=/")},
                                      "ok");
        };
        const QByteArray lowerHints = "HTTP/1.1 103 Early Hints\r\nset-cookie: a=1\r\nset-cookie: userl=evil\r\n\r\n";
        // Each row runs whole, in 1-byte packets and in 7-byte packets, so the splits fall inside
        // lines and line ends.
        for (const qsizetype size : {0, 1, 7}) {
            // The suffix keeps row names unique across the three packet sizes.
            const QByteArray split = size == 0 ? QByteArray(" / whole") : " / " + QByteArray::number(size);
            const auto row = [&](const char *name, const QList<QByteArray> &answers, const char *cookie,
                                 const QString &status = QString()) {
                QTest::newRow((name + split).constData()) << answers << size << QString::fromLatin1(cookie) << status;
            };
            // The redirect's body, whatever it holds, is skipped; the cookie comes from the page
            // the redirect leads to.
            row("redirect with a body", {moved("moved"), page}, "userl=R");
            row("redirect without a body", {moved({}), page}, "userl=R");
            row("redirect whose body reads like an answer", {moved(fakeAnswer), page}, "userl=R");
            row("103 Early Hints before the answer", {hints + welcome}, "userl=R");
            row("100 Continue before the answer", {proceed + welcome}, "userl=R");
            row("103 setting cookies before the answer", {cookieHints + welcome}, "userl=R");
            row("100 before a redirect, then the page", {proceed + moved({}), page}, "userl=R");
            // A 206 body is body even when it reads as a header, so only the ses cookie is seen
            // and no login.
            row("206 whose body reads like an answer setting the login",
                {TestServer::answer("HTTP/1.1 206 Partial Content", {"Set-Cookie: ses=s1"}, fakeAnswer)}, "",
                noCookie);
            // An interim answer followed by the close gives no final answer.
            row("100 Continue, then the close", {proceed}, "", noAnswer);
            row("a login cookie's line cut by the close", {cutCookie}, "", noAnswer);
            row("100, then a login cookie's line cut by the close", {proceed + cutCookie}, "", noAnswer);
            row("a login cookie in a header cut before its blank line",
                {"HTTP/1.1 200 OK\r\nSet-Cookie: ses=s2\r\nSet-Cookie: userl=GO; path=/\r\n"}, "", noAnswer);
            // The second connection closes before sending a byte, so the redirect's session cookie
            // alone counts for nothing.
            row("redirect, then a connection closed with no byte", {moved({}), {}}, "", noAnswer);
            row("100, then a status line cut before its code", {proceed + "HTTP/1.1 1"}, "", noAnswer);
            row("100, then HTT", {proceed + "HTT"}, "", noAnswer);
            row("100, then bytes that are no status line", {proceed + "Set-Cookie: a=1\r\nSet-Cookie: userl=X\r\n\r\n"},
                "", noAnswer);
            // A four-digit code makes no status line, so the bytes after the 100 bring no answer.
            row("100, then a four-digit status line", {proceed + "HTTP/1.1 1000 X"}, "", noAnswer);
            // Cutting three bytes off the body leaves the header whole, so the login is still
            // read.
            row("the login's header whole, its body cut by the close", {welcome.left(welcome.size() - 3)}, "userl=R");
            row("both lines in lower case", {cased("set-cookie", "set-cookie")}, "userl=C");
            row("both lines in capitals", {cased("SET-COOKIE", "SET-COOKIE")}, "userl=C");
            row("the first line as usual, the second in lower case", {cased("Set-Cookie", "set-cookie")}, "userl=C");
            row("the first line in lower case, the second in capitals", {cased("set-cookie", "SET-COOKIE")}, "userl=C");
            // The redirect's lower-case line counts as the first Set-Cookie line, so the page's
            // line is the second.
            row("a lower-case redirect's line counts first",
                {TestServer::answer("HTTP/1.1 302 Found", {"set-cookie: ses=s1", "location: https://$HOST/mypage/"}, {}),
                 TestServer::answer("HTTP/1.1 200 OK", {"sEt-CoOkIe: userl=R; path=/"}, "welcome")},
                "userl=R");
            row("103 setting lower-case cookies before the answer", {lowerHints + welcome}, "userl=R");
            row("a lower-case login line cut by the close",
                {"HTTP/1.1 200 OK\r\nset-cookie: ses=s2; path=/\r\nset-cookie: userl=GO"}, "", noAnswer);
            row("206 whose body sets the login in lower case",
                {TestServer::answer("HTTP/1.1 206 Partial Content", {"set-cookie: ses=s1"},
                                    "HTTP/1.1 200 OK\r\nset-cookie: userl=evil\r\n\r\n")},
                "", noCookie);
            // The 103 is cut off before its header ends, so its login cookie is never read.
            row("redirect, then a 103 cut short setting the login, then the close",
                {moved({}), "HTTP/1.1 103 Early Hints\r\nSet-Cookie: userl=EVIL; path=/"}, "", noAnswer);
            // A line is a Set-Cookie line by its name alone: the text
            // "set-cookie:" in another name, in a value, in the reason text or
            // in a cookie's attributes is no cookie.
            const auto lines = [](const QList<QByteArray> &headerLines, const QByteArray &status = "HTTP/1.1 200 OK") {
                // Wraps the given header lines in a single answer, with a 200 status line unless
                // another is given.
                return QList<QByteArray>{TestServer::answer(status, headerLines, "welcome")};
            };
            const QByteArray ses = "Set-Cookie: ses=s2; path=/";
            const QByteArray login = "Set-Cookie: userl=G; path=/";
            row("a name that ends in set-cookie, in lower case", lines({"x-set-cookie: xa=b", ses, login}), "userl=G");
            row("a name that ends in SET-COOKIE, between the two", lines({ses, "X-SET-COOKIE: xa=b", login}), "userl=G");
            row("a value that holds set-cookie:", lines({"X-Note: set-cookie: evil=1", ses, login}), "userl=G");
            row("a reason text that holds set-cookie:", lines({ses, login}, "HTTP/1.1 200 set-cookie: ok"), "userl=G");
            row("a cookie attribute that holds set-cookie:",
                lines({"Set-Cookie: ses=s2; Comment=set-cookie:x", login}), "userl=G");
            row("a name that ends in Set-Cookie", lines({"X-Set-Cookie: xa=b", ses, login}), "userl=G");
            row("a value that holds Set-Cookie:", lines({"X-Note: Set-Cookie: evil=1", ses, login}), "userl=G");
            row("a redirect's Location that holds set-cookie:",
                {TestServer::answer("HTTP/1.1 302 Found", {"Location: https://$HOST/set-cookie:/x"}, {}),
                 TestServer::answer("HTTP/1.1 200 OK", {"Old-Set-Cookie: o=1", ses, login}, "welcome")},
                "userl=G");
            // A CR inside the login line makes its pair unusable, so no login is stored.
            row("a login line holding a bare CR", lines({ses, "Set-Cookie: userl=G\rX-Injected: 1; path=/"}), "",
                noCookie);
            // Only the exact name Set-Cookie counts, so this answer has no Set-Cookie line at all.
            row("only other names hold set-cookie", lines({"x-set-cookie: a=1", "Old-Set-Cookie: userl=evil"}), "",
                noCookie);
        }
    }

    void loginCookieInAnyPackets()
    {
        QFETCH(QList<QByteArray>, answers);
        QFETCH(qsizetype, size);
        QFETCH(QString, cookie);
        TestServer server;
        QVERIFY(server.listenTls(m_certificate));
        for (const QByteArray &answer : answers)
            server.enqueue(TestServer::inPackets(QByteArray(answer).replace("$HOST", server.hostPort().toUtf8()), size));
        loginAt(server);
        window->Label7->clear();
        // In every row, success or not, the login socket's Soce fires once when the exchange is
        // over.
        QSignalSpy texts(window->InfoDownloadSocket3, &InfoDownloadSocket::Soce);

        QVERIFY(!window->MP_Login());
        QTRY_COMPARE_WITH_TIMEOUT(texts.size(), 1, MustComeMs);
        // Every queued answer was asked for, so each redirect was followed by exactly one request.
        QCOMPARE(server.requests.size(), answers.size());
        QCOMPARE(Pref->NarouCookie, cookie);
        // The OK label stands exactly when a cookie was stored.
        QCOMPARE(window->Label25->text(), cookie.isEmpty() ? QString() : QStringLiteral("OK"));
        QTEST(window->Label7->text(), "status");
    }

    void loginThatYieldsNoCookie()
    {
        TestServer server;
        QVERIFY(server.listenTls(m_certificate));
        // A 200 answer that sets only a session cookie stands for a wrong password.
        server.enqueue(TestServer::answer("HTTP/1.1 200 OK", {"Set-Cookie: ses=s1"}, "wrong password"));
        loginAt(server);
        // Preset so the check below can see the login clear it.
        window->Label25->setText(QStringLiteral("OK"));

        QVERIFY(!window->MP_Login());
        // The login clears the cookie and the line when it starts: what
        // counts is what stands once the answer has been read.
        QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(),
                                  QStringLiteral("ログインできませんでした：応答にログインのクッキーがありません"
                                                 "（ID とパスワードを確認してください）"),
                                  MustComeMs);
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(window->Label25->text().isEmpty());
        QVERIFY(Pref->NarouCookie.isEmpty());
    }

    // A site that accepts the login and then says nothing: the login gives
    // up after its time-out and says so.
    void silentLoginTimesOut()
    {
        TestServer server;
        QVERIFY(server.listenTls(m_certificate));
        // Every request gets an empty reply, and the connection is left open.
        server.setHandler([](const QByteArray &) { return TestServer::Reply{{}, false}; }); // never answers
        loginAt(server);
        // The window's time-out is handed on to the login socket, as the next check shows.
        window->PageClientTimeOut = 300;

        QVERIFY(!window->MP_Login());
        QCOMPARE(window->InfoDownloadSocket3->TimeOut, 300.0);
        QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), QStringLiteral("ログインできませんでした：タイムアウト"),
                                  MustComeMs);
        // A timed-out login stores no cookie and leaves the label empty.
        QVERIFY(Pref->NarouCookie.isEmpty());
        QVERIFY(window->Label25->text().isEmpty());
    }

    // A login that fails says why on the status line, without a box, after
    // "リスト取得" and after "一括ダウンロード"; each press tries again, and
    // a login that then goes through clears the line.
    void failedLoginSaysWhy_data()
    {
        // failure picks how the login host is set up below; reason is the text expected after the
        // fixed prefix on the status line.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no connection") << "refused" << "サーバーに接続できません";
        QTest::newRow("certificate not trusted") << "untrusted" << "サーバーの証明書を信頼できません";
        QTest::newRow("no login cookie") << "wrong password"
                                         << "応答にログインのクッキーがありません（ID とパスワードを確認してください）";
        QTest::newRow("unreadable framing") << "chunked twice" << "Transfer-Encoding不正（本文の終わりが読めません）";
    }
    void failedLoginSaysWhy()
    {
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        // A fake site answers everything the buttons need and holds one novel; only the login host
        // changes from row to row.
        FakeSite site;
        QVERIFY(site.start());
        site.useAsHosts();
        site.addNovel(FakeSite::sampleNovel(QStringLiteral("n0001aa"), 501, 1));
        TestServer untrusted;
        TestServer framing;
        Hosts hosts = Hosts::current();
        // A server that listens only inside this block; once it is gone, a connection to its port
        // is refused.
        if (failure == QLatin1String("refused")) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            hosts.login = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
        } else if (failure == QLatin1String("untrusted")) {
            // A second certificate that is made but never trusted, so the TLS handshake fails.
            const TestCertificate other = TestCertificate::make();
            QVERIFY(!other.isNull());
            QVERIFY(untrusted.listenTls(other));
            hosts.login = untrusted.hostPort();
        } else if (failure == QLatin1String("chunked twice")) {
            QVERIFY(framing.listenTls(site.certificate()));
            // Every request is answered with chunked named twice, which leaves the body's end
            // unreadable.
            framing.setHandler([](const QByteArray &) {
                return TestServer::Reply{{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, chunked\r\n\r\n0\r\n\r\n"}};
            });
            hosts.login = framing.hostPort();
        }
        Hosts::set(hosts);
        Pref->UserID = site.loginId;
        // Only the wrong-password row uses a password the fake site does not accept.
        Pref->Password = failure == QLatin1String("wrong password") ? QStringLiteral("wrong") : site.loginPassword;
        ScriptedDesktop desktop;
        // This is the condition the version check leaves for a normal service, as versionDecision
        // shows.
        window->p_Condition = 1;
        // The novel code the buttons work on.
        window->TextField2->setText(QStringLiteral("n0001aa"));

        // Both buttons are pressed in turn, each starting its own login, and the status line is
        // cleared first so the text must come again.
        for (QPushButton *button : {window->PushButton2, window->PushButton10}) {
            window->Label7->clear();
            // Enabled before each click, since a click does nothing on a disabled button.
            button->setEnabled(true);
            button->click();
            QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), QStringLiteral("ログインできませんでした：") + reason, MustComeMs);
            // A failed login never shows a dialog.
            QCOMPARE(desktop.shown, QStringList());
            QVERIFY(Pref->NarouCookie.isEmpty());
        }
        // Two connections show that each press tried the login again.
        if (failure == QLatin1String("untrusted"))
            QCOMPARE(untrusted.connectionCount, 2);
        if (failure != QLatin1String("wrong password"))
            return;
        // The wrong password reached the site's login twice, once for each button.
        QCOMPARE(site.requestsTo(FakeSite::Role::Login).size(), 2);
        Pref->Password = site.loginPassword;
        // With the right password a third press logs in, the cookie is stored and the status line
        // ends up empty.
        window->PushButton2->click();
        QTRY_COMPARE_WITH_TIMEOUT(Pref->NarouCookie, site.loginCookie, MustComeMs);
        QCOMPARE(window->Label7->text(), QString());
    }

    void setCookieFromAnswer_data()
    {
        // answer goes straight to the login socket's handler; cookie is what NarouCookie holds
        // afterwards; label is Label25's text.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("cookie");
        QTest::addColumn<QString>("label");

        // The cookie taken is the pair from the second Set-Cookie line, cut at its semicolon.
        QTest::newRow("second of two") << QByteArray("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: userl=X; path=/\r\n\r\n")
                                       << "userl=X" << "OK";
        QTest::newRow("second of three")
            << QByteArray("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: USERL=Y;\r\nSet-Cookie: c=3\r\n\r\n")
            << "USERL=Y" << "OK";
        // With a single Set-Cookie line there is no second one, so the stored cookie is cleared.
        QTest::newRow("only one") << QByteArray("HTTP/1.1 200 OK\r\nSet-Cookie: userl=Z\r\n\r\n") << "" << "";
        QTest::newRow("second ends at its line end")
            << QByteArray("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: userl=W\r\nX-Next: v; w\r\n\r\nbody")
            << "userl=W" << "OK";
        QTest::newRow("names in other letter cases count")
            << QByteArray("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nset-cookie: userl=V\r\n\r\n") << "userl=V" << "OK";
        // One line in capitals is still only one line.
        QTest::newRow("one line in capitals is one line")
            << QByteArray("HTTP/1.1 200 OK\r\nSET-COOKIE: userl=U\r\nX-A: 1\r\n\r\n") << "" << "";
        // A second pair that is not a login is stored all the same, but the label stays empty.
        QTest::newRow("second is not a login")
            << QByteArray("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\n\r\n") << "b=2" << "";
        // The Set-Cookie lines of a redirect's header and of the header after it are counted in
        // order, so the page's line is the second.
        QTest::newRow("redirect header counts first")
            << QByteArray("HTTP/1.1 302 Found\r\nSet-Cookie: a=1\r\nLocation: /\r\n\r\n"
                          "HTTP/1.1 200 OK\r\nSet-Cookie: userl=R; path=/\r\n\r\n")
            << "userl=R" << "OK";
        // An empty answer clears both the cookie and the label.
        QTest::newRow("empty answer") << QByteArray() << "" << "";
        // Text after the blank line is body and adds no Set-Cookie line.
        QTest::newRow("body text is no header")
            << QByteArray("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n\r\n<p>Set-Cookie: userl=evil; path=/</p>") << ""
            << "";
        // With bare LF ends the header still stops at the first blank line, and the later text is
        // body.
        QTest::newRow("bare LF header, body after it")
            << QByteArray("HTTP/1.1 200 OK\nSet-Cookie: a=1\nSet-Cookie: userl=L\n\nSet-Cookie: userl=B;") << "userl=L"
            << "OK";
        QTest::newRow("set-cookie: in another name, a value, the reason and an attribute")
            << QByteArray("HTTP/1.1 200 set-cookie: ok\r\nX-Set-Cookie: x=1\r\nX-Note: Set-Cookie: n=1\r\n"
                          "Set-Cookie: a=1; Comment=set-cookie:c\r\nSet-Cookie: userl=G\r\n\r\n")
            << "userl=G" << "OK";
        // The continuation line joins the second line's value, and the pair is still cut before
        // the semicolon.
        QTest::newRow("a folded line goes on after one blank")
            << QByteArray("HTTP/1.1 200 OK\nSet-Cookie: a=1\nSet-Cookie: userl=F\n ; path=/\n\n") << "userl=F" << "OK";
        // A blank before the colon still makes a Set-Cookie line, in the jar as well.
        QTest::newRow("a blank before the colon reads as the jar reads it")
            << QByteArray("HTTP/1.1 200 OK\r\nSet-Cookie : a=1\r\nSet-Cookie: userl=S\r\n\r\n") << "userl=S" << "OK";
        QTest::newRow("a login pair holding a bare CR is no cookie")
            << QByteArray("HTTP/1.1 200 OK\nSet-Cookie: a=1\nSet-Cookie: userl=G\rX-Injected: 1; path=/\n\n") << ""
            << "";
        QTest::newRow("a login pair holding a control byte is no cookie")
            << QByteArray("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: userl=\x01G\r\n\r\n") << "" << "";
        QTest::newRow("a control byte behind the pair")
            << QByteArray("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: userl=G; x=\x01\r\n\r\n") << "" << "";
        // Only the line whose pair is stored is checked for control bytes, so one in the first
        // line does not matter.
        QTest::newRow("a control byte in the first line")
            << QByteArray("HTTP/1.1 200 OK\r\nSet-Cookie: a=\x01\r\nSet-Cookie: userl=G\r\n\r\n") << "userl=G" << "OK";
        // The final answer sets nothing and its body text is no header, so only one Set-Cookie
        // line exists.
        QTest::newRow("redirect, then a body that names a cookie")
            << QByteArray("HTTP/1.1 302 Found\r\nSet-Cookie: a=1\r\nLocation: /\r\n\r\n"
                          "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\nSet-Cookie: userl=evil;")
            << "" << "";
    }

    void setCookieFromAnswer()
    {
        QFETCH(QByteArray, answer);
        // Preset values that each row must overwrite or clear.
        Pref->NarouCookie = QStringLiteral("old");
        window->Label25->setText(QStringLiteral("OK"));
        // The handler is called directly, with no socket involved.
        window->InfoDownloadSocket3_Soce(answer);
        QTEST(Pref->NarouCookie, "cookie");
        QTEST(window->Label25->text(), "label");
        // What the login stores is a cookie that the page client's jar keeps
        // from the same answer.
        QStringList jar;
        // Cross-check: each head found in the answer goes through the jar, and the pairs kept
        // there are compared with what the login stored.
        for (const HttpHeader::Head &head : InfoReception::heads(answer))
            HttpCookies::collect(jar, QStringLiteral("origin"), head);
        QStringList pairs;
        // A jar entry holds fields split by the character 1; from the second field on, the text
        // before the first semicolon is the name=value pair.
        for (const QString &entry : std::as_const(jar))
            pairs.append(entry.section(QChar(1), 1).section(u';', 0, 0).trimmed());
        QVERIFY2(Pref->NarouCookie.isEmpty() || pairs.contains(Pref->NarouCookie), qPrintable(pairs.join(u' ')));
    }

    void updateRequestAndReply()
    {
        TestServer server;
        // The version check goes over plain HTTP, so this server uses no TLS.
        QVERIFY(server.listen());
        // Chunked, in pieces, with the connection left open.
        const QByteArray header = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        // The chunks carry 4, 2 and 3 bytes, and the packets break between a CR and its LF;
        // joined, they give the body 22251, an LF, then end.
        server.enqueue(TestServer::Reply{{header + "4\r\n2225\r", "\n2\r\n1\n\r", "\n3\r\nend\r\n0\r\n\r\n"}, false});
        makerAt(server);

        ModalDesktop desktop;
        // The one dialog is answered with its action, which opens the download page.
        desktop.choices.enqueue(Desktop::Choice::Action);
        // The time-out is longer than the waits below so it cannot end the exchange, and the value
        // is passed on to InfoDownloadSocket4.
        window->PageClientTimeOut = 4.0 * MustComeMs + 1;
        window->MP_UpdateCheck();
        QCOMPARE(window->InfoDownloadSocket4->TimeOut, 4.0 * MustComeMs + 1);
        // After the first dialog, a wait longer than ModalDesktop's 300 ms loop shows that no
        // second dialog follows.
        QTRY_COMPARE_WITH_TIMEOUT(desktop.dialogs.size(), 1, MustComeMs);
        QTest::qWait(400);
        QCOMPARE(desktop.dialogs.size(), 1);
        // In body 22251, code 2 asks for an update and 225 is newer than 220, so the
        // required-update dialog shows.
        QCOMPARE(desktop.shown, QStringList{Newer + u'|' + MustDownload});
        // Condition 2 comes from the body's first byte and queue maximum 1 from its fifth.
        QCOMPARE(window->p_Condition, qint64(2));
        QCOMPARE(window->p_SaidaiSu, qint64(1));
        // Taking the action opens the download page on the maker's host over http.
        QCOMPARE(desktop.openedUrls, QStringList{QStringLiteral("http://") + server.hostPort() + QStringLiteral("/yomikago.html")});
        // The check is a GET over 1.1 that asks to close, with the build number 220 in the
        // User-Agent line.
        QCOMPARE(server.requests, QList<QByteArray>{
            "GET /yomikago/update.html HTTP/1.1\r\nConnection: Close\r\nHost: 127.0.0.1\r\n"
            "User-Agent: Yomikago 220\r\nAccept-Language: ja,en-us\r\n\r\n"});
    }

    void stoppedServiceShowsOneDialog_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // One answer is framed by its length, the other by an HTTP/1.0 close.
        QTest::newRow("with length") << reply("0300\n<b>maintenance</b>\n");
        QTest::newRow("ended by the close") << QByteArray("HTTP/1.0 200 OK\r\n\r\n0300\n<b>maintenance</b>\n");
    }

    void stoppedServiceShowsOneDialog()
    {
        QFETCH(QByteArray, answer);
        TestServer server;
        QVERIFY(server.listen());
        server.enqueue(answer);
        makerAt(server);
        ModalDesktop desktop;
        window->MP_UpdateCheck();
        QTRY_COMPARE_WITH_TIMEOUT(desktop.dialogs.size(), 1, MustComeMs);
        QTest::qWait(400);
        QCOMPARE(desktop.dialogs.size(), 1);
        // Code 0 means the service is stopped.
        QCOMPARE(window->p_Condition, qint64(0));
        const Desktop::MessageDialog &dialog = desktop.dialogs.first();
        QCOMPARE(dialog.message, Stopped);
        // The explanation is the body's second line.
        QCOMPARE(dialog.explanation, QStringLiteral("<b>maintenance</b>"));
        // The dialog has a single OK button and no cancel.
        QCOMPARE(dialog.actionCaption, QStringLiteral("OK"));
        QVERIFY(dialog.cancelCaption.isEmpty());
    }

    // The reply is the body of the last answer, the one a redirect leads to.
    // An answer whose body's end cannot be told, or whose status failed, is
    // no reply, whatever its body holds; a body ends at its length. In any
    // packet size.
    void versionReplyInAnyPackets_data()
    {
        QTest::addColumn<QList<QByteArray>>("answers"); // one per request: a redirect, then the reply
        QTest::addColumn<qsizetype>("size");            // of the packets; 0: whole
        QTest::addColumn<int>("error");                 // -1: none
        QTest::addColumn<qint64>("condition");
        QTest::addColumn<qint64>("queueMaximum");
        QTest::addColumn<QStringList>("shown");
        // The error numbers the version socket is expected to report for the two framing failures.
        const int unreadable = InfoDownloadSocket::FramingUnreadable;
        const int malformed = InfoDownloadSocket::LengthUnknown;
        // Chunked data whose undecoded bytes begin with 0, so reading them without the framing
        // would look like a stopped service.
        const QByteArray stoppedChunks = "011\r\n1999\r\nnew build\r\n\r\n0\r\n\r\n";
        // A redirect with a 5-byte body that leads to the second update page.
        const QByteArray moved = "HTTP/1.1 302 Found\r\nLocation: /yomikago/update2.html\r\nContent-Length: 5\r\n\r\nmoved";
        const QByteArray movedEmpty = "HTTP/1.1 301 Moved\nLocation: /yomikago/update2.html\nContent-Length: 0\n\n";
        const QByteArray hints = "HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n";
        // Rows that change nothing keep condition 1 and queue maximum 5 and show no dialog.
        const QStringList none;
        const QStringList closed{Stopped + u'|' + QStringLiteral("closed")};
        for (const qsizetype size : {0, 1, 7}) {
            const QByteArray split = size == 0 ? QByteArray(" / whole") : " / " + QByteArray::number(size);
            const auto row = [&](const char *name, const QList<QByteArray> &answers) -> QTestData & {
                return QTest::newRow((name + split).constData()) << answers << size;
            };
            // chunked;x= has an empty parameter, so the framing is unreadable and nothing of the
            // body is used.
            row("coding that cannot be read, chunks that read as stopped",
                {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked;x=\r\n\r\n" + stoppedChunks})
                << unreadable << qint64(1) << qint64(5) << none;
            row("empty coding beside a length",
                {"HTTP/1.1 200 OK\r\nTransfer-Encoding:\r\nContent-Length: 100\r\n\r\n0399\nclosed\n"})
                << unreadable << qint64(1) << qint64(5) << none;
            row("unusable length", {"HTTP/1.1 200 OK\nContent-Length: 12\x0b\n\n0399\nclosed\n"})
                << malformed << qint64(1) << qint64(5) << none;
            // Content-Length 4 keeps 1220 and drops the 3, so the queue digit is missing and the
            // maximum stays 5.
            row("queue digit beyond the length", {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n12203"})
                << -1 << qint64(1) << qint64(5) << none;
            // A failed status reports its error, and its body is not read.
            row("404 whose body reads as stopped", {"HTTP/1.1 404 Not Found\r\nContent-Length: 12\r\n\r\n0399\nclosed\n"})
                << int(InfoDownloadSocket::NotFound) << qint64(1) << qint64(5) << none;
            row("404 whose body names a queue maximum", {"HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\n12997"})
                << int(InfoDownloadSocket::NotFound) << qint64(1) << qint64(5) << none;
            row("403 whose body asks for an update", {"HTTP/1.1 403 Forbidden\r\nContent-Length: 4\r\n\r\n2999"})
                << int(InfoDownloadSocket::Forbidden) << qint64(1) << qint64(5) << none;
            // Body 03999: code 0 stops the service, 9 is the queue maximum, and the message is the
            // second line.
            row("stopped, behind a redirect with a body", {moved, reply("03999\nclosed\n")})
                << -1 << qint64(0) << qint64(9) << closed;
            // A bare-LF redirect with an empty body is passed over as well.
            row("stopped, behind a bare-LF redirect of length 0", {movedEmpty, reply("03999\nclosed\n")})
                << -1 << qint64(0) << qint64(9) << closed;
            // Body 22997: code 2 with 299, newer than 220, gives condition 2, and 7 is the queue
            // maximum.
            row("update required, behind a redirect", {moved, reply("22997")})
                << -1 << qint64(2) << qint64(7) << QStringList{Newer + u'|' + MustDownload};
            // Interim answers before the reply are passed over; 101 is none.
            row("stopped, behind a 100", {"HTTP/1.1 100 Continue\r\n\r\n" + reply("03999\nclosed\n")})
                << -1 << qint64(0) << qint64(9) << closed;
            row("update required, behind a 103 and a redirect", {hints + moved, reply("22997")})
                << -1 << qint64(2) << qint64(7) << QStringList{Newer + u'|' + MustDownload};
            // A 101 is not passed over as interim; its status is reported as not handled.
            row("101 before a reply that reads as stopped",
                {"HTTP/1.1 101 Switching Protocols\r\n\r\n" + reply("03999\nclosed\n")})
                << int(InfoDownloadSocket::StatusNotHandled) << qint64(1) << qint64(5) << none;
            // A 206 reply is read; bytes that only begin like a status line are none.
            row("stopped, in a 206", {"HTTP/1.1 206 Partial Content\r\nContent-Length: 5\r\n\r\n03999"})
                << -1 << qint64(0) << qint64(9) << QStringList{Stopped + u'|'};
            // HTTX makes no status line, so there is no reply and no error.
            row("HTTX before a reply that reads as stopped", {"HTTX/1.1 200 OK\r\nContent-Length: 5\r\n\r\n03999"})
                << -1 << qint64(1) << qint64(5) << none;
            // A connection that ends before a reply's header has ended brought no reply.
            row("a 100, then the close", {"HTTP/1.1 100 Continue\r\n\r\n"})
                << int(InfoDownloadSocket::StatusNotHandled) << qint64(1) << qint64(5) << none;
            // The second connection sends nothing, so no reply header arrives.
            row("a redirect, then a connection closed with no byte", {moved, {}})
                << int(InfoDownloadSocket::StatusNotHandled) << qint64(1) << qint64(5) << none;
            row("a redirect to a 404 whose body reads as stopped",
                {moved, "HTTP/1.1 404 Not Found\r\nContent-Length: 12\r\n\r\n0399\nclosed\n"})
                << int(InfoDownloadSocket::NotFound) << qint64(1) << qint64(5) << none;
        }
    }

    void versionReplyInAnyPackets()
    {
        QFETCH(QList<QByteArray>, answers);
        QFETCH(qsizetype, size);
        QFETCH(int, error);
        TestServer server;
        QVERIFY(server.listen());
        for (const QByteArray &answer : answers)
            server.enqueue(TestServer::inPackets(answer, size));
        makerAt(server);
        ScriptedDesktop desktop;
        // Soce carries the exchange's result once, and DownloadError comes at most once.
        QSignalSpy texts(window->InfoDownloadSocket4, &InfoDownloadSocket::Soce);
        QSignalSpy errors(window->InfoDownloadSocket4, &InfoDownloadSocket::DownloadError);
        window->MP_UpdateCheck();
        QTRY_COMPARE_WITH_TIMEOUT(texts.size(), 1, MustComeMs);
        // An error row waits for its one error; a row with -1 requires none.
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), error < 0 ? 0 : 1, MustComeMs);
        // The error signal's first argument is the error number.
        if (error >= 0)
            QCOMPARE(errors.first().first().toInt(), error);
        QCOMPARE(server.requests.size(), answers.size());
        QTEST(desktop.shown, "shown");
        QTEST(window->p_Condition, "condition");
        QTEST(window->p_SaidaiSu, "queueMaximum");
    }

    void versionDecision_data()
    {
        // body follows a fixed 200 header; the checks cover the condition, the queue maximum, the
        // dialogs shown and whether a page was opened.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("updateCheck");
        QTest::addColumn<bool>("takeAction");
        QTest::addColumn<qint64>("condition");
        QTest::addColumn<qint64>("queueMaximum");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("opened");

        const QStringList none;
        // The body is read as: first byte the condition code, next three bytes the latest build
        // compared with 220, the fifth byte the queue maximum, and, for a stopped service, the
        // next line as the message with its CR kept.
        QTest::newRow("stopped, newer build, queue 9")
            << QByteArray("02219\r\nclosed today\r\n") << 1 << true << qint64(0) << qint64(9)
            << QStringList{Stopped + u'|' + QStringLiteral("closed today\r")} << false;
        // Only four bytes: the queue maximum stays 5 and the message is empty.
        QTest::newRow("stopped without a message") << QByteArray("0220") << 0 << false << qint64(0) << qint64(5)
                                                   << QStringList{Stopped + u'|'} << false;
        // A newer build with UpdateCheck on offers the optional update, and taking the action
        // opens the page.
        QTest::newRow("normal, newer, announced") << QByteArray("12213") << 1 << true << qint64(1) << qint64(3)
                                                  << QStringList{Newer + u'|' + CanDownload} << true;
        QTest::newRow("normal, newer, declined") << QByteArray("12215") << 1 << false << qint64(1) << qint64(5)
                                                 << QStringList{Newer + u'|' + CanDownload} << false;
        // With UpdateCheck 0, a newer build is not announced.
        QTest::newRow("normal, newer, not announced") << QByteArray("12214") << 0 << true << qint64(1) << qint64(4)
                                                      << none << false;
        // Latest 220 is the same build, so nothing is shown.
        QTest::newRow("normal, same build") << QByteArray("12205") << 1 << true << qint64(1) << qint64(5) << none
                                            << false;
        // A required update is shown even with UpdateCheck 0; x is no digit, so the queue maximum
        // stays 5.
        QTest::newRow("update required, setting off") << QByteArray("2999x") << 0 << false << qint64(2) << qint64(5)
                                                      << QStringList{Newer + u'|' + MustDownload} << false;
        // A required update of the same build leaves condition 1 and shows nothing.
        QTest::newRow("update required, same build") << QByteArray("22207") << 1 << true << qint64(1) << qint64(7)
                                                     << none << false;
        // An unknown code gives condition 1, and the fifth byte is still read as the queue
        // maximum.
        QTest::newRow("other code, queue digit still read") << QByteArray("93006") << 1 << true << qint64(1)
                                                            << qint64(6) << none << false;
        // A queue digit of 0 is ignored.
        QTest::newRow("queue digit 0") << QByteArray("12200") << 1 << true << qint64(1) << qint64(5) << none << false;
        // Latest is not a number, so nothing is announced, but the queue digit 2 is still taken.
        QTest::newRow("latest not a number") << QByteArray("1abc2") << 1 << true << qint64(1) << qint64(2) << none
                                             << false;
        // A single byte leaves everything as it was.
        QTest::newRow("short body") << QByteArray("1") << 1 << true << qint64(1) << qint64(5) << none << false;
        // Only the first five bytes count: 22218 requires an update with queue maximum 8, whatever
        // follows the blank lines.
        QTest::newRow("fields before a second blank line")
            << QByteArray("22218\r\n\r\n02999") << 1 << false << qint64(2) << qint64(8)
            << QStringList{Newer + u'|' + MustDownload} << false;
    }

    void versionDecision()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, takeAction);
        QFETCH(bool, opened);
        QFETCH(int, updateCheck);
        Pref->UpdateCheck = updateCheck;
        ScriptedDesktop desktop;
        if (takeAction)
            desktop.choices.enqueue(Desktop::Choice::Action);
        // The header's Content-Length does not cut the body on this path, since the stopped row's
        // message lies past byte 5.
        window->InfoDownloadSocket4_Soce("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n" + body);
        QTEST(window->p_Condition, "condition");
        QTEST(window->p_SaidaiSu, "queueMaximum");
        QTEST(desktop.shown, "shown");
        QCOMPARE(desktop.openedUrls.size(), opened ? 1 : 0);
    }

    // The body is what follows the header's first blank line, however the
    // server ends its lines.
    void versionReplyAfterAnyHeaderEnd_data()
    {
        QTest::addColumn<QByteArray>("header");
        // Each header ends in a different mix of CR LF and LF; the 12213 after it must read as a
        // newer build with queue maximum 3.
        QTest::newRow("CR LF") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n");
        QTest::newRow("LF") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 5\n\n");
        QTest::newRow("CR LF LF") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\n");
        QTest::newRow("LF CR LF") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 5\n\r\n");
    }

    void versionReplyAfterAnyHeaderEnd()
    {
        QFETCH(QByteArray, header);
        Pref->UpdateCheck = 1;
        ScriptedDesktop desktop;
        desktop.choices.enqueue(Desktop::Choice::Action);
        window->InfoDownloadSocket4_Soce(header + "12213");
        QCOMPARE(window->p_Condition, qint64(1));
        QCOMPARE(window->p_SaidaiSu, qint64(3));
        QCOMPARE(desktop.shown, QStringList{Newer + u'|' + CanDownload});
    }

    void replyWithoutBodyChangesNothing()
    {
        ScriptedDesktop desktop;
        // An empty answer, and one with no blank line, have no body.
        window->InfoDownloadSocket4_Soce(QByteArray());
        window->InfoDownloadSocket4_Soce("02219 no blank line");
        // An answer without a status line has no header, so no reply.
        window->InfoDownloadSocket4_Soce("garbage\r\n\r\n02219");
        // The defaults remain: condition 1, queue maximum 5 and no dialog.
        QCOMPARE(window->p_Condition, qint64(1));
        QCOMPARE(window->p_SaidaiSu, qint64(5));
        QVERIFY(desktop.shown.isEmpty());
    }
};

QTEST_MAIN(LoginTest)
#include "tst_login.moc"
