// The widget-free parts of the search: code tables, record values and the
// information blocks, the gzip inflate, the input classes, the request
// addresses and the second site's result reader.

#include "ApiFixture.h"
#include "SecondSitePage.h"

#include "app/Hosts.h"
#include "search/NarouAPI.h"
#include "search/SearchRequests.h"
#include "search/SecondSiteResults.h"

#include <QJsonDocument>
#include <QtTest>

using namespace NarouAPI;
using SearchRequests::LookupInput;

namespace {

QJsonObject record(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class SearchUnitsTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Hosts hosts;
        hosts.api = QStringLiteral("api.test");
        hosts.general = QStringLiteral("ncode.test");
        hosts.adult = QStringLiteral("novel18.test");
        hosts.second = QStringLiteral("second.test");
        hosts.siteTop = QStringLiteral("https://top.test/");
        hosts.adultTop = QStringLiteral("https://adulttop.test/");
        Hosts::set(hosts);
    }
    // Puts back a default-constructed host set once the last test has run, so the global setting
    // does not keep the test names after this suite.
    void cleanupTestCase() { Hosts::set(Hosts()); }

    // Each row feeds one code to all three lookup tables; an empty expected cell means that table
    // has no entry for the code. The rows "blank before" and "leading zero" pin exact string
    // matching: " 101" and "0101" are not trimmed or read as the number 101. Row "5" gives a code
    // found in none of the tables.
    void codeTables_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("adult");
        QTest::addColumn<QString>("state");
        QTest::newRow("empty") << "" << "" << "" << "";
        QTest::newRow("1") << "1" << "" << "ノクターンノベルズ（男性向け）" << "連載中";
        QTest::newRow("0") << "0" << "" << "" << "完結済";
        QTest::newRow("3") << "3" << "" << "ムーンライトノベルズ（BL）" << "";
        QTest::newRow("101") << "101" << "異世界〔恋愛〕" << "" << "";
        QTest::newRow("401") << "401" << "VRゲーム〔SF〕" << "" << "";
        QTest::newRow("9904") << "9904" << "リプレイ〔その他〕" << "" << "";
        QTest::newRow("9801") << "9801" << "ノンジャンル〔ノンジャンル〕" << "" << "";
        QTest::newRow("blank before") << " 101" << "" << "" << "";
        QTest::newRow("leading zero") << "0101" << "" << "" << "";
        QTest::newRow("5") << "5" << "" << "" << "";
    }
    void codeTables()
    {
        QFETCH(QString, code);
        QFETCH(QString, genre);
        QFETCH(QString, adult);
        QFETCH(QString, state);
        // All three tables are asked about every code, so a code that belongs to one table must
        // come back empty from the other two, e.g. "101" has a genre but no adult label and no
        // state.
        QCOMPARE(MG_API_genre(code), genre);
        QCOMPARE(MG_API_nocgenre(code), adult);
        QCOMPARE(MG_API_end(code), state);
    }

    // Counts and codes that come as JSON numbers read as integers; a count of
    // 0 shows "0".
    void numbers_data()
    {
        // text gives the plain digits, while count groups thousands with commas, so 1234567 reads
        // "1234567" and "1,234,567". A float with a zero fraction reads as the integer, digits
        // sent as a JSON string are grouped the same way, and a missing or null key gives an empty
        // string rather than "0".
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("asText");
        QTest::addColumn<QString>("asCount");
        QTest::newRow("zero") << QByteArray("{\"v\":0}") << "0" << "0";
        QTest::newRow("code") << QByteArray("{\"v\":101}") << "101" << "101";
        QTest::newRow("thousands") << QByteArray("{\"v\":1234}") << "1234" << "1,234";
        QTest::newRow("millions") << QByteArray("{\"v\":1234567}") << "1234567" << "1,234,567";
        QTest::newRow("float") << QByteArray("{\"v\":1234.0}") << "1234" << "1,234";
        QTest::newRow("digits as text") << QByteArray("{\"v\":\"2500\"}") << "2500" << "2,500";
        QTest::newRow("missing") << QByteArray("{}") << "" << "";
        QTest::newRow("null") << QByteArray("{\"v\":null}") << "" << "";
    }
    void numbers()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, asText);
        QFETCH(QString, asCount);
        QCOMPARE(text(record(json), QStringLiteral("v")), asText);
        QCOMPARE(count(record(json), QStringLiteral("v")), asCount);
    }

    // tail is the shared middle of the general block, from the update date through the synopsis
    // label. The three cases below differ only in the head lines and in the synopsis text that
    // follows the label.
    void blocks()
    {
        const QJsonObject general = record(ApiFixture::generalRecord());
        const QString tail = QStringLiteral(
            "【最終更新日】2024-05-06 07:08:09\n【ジャンル】異世界〔恋愛〕\n【キーワード】恋愛 R15\n【ポイント】0pt\n"
            "【状態】連載中\n【全掲載部分数】全1,234部分\n【文字数】1,234,567文字\n\n【あらすじ】\n");
        BlockOptions options;
        // With default options the block has the site, title and author lines and ends with the
        // record's own synopsis; the title's "&amp;" is expected exactly as written.
        QCOMPARE(siteBlock(general, options),
                 QStringLiteral("【サイト】小説家になろう\n【タイトル】青い空 &amp; 海\n【作者】山田\n") + tail
                     + QStringLiteral("あらすじ & その後\n二行目"));
        // Turning off withAuthor drops only the author line. useSynopsis replaces the record's
        // synopsis with the given text, which comes out verbatim, "&amp;" included.
        options.withAuthor = false;
        options.useSynopsis = true;
        options.synopsis = QStringLiteral("ページの &amp; あらすじ");
        QCOMPARE(siteBlock(general, options), QStringLiteral("【サイト】小説家になろう\n【タイトル】青い空 &amp; 海\n") + tail
                                                  + QStringLiteral("ページの &amp; あらすじ"));
        // An empty replacement still takes the place of the record's synopsis: the block ends
        // right after the label and does not fall back to the record's text.
        options.synopsis.clear();
        QVERIFY(siteBlock(general, options).endsWith(QStringLiteral("【あらすじ】\n")));

        const QJsonObject adult = record(ApiFixture::adultRecord());
        // With the adult flag the genre comes from the adult table, and points, parts and
        // characters are grouped with commas, e.g. 98765 shows as "98,765pt".
        QCOMPARE(workInfoBlock(adult, true),
                 QStringLiteral("【最終更新日】2023-01-01 00:00:00\n【ジャンル】ムーンライトノベルズ（女性向け）\n【キーワード】大人\n"
                                "【ポイント】98,765pt\n【状態】完結済\n【全掲載部分数】全12部分\n【文字数】34,567文字\n\n【あらすじ】\n夜"));
        // The general table for an adult record finds no genre key: label alone.
        QVERIFY(workInfoBlock(adult, false).contains(QStringLiteral("【ジャンル】\n")));

        // missingKey reports a key that the chosen table needs but the record lacks, or an empty
        // string when nothing is missing. The general record has no "nocgenre", so asking with the
        // adult flag names it. A record holding only "ncode", asked with the third argument false,
        // reports "general_all_no".
        QCOMPARE(missingKey(general, false), QString());
        QCOMPARE(missingKey(general, true), QStringLiteral("nocgenre"));
        QCOMPARE(missingKey(adult, true), QString());
        QCOMPARE(missingKey(record("{\"ncode\":\"N1\"}"), true, false), QStringLiteral("general_all_no"));
    }

    void answers_data()
    {
        // readRecords takes a JSON array whose first element carries the count, so "count only"
        // gives zero records and two extra objects give two. A whitespace-only body is accepted as
        // empty. An HTML page, a bare object, or an array holding a non-object element all fail.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("records");
        QTest::newRow("count only") << QByteArray("[{\"allcount\":0}]") << true << 0;
        QTest::newRow("two records") << ApiFixture::answer({"{\"ncode\":\"A\"}", "{\"ncode\":\"B\"}"}) << true << 2;
        QTest::newRow("blank") << QByteArray(" \n") << true << 0;
        QTest::newRow("error page") << QByteArray("<html>503</html>") << false << 0;
        QTest::newRow("object") << QByteArray("{\"allcount\":1}") << false << 0;
        QTest::newRow("element not an object") << QByteArray("[{\"allcount\":1},3]") << false << 0;
    }
    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(int, records);
        QList<QJsonObject> list;
        QString error;
        QCOMPARE(readRecords(body, &list, &error), ok);
        // The size is checked on the failing rows as well: a rejected body must leave the list
        // empty, not partly filled.
        QCOMPARE(list.size(), records);
    }

    void inflate()
    {
        // Round-trips one compressed answer first, so the failure cases below are known to come
        // from the damaged input and not from the fixture.
        const QByteArray json = ApiFixture::answer({ApiFixture::generalRecord()});
        QByteArray out;
        QString error;
        QVERIFY(inflateGzip(ApiFixture::gzip(json), &out, &error));
        QCOMPARE(out, json);

        // A failure leaves nothing behind, not even what was inflated before it.
        QVERIFY(!inflateGzip(json, &out, &error));                                  // not compressed
        QVERIFY(out.isEmpty());
        QVERIFY(!inflateGzip(ApiFixture::gzip(json).left(20), &out, &error));       // cut short
        QVERIFY(out.isEmpty());
        QVERIFY(!inflateGzip(ApiFixture::gzip(json).chopped(4), &out, &error));     // trailer cut
        QVERIFY(out.isEmpty());
        // One mebibyte of a single repeated byte compresses to very little, so the fourth argument
        // caps the inflated size, not the input size. A cap of 1000 fails, while a cap of exactly
        // 1,048,576 succeeds, which makes the limit inclusive.
        const QByteArray big(1 << 20, 'a');
        QVERIFY(!inflateGzip(ApiFixture::gzip(big), &out, &error, 1000));            // capped
        QVERIFY(out.isEmpty());
        QVERIFY(inflateGzip(ApiFixture::gzip(big), &out, &error, big.size()));
        QCOMPARE(out.size(), big.size());
    }

    void classify_data()
    {
        // hidden gates the second site: the same kind of work address is classified only when it
        // is set. A bare code is accepted after trimming whitespace at six or seven characters and
        // keeps its case, while eight characters or a slash are rejected. A host matches
        // regardless of case, http is raised to https in mainURL, and a general path keeps its
        // episode part. The second site's mainURL drops "/episodes/2". A host that only starts
        // with a known name, or a known name in the path, gives None.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("mainURL");
        QTest::newRow("bare code") << " n1234ab\n" << false << int(LookupInput::BareCode) << "n1234ab"
                                   << "https://ncode.test/n1234ab/";
        QTest::newRow("bare six") << "N1234A" << false << int(LookupInput::BareCode) << "N1234A"
                                  << "https://ncode.test/N1234A/";
        QTest::newRow("eight bytes") << "N1234ABC" << false << int(LookupInput::None) << "" << "";
        QTest::newRow("bare with slash") << "n12/.." << false << int(LookupInput::None) << "" << "";
        QTest::newRow("general") << "https://ncode.test/n1234ab/5/" << false << int(LookupInput::General) << "n1234ab"
                                 << "https://ncode.test/n1234ab/5/";
        QTest::newRow("general info page") << "https://NCODE.test/novelview/infotop/ncode/n1234ab/" << false
                                           << int(LookupInput::General) << "n1234ab"
                                           << "https://NCODE.test/novelview/infotop/ncode/n1234ab/";
        QTest::newRow("general over http") << "http://ncode.test/n1234ab/" << false << int(LookupInput::General)
                                           << "n1234ab" << "https://ncode.test/n1234ab/";
        QTest::newRow("adult") << "https://novel18.test/n5678cd/" << false << int(LookupInput::Adult) << "n5678cd"
                               << "https://novel18.test/n5678cd/";
        QTest::newRow("adult over http") << "http://novel18.test/n5678cd/" << false << int(LookupInput::Adult)
                                         << "n5678cd" << "https://novel18.test/n5678cd/";
        QTest::newRow("look-alike host") << "https://ncode.test.evil.example/n1234ab/" << false
                                         << int(LookupInput::None) << "" << "";
        QTest::newRow("host in path") << "https://evil.example/ncode.test/n1234ab/" << false << int(LookupInput::None)
                                      << "" << "";
        QTest::newRow("no code in path") << "https://ncode.test/rank/" << false << int(LookupInput::None) << "" << "";
        QTest::newRow("second site, hidden") << "https://second.test/works/1177354054000000001/episodes/2" << true
                                             << int(LookupInput::SecondSite) << "1177354054000000001"
                                             << "https://second.test/works/1177354054000000001";
        QTest::newRow("second site, not hidden") << "https://second.test/works/1177354054000000001" << false
                                                 << int(LookupInput::None) << "" << "";
        QTest::newRow("other text") << "hello" << false << int(LookupInput::None) << "" << "";
    }
    void classify()
    {
        QFETCH(QString, text);
        QFETCH(bool, hidden);
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QString, mainURL);
        const LookupInput input = SearchRequests::classify(text, hidden);
        QCOMPARE(int(input.kind), kind);
        QCOMPARE(input.code, code);
        QCOMPARE(input.mainURL, mainURL);
        // Checked on every row: adult must be true exactly when the kind is Adult, including for
        // None.
        QCOMPARE(input.adult, input.kind == LookupInput::Adult);
    }

    void addresses()
    {
        // The adult flag switches the path from novelapi to novel18api and swaps "bg-g" for "ng"
        // in the field list. The word is percent-encoded, so "n1&of=x" stays inside the word
        // parameter and cannot add its own "of".
        QCOMPARE(SearchRequests::lookupURL(QStringLiteral("n1234ab"), false),
                 QStringLiteral("https://api.test/novelapi/api/?out=json&ncode=n1234ab"));
        QCOMPARE(SearchRequests::workInfoURL(QStringLiteral("n5678cd"), true),
                 QStringLiteral("https://api.test/novel18api/api/?gzip=5&out=json&order=hyoka"
                                "&of=t-n-w-s-ng-k-gf-gl-nt-e-ga-l-gp-nu&word=n5678cd"));
        QCOMPARE(SearchRequests::workInfoURL(QStringLiteral("n1&of=x"), false),
                 QStringLiteral("https://api.test/novelapi/api/?gzip=5&out=json&order=hyoka"
                                "&of=t-n-w-s-bg-g-k-gf-gl-nt-e-ga-l-gp-nu&word=n1%26of%3Dx"));

        // isSiteAddress accepts http or https on any configured host, the top page included. It
        // rejects other schemes, a known name placed before "@" where the real host follows, and a
        // bare code with no scheme at all.
        QVERIFY(SearchRequests::isSiteAddress(QStringLiteral("https://ncode.test/n1234ab/")));
        QVERIFY(SearchRequests::isSiteAddress(QStringLiteral("http://second.test/works/1")));
        QVERIFY(SearchRequests::isSiteAddress(QStringLiteral("https://top.test/")));
        QVERIFY(!SearchRequests::isSiteAddress(QStringLiteral("file:///etc/passwd")));
        QVERIFY(!SearchRequests::isSiteAddress(QStringLiteral("javascript:alert(1)")));
        QVERIFY(!SearchRequests::isSiteAddress(QStringLiteral("https://ncode.test@evil.example/")));
        QVERIFY(!SearchRequests::isSiteAddress(QStringLiteral("n1234ab")));
    }

    void searchAddresses_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("exclude");
        // Expected parameter order is fixed: word, then title=1, ex=1 for the synopsis, wname=1
        // for the author, keyword=1, and notword last. An empty exclude leaves notword out, and a
        // space is sent as %20, not "+".
        QTest::addColumn<QList<bool>>("flags"); // adult, title, synopsis, author, keyword
        QTest::addColumn<QString>("query");
        QTest::newRow("defaults") << "abc" << "" << QList<bool>{false, true, false, false, false}
                                  << "/novelapi/api/?gzip=5&out=json&order=hyoka&of=t-n-w-s-bg-g-k-gf-gl-nt-e-ga-l-gp-nu"
                                     "&word=abc&title=1";
        QTest::newRow("adult, all flags, exclusion")
            << "abc" << "xyz" << QList<bool>{true, true, true, true, true}
            << "/novel18api/api/?gzip=5&out=json&order=hyoka&of=t-n-w-s-ng-k-gf-gl-nt-e-ga-l-gp-nu"
               "&word=abc&title=1&ex=1&wname=1&keyword=1&notword=xyz";
        QTest::newRow("synopsis and author, Japanese word")
            << "異世界 転生" << "" << QList<bool>{false, false, true, true, false}
            << "/novelapi/api/?gzip=5&out=json&order=hyoka&of=t-n-w-s-bg-g-k-gf-gl-nt-e-ga-l-gp-nu"
               "&word=%E7%95%B0%E4%B8%96%E7%95%8C%20%E8%BB%A2%E7%94%9F&ex=1&wname=1";
        QTest::newRow("no flags") << "abc" << "" << QList<bool>{false, false, false, false, false}
                                  << "/novelapi/api/?gzip=5&out=json&order=hyoka&of=t-n-w-s-bg-g-k-gf-gl-nt-e-ga-l-gp-nu"
                                     "&word=abc";
        // Every character that carries meaning in a query is encoded: "+" becomes %2B so it is not
        // read as a space, and "&", "?" and "#" cannot end the parameter or start a fragment. The
        // exclusion "a&b" is treated the same way.
        QTest::newRow("hostile word")
            << "C++ 100%?x&of=t#1" << "a&b" << QList<bool>{false, true, false, false, false}
            << "/novelapi/api/?gzip=5&out=json&order=hyoka&of=t-n-w-s-bg-g-k-gf-gl-nt-e-ga-l-gp-nu"
               "&word=C%2B%2B%20100%25%3Fx%26of%3Dt%231&title=1&notword=a%26b";
    }
    void searchAddresses()
    {
        // The flags are taken by position, in the order given in the column comment above.
        QFETCH(QList<bool>, flags);
        QFETCH(QString, word);
        QFETCH(QString, exclude);
        QFETCH(QString, query);
        SearchRequests::ApiSearch search;
        search.word = word;
        search.exclude = exclude;
        search.adult = flags[0];
        search.title = flags[1];
        search.synopsis = flags[2];
        search.author = flags[3];
        search.keyword = flags[4];
        QCOMPARE(SearchRequests::apiSearchURL(search), QStringLiteral("https://api.test") + query);
    }

    void secondSiteAddresses()
    {
        SearchRequests::SecondSiteSearch search;
        search.word = QStringLiteral("abc");
        // With only a word set, the address has q plus the fixed order=popular. A zero status,
        // star or length value and an empty exclusion each leave their parameter out.
        QCOMPARE(SearchRequests::secondSiteSearchURL(search), QStringLiteral("https://second.test/search?q=abc&order=popular"));
        search.exclude = QStringLiteral("xyz");
        search.genre = 3;
        search.status = 2;
        search.stars = 3;
        search.length = 3;
        // Index 3 gives genre "sf" and length 80000-500000, status 2 gives "completed", and stars
        // 3 gives "100-". order=popular stays last whatever else is added.
        QCOMPARE(SearchRequests::secondSiteSearchURL(search),
                 QStringLiteral("https://second.test/search?q=abc&ex_q=xyz&genre_name=sf&serial_status=completed"
                                "&total_review_point_range=100-&total_character_count_range=80000-500000&order=popular"));
        search.genre = 99; // out of the table: nothing
        search.exclude.clear();
        search.status = search.stars = search.length = 0;
        QCOMPARE(SearchRequests::secondSiteSearchURL(search), QStringLiteral("https://second.test/search?q=abc&order=popular"));
    }

    void secondSiteResults()
    {
        using SecondSitePage::work;
        // The second argument to page places a work outside the result list that read scans, so
        // only two of the three works come back.
        const QString page = SecondSitePage::page(
            work(QStringLiteral("森の &amp; 家"), QStringLiteral("111"), QStringLiteral("作者A"), QStringLiteral("あらすじA"))
                + work(QStringLiteral("二作目"), QStringLiteral("222"), QStringLiteral("作者B"), QStringLiteral("")),
            work(QStringLiteral("外"), QStringLiteral("333"), QStringLiteral("C"), QStringLiteral("D")));
        const QList<SecondSiteResults::Work> works = SecondSiteResults::read(page);
        QCOMPARE(works.size(), 2);
        // The first five row cells are title, author, id, episode count and character count. The
        // title keeps "&amp;" verbatim, the same as the other site's title.
        QCOMPARE(works[0].row().mid(0, 5),
                 (QStringList{QStringLiteral("森の &amp; 家"), QStringLiteral("作者A"), QStringLiteral("111"),
                              QStringLiteral("42話"), QStringLiteral("12,345文字")}));
        // The address is the second host plus "/works/" plus the work's id.
        QCOMPARE(works[0].address(), QStringLiteral("https://second.test/works/111"));
        QCOMPARE(works[0].block(),
                 QStringLiteral("【サイト】カクヨム\n【タイトル】森の &amp; 家\n【作者】作者A\n【最終更新日】2024年1月1日\n"
                                "【ジャンル】異世界ファンタジー\n【ポイント】★1,234\n【状態】連載中\n【エピソード】42話\n"
                                "【文字数】12,345文字\n\n【あらすじ】\nあらすじA"));
        // An empty synopsis still gives the label, which then ends the block.
        QVERIFY(works[1].block().endsWith(QStringLiteral("【あらすじ】\n")));

        // A blank title or an empty piece ends the reading.
        const QString blank = SecondSitePage::page(
            work(QStringLiteral("一"), QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("b"))
            + work(QStringLiteral(" "), QStringLiteral("2"), QStringLiteral("a"), QStringLiteral("b"))
            + work(QStringLiteral("三"), QStringLiteral("3"), QStringLiteral("a"), QStringLiteral("b")));
        // The third work is never reached, even though it is well formed, because the blank title
        // before it stops the reading.
        QCOMPARE(SecondSiteResults::read(blank).size(), 1);
        // A page with no result markup gives an empty list, not an error.
        QCOMPARE(SecondSiteResults::read(QStringLiteral("<html>no results</html>")).size(), 0);
    }
};

// Runs the suite with a non-GUI application object, so no widgets are needed.
QTEST_GUILESS_MAIN(SearchUnitsTest)
#include "tst_searchunits.moc"
