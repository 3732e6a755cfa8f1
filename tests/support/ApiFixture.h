#pragma once

// A small model of the novel site's search API and the second site's search
// page on one TLS server on 127.0.0.1, for the tests of the lookup, the search
// and the address field. Answers are shaped like the real API's: a JSON array
// whose element 0 carries "allcount", records with PHP-style escaping, the
// N-code in capitals and numbers as JSON numbers; the search and the work
// information answer gzip-compressed.

#include "ScriptedDesktop.h"
#include "TestServer.h"
#include "TestWindow.h"
#include "Waits.h"

#include "app/Hosts.h"

#include <QTest>
#include <memory>

#include <QMap>
#include <QUrlQuery>

#include <zlib.h>

namespace ApiFixture {

inline QByteArray gzip(const QByteArray &data)
{
    z_stream stream{};
    deflateInit2(&stream, 5, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A general novel: 101 is 異世界〔恋愛〕, end 1 is 連載中; "&amp;" in the title
// stays, in the story it is decoded.
inline QByteArray generalRecord()
{
    return QByteArrayLiteral(
        "{\"title\":\"\\u9752\\u3044\\u7a7a &amp; \\u6d77\",\"ncode\":\"N1234AB\",\"userid\":1,"
        "\"writer\":\"\\u5c71\\u7530\",\"story\":\"\\u3042\\u3089\\u3059\\u3058 &amp; \\u305d\\u306e\\u5f8c\\n"
        "\\u4e8c\\u884c\\u76ee\",\"biggenre\":1,\"genre\":101,\"gensaku\":\"\",\"keyword\":\"\\u604b\\u611b "
        "R15\",\"general_firstup\":\"2020-01-02 03:04:05\",\"general_lastup\":\"2024-05-06 07:08:09\","
        "\"novel_type\":1,\"end\":1,\"general_all_no\":1234,\"length\":1234567,\"time\":2469,\"isstop\":0,"
        "\"global_point\":0,\"fav_novel_cnt\":10,\"novelupdated_at\":\"2024-05-06 07:08:09\","
        "\"updated_at\":\"2024-05-07 00:00:00\",\"url\":\"https:\\/\\/example.invalid\\/\"}");
}

// An adult novel: nocgenre 2 is ムーンライトノベルズ（女性向け）, end 0 is 完結済.
inline QByteArray adultRecord()
{
    return QByteArrayLiteral(
        "{\"title\":\"\\u591c\\u306e\\u5e2d\",\"ncode\":\"N5678CD\",\"writer\":\"\\u4f50\\u85e4\","
        "\"story\":\"\\u591c\",\"nocgenre\":2,\"keyword\":\"\\u5927\\u4eba\",\"end\":0,"
        "\"general_all_no\":12,\"length\":34567,\"global_point\":98765,"
        "\"novelupdated_at\":\"2023-01-01 00:00:00\"}");
}

inline QByteArray answer(const QList<QByteArray> &records)
{
    QByteArray json = "[{\"allcount\":" + QByteArray::number(records.size()) + "}";
    for (const QByteArray &record : records)
        json += "," + record;
    return json + "]";
}

inline QByteArray reply(const QByteArray &body, const QByteArray &status = "HTTP/1.1 200 OK")
{
    return TestServer::answer(status, {"Content-Type: application/json; charset=UTF-8"}, body);
}

// The request target ("/path?query") of a raw request.
inline QByteArray target(const QByteArray &request)
{
    const QByteArray line = request.left(request.indexOf("\r\n"));
    return line.split(' ').value(1);
}

class Site
{
public:
    TestServer server;
    TestCertificate certificate;
    // Raw answers by path prefix, taken before the model; an empty one never
    // comes (the connection stays open and silent).
    QMap<QByteArray, QByteArray> faults;
    QByteArray searchPage;   // the second site's "/search" answer

    bool start()
    {
        certificate = TestCertificate::make();
        if (certificate.isNull())
            return false;
        certificate.trustByDefault();
        server.setHandler([this](const QByteArray &request) { return handle(request); });
        if (!server.listenTls(certificate))
            return false;
        Hosts hosts;
        hosts.api = server.hostPort();
        hosts.second = server.hostPort();
        hosts.general = QStringLiteral("ncode.test");
        hosts.adult = QStringLiteral("novel18.test");
        hosts.siteTop = QStringLiteral("https://top.test/");
        hosts.adultTop = QStringLiteral("https://adulttop.test/");
        Hosts::set(hosts);
        return true;
    }

    QList<QByteArray> targets() const
    {
        QList<QByteArray> result;
        for (const QByteArray &request : server.requests)
            result << target(request);
        return result;
    }

private:
    TestServer::Reply handle(const QByteArray &request)
    {
        const QByteArray path = target(request);
        for (auto it = faults.cbegin(); it != faults.cend(); ++it) {
            if (path.startsWith(it.key()))
                return it.value().isEmpty() ? TestServer::Reply{{}, false} : TestServer::Reply{{it.value()}};
        }
        if (path.startsWith("/search"))
            return TestServer::Reply{{TestServer::answer("HTTP/1.1 200 OK", {"Content-Type: text/html"}, searchPage)}};
        const bool adult = path.startsWith("/novel18api/api/");
        const QUrlQuery query(QString::fromLatin1(path.mid(path.indexOf('?') + 1)));
        const bool compressed = query.hasQueryItem(QStringLiteral("gzip"));
        const QString code = query.queryItemValue(compressed ? QStringLiteral("word") : QStringLiteral("ncode"),
                                                  QUrl::FullyDecoded);
        QList<QByteArray> records;
        // A word that is not an N-code is a keyword search: each API finds its
        // one novel.
        if (compressed && !code.startsWith(QLatin1Char('n'), Qt::CaseInsensitive))
            records << (adult ? adultRecord() : generalRecord());
        if (!adult && code.compare(QLatin1String("n1234ab"), Qt::CaseInsensitive) == 0)
            records << generalRecord();
        if (adult && code.compare(QLatin1String("n5678cd"), Qt::CaseInsensitive) == 0)
            records << adultRecord();
        const QByteArray body = answer(records);
        return TestServer::Reply{{reply(compressed ? gzip(body) : body)}};
    }
};

// The site, a main window logged in (a login cookie stored) and the scripted
// dialogs of one test function.
struct Harness
{
    Site site;
    ScriptedDesktop desktop;
    std::unique_ptr<TestWindow> window;

    bool start()
    {
        if (!site.start())
            return false;
        window = std::make_unique<TestWindow>();
        *Pref = prefa();
        Pref->NarouCookie = QStringLiteral("userl=abc");
        return true;
    }
    ~Harness()
    {
        window.reset();
        Hosts::set(Hosts());
    }
    // Runs the event loop until the window's lookups have ended.
    bool settle()
    {
        return QTest::qWaitFor([this] { return !window->m_lookup.active && !window->m_register.active; }, MustComeMs);
    }
};

// The base of a test object whose test functions each start from a fresh
// Harness: init() calls startHarness(), cleanup() endHarness().
class HarnessTest
{
protected:
    std::unique_ptr<Harness> harness;
    Site *site = nullptr;
    ScriptedDesktop *desktop = nullptr;
    TestWindow *window = nullptr;

    bool startHarness()
    {
        harness = std::make_unique<Harness>();
        site = &harness->site;
        desktop = &harness->desktop;
        if (!harness->start())
            return false;
        window = harness->window.get();
        return true;
    }

    void endHarness()
    {
        window = nullptr;
        harness.reset();
        site = nullptr;
        desktop = nullptr;
    }

    bool settle() { return harness->settle(); }
};

} // namespace ApiFixture
