// The main window's HTTP connection against real servers on 127.0.0.1: which
// headers a redirect carries on, and where it stops.

#include "TestServer.h"
#include "Waits.h"

#include "mainwindow/URLConnection.h"

#include <QtTest>

namespace {

// A 3xx answer with an empty body and only a Location header; the reason text is "Moved" for every
// code.
QByteArray redirect(int status, const QByteArray &location)
{
    return TestServer::answer("HTTP/1.1 " + QByteArray::number(status) + " Moved", {"Location: " + location}, "");
}

QByteArray ok(const QByteArray &body)
{
    return TestServer::answer("HTTP/1.1 200 OK", {"Content-Type: text/plain"}, body);
}

// The value of a header of a recorded request ("" when absent).
QByteArray header(const QByteArray &request, const QByteArray &name)
{
    // Only the header block is scanned; trimmed() drops the '\r' left on each line by splitting at
    // '\n'.
    const QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        // Names match without regard to case, and the first matching line wins.
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

QByteArray requestLine(const QByteArray &request)
{
    // For example, "GET /next HTTP/1.1".
    return request.left(request.indexOf("\r\n"));
}

// One send and how it ended.
struct Outcome
{
    // Stays -1 unless the success callback ran, so error tests can check it.
    int status = -1;
    QByteArray body;
    QString error;
    // Set by either callback; false after fetch returns means neither ran in time.
    bool ended = false;
};

// Runs the event loop through qWaitFor until one callback ends the send or MustComeMs passes, and
// returns the outcome in either case.
Outcome fetch(URLConnection &connection, const QByteArray &method, const QString &url)
{
    Outcome outcome;
    connection.SendForText(
        method, url, MustComeSeconds,
        [&outcome](int status, const QByteArray &body) {
            outcome.status = status;
            outcome.body = body;
            outcome.ended = true;
        },
        [&outcome](const QString &error) {
            outcome.error = error;
            outcome.ended = true;
        });
    (void)QTest::qWaitFor([&outcome] { return outcome.ended; }, MustComeMs);
    return outcome;
}

} // namespace

class URLConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    // The login cookie and any credentials stay with the origin that was
    // asked; a redirect within that origin keeps them.
    void redirectCarriesCredentialsOnlyWithinTheOrigin_data()
    {
        QTest::addColumn<QString>("target"); // "other": the second server; "localhost": this one by name
        QTest::addColumn<bool>("keeps");
        // An empty target leaves the relative "/next" as the Location.
        QTest::newRow("relative path") << "" << true;
        QTest::newRow("same origin, absolute") << "same" << true;
        QTest::newRow("another port") << "other" << false;
        QTest::newRow("another host name") << "localhost" << false;
    }
    void redirectCarriesCredentialsOnlyWithinTheOrigin()
    {
        QFETCH(QString, target);
        QFETCH(bool, keeps);
        TestServer site;
        TestServer elsewhere;
        QVERIFY(site.listen());
        QVERIFY(elsewhere.listen());

        QByteArray location = "/next";
        // The server expected to receive the second, redirected request.
        TestServer *final = &site;
        if (target == QLatin1String("same")) {
            location = "http://" + site.hostPort().toUtf8() + "/next";
        } else if (target == QLatin1String("other")) {
            location = "http://" + elsewhere.hostPort().toUtf8() + "/next";
            final = &elsewhere;
        } else if (target == QLatin1String("localhost")) {
            location = "http://localhost:" + QByteArray::number(site.port()) + "/next";
        }
        // The site answers the first request with the redirect; final, which may be the site
        // itself, answers the next one.
        site.enqueue(redirect(302, location));
        final->enqueue(ok("arrived"));

        URLConnection connection;
        connection.RequestHeader("User-Agent", "UA");
        connection.RequestHeader("Cookie", "userl=secret; over18=yes");
        connection.RequestHeader("Authorization", "Basic c2VjcmV0");
        const Outcome outcome = fetch(connection, "GET", QStringLiteral("http://") + site.hostPort() + "/start");
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        QCOMPARE(outcome.status, 200);
        QCOMPARE(outcome.body, QByteArray("arrived"));

        // Exactly two requests in total: the start and one redirected hop.
        QCOMPARE(site.requests.size() + elsewhere.requests.size(), 2);
        const QByteArray first = site.requests.first();
        // In the same-origin rows this is the site's second request; otherwise it is the other
        // server's only one.
        const QByteArray second = final->requests.last();
        QCOMPARE(header(first, "Cookie"), QByteArray("userl=secret; over18=yes"));
        QCOMPARE(requestLine(second), QByteArray("GET /next HTTP/1.1"));
        QCOMPARE(header(second, "User-Agent"), QByteArray("UA"));
        // Cookie and Authorization reach the second request only in the rows that keep the origin.
        QCOMPARE(header(second, "Cookie"), keeps ? QByteArray("userl=secret; over18=yes") : QByteArray());
        QCOMPARE(header(second, "Authorization"), keeps ? QByteArray("Basic c2VjcmV0") : QByteArray());
        // The connection's own headers are untouched for the next send.
        QCOMPARE(connection.requestHeaders().size(), 3);
    }

    void seeOtherTurnsAPostIntoAGet()
    {
        TestServer site;
        QVERIFY(site.listen());
        site.enqueue(redirect(303, "/result"));
        site.enqueue(ok("done"));
        URLConnection connection;
        const Outcome outcome = fetch(connection, "POST", QStringLiteral("http://") + site.hostPort() + "/form");
        QCOMPARE(outcome.status, 200);
        QCOMPARE(site.requests.size(), 2);
        // A 303 after a POST must lead to a GET of the new location.
        QCOMPARE(requestLine(site.requests.at(1)), QByteArray("GET /result HTTP/1.1"));
    }

    // Redirects that are not followed end in an error, never in the 3xx
    // answer passed off as the page.
    void redirectsThatStop_data()
    {
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<int>("requests");
        // A redirect to another scheme is not followed, so only the first request reaches the
        // server.
        QTest::newRow("another scheme") << QByteArray("ftp://127.0.0.1/file") << 1;
        // Every answer redirects again, so the server sees the first request plus MaxRedirects
        // followed hops before the error.
        QTest::newRow("endless") << QByteArray("/again") << URLConnection::MaxRedirects + 1;
    }
    void redirectsThatStop()
    {
        QFETCH(QByteArray, location);
        QFETCH(int, requests);
        TestServer site;
        QVERIFY(site.listen());
        // The handler answers every request with the same redirect, however many arrive.
        site.setHandler([location](const QByteArray &) { return TestServer::Reply{{redirect(301, location)}}; });
        URLConnection connection;
        const Outcome outcome = fetch(connection, "GET", QStringLiteral("http://") + site.hostPort() + "/start");
        QVERIFY(outcome.ended);
        QVERIFY(!outcome.error.isEmpty());
        // The success callback never ran.
        QCOMPARE(outcome.status, -1);
        QCOMPARE(site.requests.size(), requests);
    }

    void abortDuringARedirectEndsSilently()
    {
        TestServer site;
        QVERIFY(site.listen());
        site.enqueue(redirect(302, "/slow"));
        site.enqueue(TestServer::Reply{{}, false}); // the second hop never answers
        URLConnection connection;
        bool answered = false;
        connection.SendForText(
            "GET", QStringLiteral("http://") + site.hostPort() + "/start", MustComeSeconds,
            [&answered](int, const QByteArray &) { answered = true; }, [&answered](const QString &) { answered = true; });
        // Waiting for the second request makes the abort happen mid-redirect.
        QTRY_COMPARE_WITH_TIMEOUT(site.requests.size(), 2, MustComeMs);
        QVERIFY(connection.isBusy());
        connection.Abort();
        QVERIFY(!connection.isBusy());
        // 100 ms gives any queued callback time to run; neither may run after Abort.
        QTest::qWait(100);
        QVERIFY(!answered);
    }
};

QTEST_MAIN(URLConnectionTest)
#include "tst_urlconnection.moc"
