/*
 * Data-driven Qt tests fix the behaviour of several web helpers. These are relative-link
 * resolution against a page URL, mapping HTTP status codes to status lines, parsing RFC 1123 date
 * strings into UTC QDateTime values, and deciding whether a stored cookie goes with a request.
 * Each _data slot builds rows, and its paired slot fetches one row and compares the helper's
 * result with the expected value. Cookie rows are first turned into a record string of origin, a
 * separator character and the cookie text, and then checked through both the QString and
 * QByteArray overloads.
 */
#include "util/URLALL.h"
#include "util/myglobal.h"

#include <QtTest>

class WebTest : public QObject
{
    Q_OBJECT

private slots:
    void linkResolution_data();
    void linkResolution();
    void statusText_data();
    void statusText();
    void httpDate_data();
    void httpDate();
    void unknownMonthKeepsCurrentMonth();
    void impossibleDates_data();
    void impossibleDates();
    void cookieMatching_data();
    void cookieMatching();
};

void WebTest::linkResolution_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("expected");

    const QString page = QStringLiteral("https://host/a/b/page.html");
    QTest::newRow("plain") << page << "x.html" << "https://host/a/b/x.html";
    QTest::newRow("dot slash") << page << "./x.html" << "https://host/a/b/x.html";
    QTest::newRow("one climb") << page << "../x.html" << "https://host/a/x.html";
    QTest::newRow("two climbs") << page << "../../x.html" << "https://host/x.html";
    QTest::newRow("root relative") << page << "/x.html" << "https://host/x.html";
    QTest::newRow("root") << page << "/" << "https://host/";
    QTest::newRow("empty link") << page << "" << "https://host/a/b/";
    QTest::newRow("query alone") << page << "?p=2" << "https://host/a/b/?p=2";
    QTest::newRow("fragment alone") << page << "#top" << "https://host/a/b/#top";
    // Only http and https links are taken as absolute, matched in any case and returned as
    // written. Other schemes and "//" links are appended to the directory or host like paths.
    QTest::newRow("absolute http") << page << "http://other/y" << "http://other/y";
    QTest::newRow("absolute, capitals") << page << "HTTPS://other/y" << "HTTPS://other/y";
    QTest::newRow("other scheme is relative") << page << "ftp://other/y" << "https://host/a/b/ftp://other/y";
    QTest::newRow("scheme-relative is root-relative") << page << "//other/y" << "https://host//other/y";
    QTest::newRow("base ends in slash") << "https://host/a/b/" << "x.html" << "https://host/a/b/x.html";
    QTest::newRow("port stays") << "http://host:8080/a/p" << "/x" << "http://host:8080/x";
    QTest::newRow("form action") << "https://ncode.example/txtdownload/top/ncode/123/"
                                 << "/txtdownload/dlstart/ncode/123/"
                                 << "https://ncode.example/txtdownload/dlstart/ncode/123/";
    // Extra leading "../" steps stop at the host rather than failing.
    QTest::newRow("climb above host stays at host") << page << "../../../../x" << "https://host/x";
    QTest::newRow("base without path") << "https://host" << "x" << "https://host/x";
    // Only leading climbs are resolved, so "../c/../x" removes one directory and keeps "c/../x" as
    // written.
    QTest::newRow("inner climb left alone") << page << "../c/../x" << "https://host/a/c/../x";
    // A base without a scheme leaves the link unresolved, and the link itself is returned.
    QTest::newRow("base without scheme") << "host/a/p" << "x" << "x";
}

void WebTest::linkResolution()
{
    QFETCH(QString, base);
    QFETCH(QString, link);
    QFETCH(QString, expected);
    QCOMPARE(URLALL::MG_ConvertURLPath(base, link), expected);
}

void WebTest::statusText_data()
{
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("expected");

    QTest::newRow("400") << qint64(400) << "400 Bad Request";
    QTest::newRow("404") << qint64(404) << "404 Not Found";
    QTest::newRow("407") << qint64(407) << "407 Proxy Authentication Required";
    QTest::newRow("414") << qint64(414) << "414 Request-URI Too Long";
    QTest::newRow("416") << qint64(416) << "416 Requested Range Not Satisfiable";
    QTest::newRow("417") << qint64(417) << "417 Expectation Failed";
    QTest::newRow("500") << qint64(500) << "500 Internal Server Error";
    QTest::newRow("505") << qint64(505) << "505 HTTP Version Not Supported";
    // Each of these codes, including success, redirect and negative values, must give an empty
    // string rather than a status line.
    for (qint64 code : {0, 200, 302, 418, 499, 506, -404})
        QTest::addRow("%lld", static_cast<long long>(code)) << code << "";
}

void WebTest::statusText()
{
    QFETCH(qint64, code);
    QFETCH(QString, expected);
    QCOMPARE(URLALL::MG_ErrorCode(code), expected);
}

void WebTest::httpDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");

    // The same instant is expected from several spellings, so weekday, month case and zone name
    // must not change the result.
    const QDateTime expected(QDate(2015, 10, 21), QTime(7, 28, 0), Qt::UTC);
    QTest::newRow("RFC 1123") << "Wed, 21 Oct 2015 07:28:00 GMT" << expected;
    QTest::newRow("month in capitals") << "WED, 21 OCT 2015 07:28:00 GMT" << expected;
    // The weekday token and the zone token are not checked. Even "PST" yields the same UTC time.
    QTest::newRow("weekday and zone ignored") << "x 21 oct 2015 07:28:00 PST" << expected;
    QTest::newRow("first of January") << "Thu, 01 Jan 1970 00:00:00 GMT"
                                      << QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
    QTest::newRow("leap day") << "Mon, 29 Feb 2016 23:59:59 GMT"
                              << QDateTime(QDate(2016, 2, 29), QTime(23, 59, 59), Qt::UTC);
    // A date with no time part is read as midnight UTC.
    QTest::newRow("no time reads midnight") << "Wed, 21 Oct 2015"
                                            << QDateTime(QDate(2015, 10, 21), QTime(0, 0), Qt::UTC);
}

void WebTest::httpDate()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QDateTime date = myglobal::MG_GetGMT_Date(text);
    QVERIFY(date.isValid());
    // The result must carry the UTC time spec, not just the right clock values.
    QCOMPARE(date.timeSpec(), Qt::UTC);
    QCOMPARE(date, expected);
}

void WebTest::unknownMonthKeepsCurrentMonth()
{
    // The current month is read before and after the call. An unrecognised month name keeps the
    // current month, and the test must still pass if the month changes during the call.
    const int before = QDate::currentDate().month();
    const QDateTime date = myglobal::MG_GetGMT_Date(QStringLiteral("Wed, 01 Okt 2015 07:28:09 GMT"));
    const int after = QDate::currentDate().month();
    QVERIFY(date.isValid());
    QCOMPARE(date.date().year(), 2015);
    QCOMPARE(date.date().day(), 1);
    QVERIFY(date.date().month() == before || date.date().month() == after);
    QCOMPARE(date.time(), QTime(7, 28, 9));
}

void WebTest::impossibleDates_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("garbage") << "not a date";
    // Only the RFC 1123 layout is read, with fields split on single spaces. The RFC 850 and
    // asctime forms fail, and a double space shifts the fields.
    QTest::newRow("RFC 850 form") << "Wednesday, 21-Oct-15 07:28:00 GMT";
    QTest::newRow("asctime form") << "Wed Oct 21 07:28:00 2015";
    QTest::newRow("double space shifts fields") << "Wed,  21 Oct 2015 07:28:00 GMT";
    // Each field is range-checked, so out-of-range values fail instead of rolling into the next
    // day or month.
    QTest::newRow("day 0") << "Wed, 00 Oct 2015 07:28:00 GMT";
    QTest::newRow("31 February") << "Wed, 31 Feb 2015 07:28:00 GMT";
    QTest::newRow("hour 25") << "Wed, 21 Oct 2015 25:28:00 GMT";
    QTest::newRow("minute 60") << "Wed, 21 Oct 2015 07:60:00 GMT";
    QTest::newRow("negative second") << "Wed, 21 Oct 2015 07:28:-1 GMT";
    QTest::newRow("year 0") << "Wed, 21 Oct 0 07:28:00 GMT";
    // Numbers too large for the fields must give an invalid date, not a wrapped value that happens
    // to be valid.
    QTest::newRow("huge year") << "Wed, 21 Oct 99999999999999999999 07:28:00 GMT";
    QTest::newRow("huge day") << "Wed, 4294967317 Oct 2015 07:28:00 GMT";
}

void WebTest::impossibleDates()
{
    QFETCH(QString, text);
    QVERIFY(!myglobal::MG_GetGMT_Date(text).isValid());
}

void WebTest::cookieMatching_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("cookie");
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("sent");

    // path
    QTest::newRow("path=/ other directory") << "https://host/a/login" << "k=v; path=/" << "https://host/b/x" << true;
    // A request URL with no path at all does not match even path=/.
    QTest::newRow("path=/ host alone") << "https://host/a/login" << "k=v; path=/" << "https://host" << false;
    // Without a path attribute, the cookie's path is the origin's directory, so /a/login only
    // covers /a/.
    QTest::newRow("default path, same directory") << "https://host/a/login" << "k=v" << "https://host/a/x" << true;
    QTest::newRow("default path, other directory") << "https://host/a/login" << "k=v" << "https://host/b/x" << false;
    // Path attributes are compared without regard to case, so /A covers /a/x.
    QTest::newRow("path attribute, other case") << "https://host/login" << "k=v; Path=/A" << "https://host/a/x" << true;
    QTest::newRow("path prefix, no match") << "https://host/login" << "k=v; path=/a" << "https://host/b/x" << false;
    // A path attribute that does not start with a slash matches nothing.
    QTest::newRow("path without slash") << "https://host/login" << "k=v; path=x" << "https://host/x" << false;
    // When path is given twice, the later value is used.
    QTest::newRow("last path wins") << "https://host/login" << "k=v; path=/a; path=/b" << "https://host/b/x" << true;
    QTest::newRow("origin without path") << "https://host" << "k=v" << "https://host/any/where" << true;
    QTest::newRow("origin ending in slash") << "https://host/a/b/" << "k=v" << "https://host/a/b/x" << true;
    // The origin's query is ignored when its directory is taken, so the "/b/c" inside it does not
    // become the path.
    QTest::newRow("origin with query") << "https://host/a/login?next=/b/c" << "k=v" << "https://host/a/x" << true;
    // Attribute names must match as whole names, so "xpath=/b" sets no path and the default /a/
    // applies.
    QTest::newRow("value holding path=") << "https://host/a/login" << "xpath=/b; secure" << "https://host/b/x" << false;
    // domain
    QTest::newRow("dot domain, subdomain") << "https://host/login" << "k=v; path=/; domain=.host" << "https://sub.host/x" << true;
    QTest::newRow("dot domain, the host itself") << "https://host/login" << "k=v; path=/; domain=.host" << "https://host/x" << true;
    // A domain attribute matches only on a dot boundary, so host does not cover otherhost and
    // example.com does not cover badexample.com.
    QTest::newRow("domain is no plain suffix") << "https://host/login" << "k=v; path=/; domain=host" << "https://otherhost/x" << false;
    QTest::newRow("suffix without dot boundary") << "https://example.com/login" << "k=v; path=/; domain=example.com" << "https://badexample.com/x" << false;
    // Domain and host names are compared without regard to case.
    QTest::newRow("domain in capitals") << "https://www.Example.com/login" << "k=v; path=/; Domain=EXAMPLE.com" << "https://ssl.example.COM/x" << true;
    // A request whose host has a port is never matched by a domain cookie.
    QTest::newRow("domain with port never matches") << "https://host/login" << "k=v; path=/; domain=host" << "https://host:8080/x" << false;
    // A domain that does not cover the origin's own host is not honoured.
    QTest::newRow("domain the origin cannot set") << "https://evil.test/login" << "k=v; path=/; domain=bank.test" << "https://bank.test/x" << false;
    // With an IP address as origin, a domain attribute stops the cookie from matching.
    QTest::newRow("domain on an IP address") << "http://10.0.0.1/login" << "k=v; path=/; domain=0.0.1" << "http://10.0.0.1/x" << false;
    // An empty domain attribute leaves the cookie host-only.
    QTest::newRow("empty domain is host-only") << "https://host/login" << "k=v; path=/; domain=" << "https://sub.host/x" << false;
    // host-only
    QTest::newRow("host-only, same host") << "https://sub.host/a/login" << "k=v; path=/" << "https://SUB.host/x" << true;
    QTest::newRow("host-only, subdomain") << "https://host/login" << "k=v; path=/" << "https://sub.host/x" << false;
    QTest::newRow("host-only, parent") << "https://sub.host/login" << "k=v; path=/" << "https://host/x" << false;
    QTest::newRow("host-only, suffix host") << "https://host/login" << "k=v; path=/" << "https://badhost/x" << false;
    QTest::newRow("host-only, port is part of host") << "http://host:8080/login" << "k=v; path=/" << "http://host:8080/x" << true;
    QTest::newRow("host-only, other port") << "http://host:8080/login" << "k=v; path=/" << "http://host/x" << false;
}

void WebTest::cookieMatching()
{
    QFETCH(QString, origin);
    QFETCH(QString, cookie);
    QFETCH(QString, request);
    QFETCH(bool, sent);

    // Record layout: origin URL, the character with code 1 as separator, then the Set-Cookie text.
    const QString record = origin + QChar(1) + cookie;
    QCOMPARE(myglobal::MG_Cookie(request, record), sent);
    // The QByteArray overload must decide the same way on UTF-8 copies of both strings.
    QCOMPARE(myglobal::MG_Cookie(request.toUtf8(), record.toUtf8()), sent);
}

QTEST_GUILESS_MAIN(WebTest)
#include "tst_web.moc"
