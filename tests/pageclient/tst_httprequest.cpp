// The request writer both socket clients share: the request line each
// combination of switches gives, and the header lines in their order.

#include "pageclient/HttpRequest.h"

#include <QtTest>

#include <optional>

using HttpRequest::Parts;

namespace {

// Gives the smallest set of request parts the tests build on: target /x and host "host", with
// everything else left at its default.
Parts base()
{
    Parts parts;
    parts.target = "/x";
    parts.host = QStringLiteral("host");
    return parts;
}

} // namespace

// Checks that compose turns each combination of switches into the expected request text, and
// checks when credentials are sent.
class HttpRequestTest : public QObject
{
    Q_OBJECT

private slots:
    void requestLine_data()
    {
        // head, http11, zeroRange, resumeFrom and closeOnResume are the switches; body makes a
        // form post; lead is the start the composed request must have.
        QTest::addColumn<bool>("head");
        QTest::addColumn<bool>("http11");
        QTest::addColumn<bool>("zeroRange");
        QTest::addColumn<std::optional<double>>("resumeFrom");
        QTest::addColumn<bool>("closeOnResume");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("lead");

        const std::optional<double> none;
        // A plain GET over HTTP/1.0 goes straight to the Host line, with no Range or Connection
        // line.
        QTest::newRow("GET 1.0") << false << false << false << none << false << QByteArray()
                                 << QByteArray("GET /x HTTP/1.0\r\nHost:");
        // zeroRange without http11 adds no Range line, because the request stays HTTP/1.0.
        QTest::newRow("zero range needs 1.1") << false << false << true << none << false << QByteArray()
                                              << QByteArray("GET /x HTTP/1.0\r\nHost:");
        // A nonempty body turns GET into POST; over 1.1 the zero range gives Range: bytes=0-, and
        // a Connection: Close line follows it.
        QTest::newRow("POST 1.1 with zero range")
            << false << true << true << none << false << QByteArray("a=1")
            << QByteArray("POST /x HTTP/1.1\r\nRange: bytes=0-\r\nConnection: Close\r\nHost:");
        QTest::newRow("HEAD 1.0") << true << false << false << none << false << QByteArray()
                                  << QByteArray("HEAD /x HTTP/1.0\r\nHost:");
        // HEAD over 1.1 asks the server to close the connection; over 1.0 it does not.
        QTest::newRow("HEAD 1.1 closes") << true << true << false << none << false << QByteArray()
                                         << QByteArray("HEAD /x HTTP/1.1\r\nConnection: Close\r\nHost:");
        // A resume offset forces a GET over HTTP/1.1 even with HEAD and a body set, and 1234.9 is
        // cut to 1234 in the Range line.
        QTest::newRow("resume overrides HEAD and POST, no close asked")
            << true << true << true << std::optional<double>(1234.9) << false << QByteArray("a=1")
            << QByteArray("GET /x HTTP/1.1\r\nRange: bytes=1234-\r\nHost:");
        // A resume forces HTTP/1.1 even when http11 is off, and closeOnResume adds the Connection:
        // Close line.
        QTest::newRow("resume asking to close") << false << false << false << std::optional<double>(10) << true
                                                << QByteArray()
                                                << QByteArray("GET /x HTTP/1.1\r\nRange: bytes=10-\r\nConnection: Close\r\nHost:");
        // A negative resume offset is written as 0 in the Range line.
        QTest::newRow("negative resume offset counts as 0")
            << false << false << false << std::optional<double>(-5) << true << QByteArray()
            << QByteArray("GET /x HTTP/1.1\r\nRange: bytes=0-\r\nConnection: Close\r\nHost:");
    }

    void requestLine()
    {
        QFETCH(bool, head);
        QFETCH(bool, http11);
        QFETCH(bool, zeroRange);
        QFETCH(std::optional<double>, resumeFrom);
        QFETCH(bool, closeOnResume);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, lead);

        Parts parts = base();
        parts.head = head;
        parts.http11 = http11;
        parts.zeroRange = zeroRange;
        parts.resumeFrom = resumeFrom;
        parts.closeOnResume = closeOnResume;
        parts.body = body;
        // Each row fixes only the start of the request; the checks below cover its end.
        const QByteArray request = HttpRequest::compose(parts);
        QVERIFY2(request.startsWith(lead), request.constData());
        // A form body goes with its type and length whatever the request line.
        QCOMPARE(request.endsWith("\r\n\r\n" + body), true);
        // The body a=1 is 3 bytes long, so this Content-Length line appears exactly when a body is
        // set.
        QCOMPARE(request.contains("Content-Length: 3\r\n"), !body.isEmpty());
    }

    void headerLinesInOrder()
    {
        Parts parts = base();
        // Every line end, the closing blank line's included, uses this string instead of CR LF.
        parts.crlf = "\n";
        parts.userAgent = QStringLiteral("UA");
        parts.referer = QStringLiteral("http://r/");
        parts.cookie = "a=1; ";
        parts.authorizationID = QStringLiteral("me");
        parts.authorizationPass = QStringLiteral("pw");
        parts.authorize = true;
        // The lines come in this order: Host, User-Agent, Accept-Language, Referer, Cookie,
        // Authorization; the cookie text is sent as given, trailing "; " included.
        QCOMPARE(HttpRequest::compose(parts),
                 QByteArray("GET /x HTTP/1.0\nHost: host\nUser-Agent: UA\nAccept-Language: ja,en-us\n"
                            "Referer: http://r/\nCookie: a=1; \nAuthorization: Basic bWU6cHc=\n\n"));

        // The custom set: slot 0 gates the agent, 1 the referer, 3 replaces
        // the language line, 2 and 4 to 7 follow it; switched-off slots stay out.
        parts.customHeaderCheck = true;
        parts.customHeader = {"", "", "X-Two: 2", "Accept-Language: fr", "X-Four: 4", "", "", "X-Seven: 7"};
        parts.customHeaderUse = {false, true, true, true, false, false, false, true};
        // Authorization is switched off, so the second expected request has no credentials line.
        parts.authorize = false;
        QCOMPARE(HttpRequest::compose(parts),
                 QByteArray("GET /x HTTP/1.0\nHost: host\nAccept-Language: fr\nX-Two: 2\nX-Seven: 7\n"
                            "Referer: http://r/\nCookie: a=1; \n\n"));
    }

    void credentials()
    {
        // Option 1 always, option 0 only on the retry after a 401, others never.
        QVERIFY(HttpRequest::sendsCredentials(1, false));
        QVERIFY(!HttpRequest::sendsCredentials(0, false));
        QVERIFY(HttpRequest::sendsCredentials(0, true));
        QVERIFY(!HttpRequest::sendsCredentials(-1, true));

        Parts parts = base();
        parts.authorize = true;
        // base() sets neither ID nor password, so setting authorize alone adds nothing.
        QVERIFY(!HttpRequest::compose(parts).contains("Authorization"));  // no password: no line
    }
};

QTEST_GUILESS_MAIN(HttpRequestTest)
#include "tst_httprequest.moc"
