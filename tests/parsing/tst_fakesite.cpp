// The fake novel site the other tests stand on: it must speak plain HTTP and
// TLS on every host, answer as the real site and API write, and log and fail
// on request.

#include "FakeSite.h"
#include "Waits.h"

#include "app/Hosts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QtTest>

#include <zlib.h>

namespace {

struct Got
{
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
};

Got fetch(const QString &url, int timeoutMs = MustComeMs)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(timeoutMs);
    request.setRawHeader("Cookie", "over18=yes");
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Got got;
    got.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    got.error = reply->error();
    got.body = reply->readAll();
    reply->deleteLater();
    return got;
}

QByteArray gunzip(const QByteArray &data)
{
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return {};
    QByteArray out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

} // namespace

class TestFakeSite : public QObject
{
    Q_OBJECT

    FakeSite site;

private slots:
    void initTestCase()
    {
        QVERIFY(site.start());
        site.useAsHosts();
        FakeSite::Novel general = FakeSite::sampleNovel(QStringLiteral("n1234ab"), 815110, 3);
        general.title = QStringLiteral("斬る/\"剣\"");
        site.addNovel(general);
        FakeSite::Novel adult = FakeSite::sampleNovel(QStringLiteral("n9999zz"), 900001, 2);
        adult.adult = true;
        site.addNovel(adult);
    }

    void init()
    {
        site.log.clear();
        site.clearFaults();
    }

    void everyHostSpeaksPlainAndTls()
    {
        QCOMPARE(Hosts::current().general, site.host(FakeSite::Role::General));
        for (bool secure : {true, false}) {
            const Got got = fetch(site.url(FakeSite::Role::General, QStringLiteral("/n1234ab/"), secure));
            QCOMPARE(got.status, 200);
            QVERIFY(got.body.contains("<p class=\"novel_title\">"));
            QCOMPARE(site.log.last().tls, secure);
            QCOMPARE(site.log.last().target, QStringLiteral("/n1234ab/"));
            QCOMPARE(site.log.last().header("Cookie"), QByteArray("over18=yes"));
        }
        // A novel is only on its own host.
        QCOMPARE(fetch(site.url(FakeSite::Role::Adult, QStringLiteral("/n1234ab/"))).status, 404);
        QCOMPARE(fetch(site.url(FakeSite::Role::Adult, QStringLiteral("/n9999zz/"))).status, 200);
    }

    void mainPageLinksItsDownloadForm()
    {
        const Got page = fetch(site.url(FakeSite::Role::General, QStringLiteral("/n1234ab/")));
        const QString link = site.url(FakeSite::Role::General, QStringLiteral("/txtdownload/top/ncode/815110/"));
        QVERIFY(page.body.contains(link.toUtf8()));
        const Got form = fetch(link);
        QCOMPARE(form.status, 200);
        QVERIFY(form.body.contains("action=\"/txtdownload/dlstart/ncode/815110/\""));
        QVERIFY(form.body.contains("<option value=\"3\">第3話</option>"));
        QVERIFY(form.body.contains("<select name=\"kaigyo\">"));
    }

    void episodeComesInTheChosenCodeAndLineEnd()
    {
        const Got got = fetch(site.url(FakeSite::Role::General, QStringLiteral(
                                           "/txtdownload/dlstart/ncode/815110/?no=2&hankaku=1&code=sjis&kaigyo=crlf")));
        QCOMPARE(got.status, 200);
        QStringDecoder sjis("Shift_JIS");
        const QString text = sjis(got.body);
        QVERIFY(!sjis.hasError());
        QCOMPARE(text, QStringLiteral("本文２の一行目\r\n《ルビ》と［＃注記］\r\n"));
        QCOMPARE(fetch(site.url(FakeSite::Role::General, QStringLiteral("/txtdownload/dlstart/ncode/815110/?no=9")))
                     .status,
                 404);
    }

    void apiWritesAsTheRealApi()
    {
        const Got got = fetch(site.url(FakeSite::Role::Api, QStringLiteral("/novelapi/api/?out=json&ncode=N1234AB")));
        QCOMPARE(got.status, 200);
        // PHP-style escaping: \uXXXX for non-ASCII, "\/" for "/", upper-case ncode, numbers bare.
        QVERIFY(got.body.startsWith("[{\"allcount\":1},{\"title\":\"\\u65ac\\u308b\\/\\\"\\u5263\\\"\""));
        QVERIFY(got.body.contains("\"ncode\":\"N1234AB\""));
        QVERIFY(got.body.contains("\"general_all_no\":3,"));
        const QJsonArray array = QJsonDocument::fromJson(got.body).array();
        QCOMPARE(array.size(), 2);
        QCOMPARE(array.at(1).toObject().value("title").toString(), QStringLiteral("斬る/\"剣\""));
        // Adult novels only on the adult API; the general API finds nothing.
        QCOMPARE(fetch(site.url(FakeSite::Role::Api, QStringLiteral("/novelapi/api/?out=json&ncode=n9999zz"))).body,
                 QByteArray("[{\"allcount\":0}]"));
        const Got adult = fetch(site.url(FakeSite::Role::Api, QStringLiteral("/novel18api/api/?out=json&ncode=n9999zz")));
        QVERIFY(adult.body.contains("\"nocgenre\":"));
    }

    void gzipAnswerIsAGzipFileWithoutContentEncoding()
    {
        const Got got = fetch(site.url(FakeSite::Role::Api, QStringLiteral(
                                           "/novelapi/api/?gzip=5&out=json&order=hyoka&word=%E3%83%86%E3%82%B9%E3%83%88")));
        QCOMPARE(got.status, 200);
        QVERIFY(got.body.startsWith("\x1f\x8b"));
        const QJsonArray array = QJsonDocument::fromJson(gunzip(got.body)).array();
        QCOMPARE(array.at(0).toObject().value("allcount").toInt(), 1);
    }

    void secondSitePages()
    {
        FakeSite::Novel work = FakeSite::sampleNovel(QStringLiteral("w"), 0, 2);
        work.workId = QStringLiteral("4852201425154996024");
        site.addNovel(work);
        const Got page = fetch(site.url(FakeSite::Role::Second, QStringLiteral("/works/4852201425154996024")));
        QVERIFY(page.body.contains("<h1 id=\"workTitle\">"));
        QVERIFY(page.body.contains(" <li class=\"widget-toc-episode\">"));
        const Got episode =
            fetch(site.url(FakeSite::Role::Second, QStringLiteral("/works/4852201425154996024/episodes/2")));
        QVERIFY(episode.body.contains("<p id=\"p1\">本文2の一行目</p>"));
        site.novels.removeLast();
    }

    void routesComeFirstAndMayFallThrough()
    {
        site.setRoute(QStringLiteral("/n1234ab/"), [](const FakeSite::Request &r) {
            if (r.query(QStringLiteral("x")) == QStringLiteral("1"))
                return FakeSite::Response::html(QStringLiteral("routed"));
            return FakeSite::Response{0, {}, {}};
        });
        QCOMPARE(fetch(site.url(FakeSite::Role::General, QStringLiteral("/n1234ab/?x=1"))).body, QByteArray("routed"));
        QVERIFY(fetch(site.url(FakeSite::Role::General, QStringLiteral("/n1234ab/"))).body.contains("novel_title"));
    }

    void faults()
    {
        site.setFault(QStringLiteral("/n1234ab/"), {FakeSite::Fault::Status, 503, 1});
        QCOMPARE(fetch(site.url(FakeSite::Role::General, QStringLiteral("/n1234ab/"))).status, 503);
        QCOMPARE(fetch(site.url(FakeSite::Role::General, QStringLiteral("/n1234ab/"))).status, 200);

        site.setFault(QStringLiteral("/n9999zz/"), {FakeSite::Fault::Stall, 0, -1});
        QCOMPARE(fetch(site.url(FakeSite::Role::Adult, QStringLiteral("/n9999zz/")), 300).error,
                 QNetworkReply::OperationCanceledError);

        site.setFault(QStringLiteral("/txtdownload/top/"), {FakeSite::Fault::CloseMidBody, 0, -1});
        const Got cut = fetch(site.url(FakeSite::Role::General, QStringLiteral("/txtdownload/top/ncode/815110/")));
        QVERIFY(cut.error != QNetworkReply::NoError);
    }

    void pdfAndLogin()
    {
        const Got pdf = fetch(site.url(FakeSite::Role::Pdf, QStringLiteral("/n1234ab/main.pdf")));
        QVERIFY(pdf.body.startsWith("%PDF-"));
        QNetworkAccessManager manager;
        QNetworkRequest request{QUrl(site.url(FakeSite::Role::Login, QStringLiteral("/login/login/")))};
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply *reply = manager.post(request, "narouid=user&pass=pass");
        QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, MustComeMs));
        QVERIFY(reply->rawHeader("Set-Cookie").contains("userl=1234567890abcdef"));
        QCOMPARE(site.log.last().body, QByteArray("narouid=user&pass=pass"));
        delete reply;
    }
};

QTEST_MAIN(TestFakeSite)
#include "tst_fakesite.moc"
