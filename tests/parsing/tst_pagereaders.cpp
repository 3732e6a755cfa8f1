// The page readers against small pages shaped like the sites' own.

#include "parsing/PageReaders.h"
#include "parsing/PageRequest.h"

#include "app/Hosts.h"

#include <QtTest>

using namespace PageReaders;

namespace {

// The old layout of a novel's main page, trimmed to what the reader looks at.
const QString OldLayoutMainPage = QStringLiteral(
    "<html>\n<head>\n<title>剣と&amp;魔法</title>\n</head>\n<body>\n"
    "<div id=\"novel_header\">\n<ul id=\"head_nav\">\n"
    "<li><a href=\"https://pdfnovels.net/n1234ab/\" class=\"menu\">縦書きPDF</a></li>\n</ul>\n</div>\n"
    "<div id=\"novel_color\">\n"
    "<p class=\"novel_title\">剣と&amp;魔法</p>\n\n"
    "<div class=\"novel_writername\">\n作者：<a href=\"https://mypage.syosetu.com/100/\">山田\n太郎</a>\n"
    "</div><!--novel_writername-->\n\n"
    "<div id=\"novel_ex\">一行目 の　あらすじ<br />\n二行目&lt;続&gt;\n</div>\n\n"
    "<div class=\"index_box\">\n<dl class=\"novel_sublist2\">\n<dd class=\"subtitle\">\n"
    "<a href=\"/n1234ab/1/\">第1話</a>\n</dd>\n</dl>\n</div>\n</div>\n"
    "<div id=\"novel_footer\">\n<ul class=\"undernavi\">\n"
    "<li><a href=\"https://ncode.syosetu.com/txtdownload/top/ncode/815110/\" "
    "onclick=\"javascript:window.open('https://ncode.syosetu.com/txtdownload/top/ncode/815110/','a'); "
    "return false;\">TXTダウンロード</a></li>\n</ul>\n</div>\n</body></html>\n");

// Builds a page whose first form is a closed search form with an action of its own, followed by
// the given form tag. Both the form and the selects are closed after the selects, so the download
// reader must pass over the earlier form and take the later one.
QString formPage(const QString &formTag, const QString &selects)
{
    return QStringLiteral("<html><body>\n<div id=\"header\"><form action=\"https://yomou.syosetu.com/search.php\">"
                          "<input name=\"word\" /></form></div>\n") +
           formTag + QLatin1Char('\n') + selects + QStringLiteral("\n</form>\n</body></html>\n");
}

// Four selects in page order: "no", "hankaku", "code" and "kaigyo". The episode texts hold
// capitalised words spelled like attribute names, and the second option carries a bare "selected"
// attribute. The tests expect these texts back verbatim, so the reader must not read them as
// markup.
const QString Selects = QStringLiteral(
    "<select name=\"no\" size=\"10\">\n"
    "<option value=\"1\">第1話 Name</option>\n"
    "<option value=\"2\" selected>Value Checked Action</option>\n"
    "</select>\n"
    "<select name=\"hankaku\"><option value=\"0\"> そのままにする </option></select>\n"
    "<select name=\"code\"><option value=\"utf-8\">UTF-8</option><option value=\"sjis\">SHIFT_JIS</option></select>\n"
    "<select name=\"kaigyo\"><option value=\"crlf\">CR+LF</option></select>\n");

} // namespace

// Each private slot is one Qt Test case. A slot ending in _data fills a table, and the slot of the
// same name without the suffix then runs once per row.
class TestPageReaders : public QObject
{
    Q_OBJECT

private slots:
    void attributeAfter_data()
    {
        // The column names and types here must match the QFETCH lines in attributeAfter, or Qt
        // Test fails the case when it runs.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("quoted, blanks kept") << "<a title=\"a b c\">" << "title=" << "a b c";
        // Without quotes, the value runs from just after the key up to the first blank, giving
        // "/x/y/".
        QTest::newRow("unquoted ends at a blank") << "<form action=/x/y/ method=get>" << "action=" << "/x/y/";
        // A '>' ends the value even inside double quotes, so "ab>cd" is cut to "ab".
        QTest::newRow("'>' ends a quoted value") << "<a x=\"ab>cd\">" << "x=" << "ab";
        QTest::newRow("empty quoted") << "<a x=\"\">" << "x=" << "";
        // An absent key gives the same empty string as the empty quoted value in the row above, so
        // a caller cannot tell the two apart.
        QTest::newRow("key absent") << "<a y=\"1\">" << "x=" << "";
        // The key is matched with its case, so "X=" never matches "x=".
        QTest::newRow("case matters") << "<a X=\"1\">" << "x=" << "";
        // Only double quotes delimit a value here. The single quote is kept as the first
        // character, and the blank ends the value at "'a".
        QTest::newRow("single quotes are bytes") << "<a x='a b'>" << "x=" << "'a";
        // The limit counts UTF-8 bytes. Each 'z' is one byte, so 1200 of them come back as exactly
        // 1001.
        QTest::newRow("limit 1001 bytes") << "x=" + QString(1200, u'z') << "x=" << QString(1001, u'z');
        // 333 three-byte characters are 999 bytes; the 334th would pass the
        // limit in its middle and is dropped whole.
        QTest::newRow("limit never splits a character") << "x=" + QString(400, u'字') << "x="
                                                        << QString(333, u'字');
    }
    void attributeAfter()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // The helper takes the whole text and the key including its '=', and returns an empty
        // string whenever nothing follows the key.
        QCOMPARE(PageReaders::attributeAfter(text, key), value);
    }

    void mainPageOldLayout()
    {
        const NovelPage page = readNovelMainPage(OldLayoutMainPage);
        // The reader decodes the "&amp;" reference in the title, turning 剣と&amp;魔法 into 剣と&魔法.
        QCOMPARE(page.title, QStringLiteral("剣と&魔法"));
        // A linked author loses the line breaks inside the link.
        QCOMPARE(page.writer, QStringLiteral("山田太郎"));
        // "<br />" is a line break, raw line breaks and blanks are not; references decoded.
        QCOMPARE(page.story, QStringLiteral("一行目のあらすじ\r\n二行目<続>"));
        // The result is the given prefix, then the id from the page's link, then a slash. The link
        // appears twice, in href and in the onclick script, yet only one id comes back.
        QCOMPARE(textDownloadAddress(OldLayoutMainPage, QStringLiteral("https://ncode.syosetu.com/txtdownload/top/ncode/")),
                 QStringLiteral("https://ncode.syosetu.com/txtdownload/top/ncode/815110/"));
    }

    void mainPageAuthorWithoutLinkAndPageWithoutMarkers()
    {
        // Without a link, the writer is the text between the label and the closing marker, with
        // its surrounding line breaks removed.
        const NovelPage unlinked = readNovelMainPage(QStringLiteral(
            "<div class=\"novel_writername\">\n作者：名無し\n</div><!--novel_writername-->"));
        QCOMPARE(unlinked.writer, QStringLiteral("名無し"));

        const QString bare = QStringLiteral("<html><body><h1 class=\"p-novel__title\">新しい形</h1></body></html>");
        const NovelPage none = readNovelMainPage(bare);
        // This page has a title only in a class the reader does not look for, so all three fields
        // stay empty rather than failing.
        QVERIFY(none.title.isEmpty() && none.writer.isEmpty() && none.story.isEmpty());
        // No link: the address still gets built, with an empty id.
        QCOMPARE(textDownloadAddress(bare, QStringLiteral("https://h/txtdownload/top/ncode/")),
                 QStringLiteral("https://h/txtdownload/top/ncode//"));
    }

    void form()
    {
        const auto form = readDownloadForm(formPage(
            QStringLiteral("<form action=\"/txtdownload/dlstart/ncode/815110/\" method=\"get\">"), Selects));
        // The result tests false when no download form qualifies, as notAForm checks. When it does
        // qualify, its fields are read through ->.
        QVERIFY(form);
        // The form that holds the episodes, not the search form before it.
        QCOMPARE(form->action, QStringLiteral("/txtdownload/dlstart/ncode/815110/"));
        // Only the four selects of the download form are counted. The search form before it holds
        // an input, not a select.
        QCOMPARE(form->selects.size(), 4);
        const FormSelect &no = form->selects.at(0);
        QCOMPARE(no.name, QStringLiteral("no"));
        QCOMPARE(no.options.size(), 2);
        // Titles come as the page wrote them, words like " Name" untouched.
        QCOMPARE(no.options.at(0).text, QStringLiteral("第1話 Name"));
        // The option with the bare "selected" attribute keeps the value written in its value
        // attribute.
        QCOMPARE(no.options.at(1).value, QStringLiteral("2"));
        QCOMPARE(no.options.at(1).text, QStringLiteral("Value Checked Action"));
        // The blanks on both sides of the option text are kept.
        QCOMPARE(form->selects.at(1).options.at(0).text, QStringLiteral(" そのままにする "));
        QCOMPARE(form->selects.at(2).options.at(1).value, QStringLiteral("sjis"));
    }

    // The form reader is looser than attributeAfter: tag and attribute names match in any case,
    // single-quoted and unquoted values are read, and blanks may stand around '='.
    void formSpellings_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("capital tags and attributes")
            << QStringLiteral("<FORM METHOD=GET ACTION='/dl/5/'><SELECT NAME=\"no\"><OPTION VALUE=\"7\">a</OPTION>"
                              "<Option Value=8>b</Option></SELECT></FORM>")
            << "/dl/5/" << QStringList{"7", "8"};
        // The action is returned exactly as written; no trailing slash is added.
        QTest::newRow("action without trailing slash")
            << QStringLiteral("<form action=\"/txtdownload/dlstart/ncode/815110\"><select name=\"no\">"
                              "<option value=\"1\">x</option></select></form>")
            << "/txtdownload/dlstart/ncode/815110" << QStringList{"1"};
        // A select with no name comes before the episode select, whose name attribute follows a
        // line break inside its tag. Only the named select's values are checked.
        QTest::newRow("a bare select before the episodes")
            << QStringLiteral("<form action=\"/a/\"><select>\n<option value=\"z\">z</option></select>\n"
                              "<select\nname=\"no\"><option value=\"1\">x</option></select></form>")
            << "/a/" << QStringList{"1"};
        // The option has no end tag here, so "</select>" ends it. An unquoted value followed by a
        // bare "selected" still yields "3".
        QTest::newRow("line break and blanks in the form tag")
            << QStringLiteral("<form\n  action = \"/b/\" ><select name=no><option value=3 selected>x</select></form>")
            << "/b/" << QStringList{"3"};
    }
    void formSpellings()
    {
        QFETCH(QString, page);
        QFETCH(QString, action);
        QFETCH(QStringList, numbers);
        const auto form = readDownloadForm(page);
        QVERIFY(form);
        QCOMPARE(form->action, action);
        QStringList read;
        // Values are gathered only from selects named "no" in any case, so the extra unnamed
        // select of one row adds nothing.
        for (const FormSelect &select : form->selects)
            if (select.name.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
                for (const FormOption &option : select.options)
                    read << option.value;
        QCOMPARE(read, numbers);
    }

    // Option end tags may be left out, and a select may lack its end tag: a
    // text stops at the next option, a select's options at the next select.
    void formWithoutEndTags()
    {
        // The first select never closes, so the second "<select" both ends its last option and
        // starts the next select.
        const auto form = readDownloadForm(QStringLiteral(
            "<form action=\"/dl/\"><select name=\"no\"><option value=1>第1話<option value=2>第2話\n"
            "<select name=\"hankaku\"><option value=0>そのままにする<option value=1>数字のみ全角に変更</select></form>"));
        QVERIFY(form);
        QCOMPARE(form->selects.size(), 2);
        const QList<FormOption> &episodes = form->selects.at(0).options;
        QCOMPARE(episodes.size(), 2);
        QCOMPARE(episodes.at(0).text, QStringLiteral("第1話"));
        // An option text runs untrimmed up to the next tag, so the line break before the second
        // select stays at its end.
        QCOMPARE(episodes.at(1).text, QStringLiteral("第2話\n"));
        QCOMPARE(form->selects.at(1).options.at(0).text, QStringLiteral("そのままにする"));
        QCOMPARE(form->selects.at(1).options.at(1).text, QStringLiteral("数字のみ全角に変更"));
    }

    // A page of selects and options that never end: each character lands in
    // at most one option text, so the reading stays as large as the page.
    void formOfUnendedTagsStaysPageSized()
    {
        // Each repetition ends inside an open quoted value, leaving no end tag anywhere on the
        // page. This gives 2000 selects, each holding one finished option and one cut off by the
        // next select.
        QString page = QStringLiteral("<form action=\"/dl/\">");
        for (int i = 0; i < 2000; ++i)
            page += QStringLiteral("<select name=no><option value=\"%1\">x<option value=\"").arg(i);
        const auto form = readDownloadForm(page);
        QVERIFY(form);
        QCOMPARE(form->selects.size(), 2000);
        qsizetype read = 0;
        for (const FormSelect &select : form->selects)
            for (const FormOption &option : select.options)
                read += option.text.size() + option.value.size();
        // If any text or value ran past the next select, its characters would be counted in
        // several options and the sum would exceed the page length. On failure, the total is
        // printed.
        QVERIFY2(read <= page.size(), qPrintable(QString::number(read)));
    }

    void notAForm_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("no form") << QStringLiteral("<html><body>ログインしてください</body></html>");
        // The rows below fail for different reasons: a missing action, an empty action, an action
        // only inside a longer attribute name, and a tag name that merely begins with "form".
        QTest::newRow("form without action") << QStringLiteral("<form method=\"get\">") + Selects + "</form>";
        QTest::newRow("empty action") << QStringLiteral("<form action=\"\">") + Selects + "</form>";
        QTest::newRow("action only in a data attribute")
            << QStringLiteral("<form data-action=\"/x/\">") + Selects + "</form>";
        QTest::newRow("formation is no form") << QStringLiteral("<formation action=\"/x/\">") + Selects;
    }
    void notAForm()
    {
        QFETCH(QString, page);
        // Each of these pages has selects but no form tag with a usable action, so the result must
        // test false.
        QVERIFY(!readDownloadForm(page));
    }

    void htmlToTextKeepsSpacesAndSpelledTagsOnly()
    {
        // Only the exact spelling "<br />" becomes a line break; "<BR>" is dropped like any other
        // tag. The CR LF and the paragraph tags leave one line break before "e" and one after it.
        // The script's content vanishes with its tags, and "&amp;" stays encoded.
        QCOMPARE(htmlToText(QStringLiteral("a b<br />c<BR>d\r\n<p>e</p><!-- x -->&amp;<script>f</script>")),
                 QStringLiteral("a b\ncd\ne\n&amp;"));
    }

    void secondSiteToc()
    {
        // Chapter items give no entry. Each episode item gives one entry: its title from a label
        // span with both classes, and its address from the item's link.
        const QString page = QStringLiteral(
            "<ol class=\"widget-toc-items\">\n"
            "  <li class=\"widget-toc-chapter\"><span>第一章</span></li>\n"
            "  <li class=\"widget-toc-episode\">\n<a href=\"/works/77/episodes/11\">\n"
            "<span class=\"widget-toc-episode-titleLabel js-vertical-composition-item\">一話 &quot;始&quot;</span></a></li>\n"
            "  <li class=\"widget-toc-episode\">\n<a href=\"https://other.example/e/12\">\n"
            "<span class=\"widget-toc-episode-titleLabel\">ラベル違い</span></a></li>\n"
            "  <li class=\"widget-toc-episode\">\n<span class=\"widget-toc-episode-titleLabel "
            "js-vertical-composition-item\">リンクなし</span></li>\n</ol>\n");
        // The work address is the base for resolving the relative links.
        const QList<TocEntry> toc = readSecondSiteToc(page, QStringLiteral("https://kakuyomu.jp/works/77"));
        QCOMPARE(toc.size(), 3);
        // The "&quot;" references in the title are decoded to plain quotes.
        QCOMPARE(toc.at(0).title, QStringLiteral("一話 \"始\""));
        QCOMPARE(toc.at(0).address, QStringLiteral("https://kakuyomu.jp/works/77/episodes/11"));
        // A label carrying only the first class leaves the title empty, but the entry and its
        // absolute address are still kept.
        QCOMPARE(toc.at(1).title, QString());
        QCOMPARE(toc.at(1).address, QStringLiteral("https://other.example/e/12"));
        QCOMPARE(toc.at(2).title, QStringLiteral("リンクなし"));
        // An item without a link gets the work address cut after its last slash, which here drops
        // "77".
        QCOMPARE(toc.at(2).address, QStringLiteral("https://kakuyomu.jp/works/"));
    }

    void secondSiteWork()
    {
        // Each field comes from a marked element. The points come from the inner js-total span,
        // the last update from the time element's text rather than its datetime attribute, and the
        // rating and keywords from their list of spans.
        const QString page = QStringLiteral(
            "<h1 id=\"workTitle\"><a href=\"/works/77\">題&amp;名</a></h1>\n"
            "<span id=\"workAuthor-activityName\"><a href=\"/users/u\">書き手</a></span>\n"
            "<p id=\"workPoints\"><a href=\"#reviews\">★<span class=\"js-total\">1,234</span></a></p>\n"
            "<section><p id=\"introduction\" class=\"ui-truncateText\"><span class=\"ui-truncateTextButton "
            "js-work-introduction\">一行<br />\n二行 &amp; 三 <span class=\"ui-truncateTextButton-expandButton\">…"
            "</span></p>\n</section>\n"
            "<div id=\"workInformationList\">\n<dl>\n"
            "<dt><span>ジャンル</span></dt><dd itemprop=\"genre\"><a href=\"/genres/f\">現代ドラマ</a></dd>\n"
            "<dt><span>セルフレイティング</span></dt><dd><span>残酷描写有り</span><span>性描写有り</span></dd>\n"
            "<dt><span>タグ</span></dt><dd><span><a href=\"/t/a\">日常 系</a></span><span><a href=\"/t/b\">全角　空白"
            "</a></span></dd>\n"
            "<dt><span>執筆状況</span></dt><dd>完結済</dd>\n"
            "<dt><span>エピソード</span></dt><dd>12話</dd>\n"
            "<dt><span>総文字数</span></dt><dd>34,567文字</dd>\n"
            "<dt><span>最終更新日</span></dt><dd><time datetime=\"2016\">2016年3月3日</time></dd>\n"
            "</dl>\n</div>\n");
        const WorkInfo work = readSecondSiteWork(page);
        QCOMPARE(work.title, QStringLiteral("題&amp;名")); // decoded only where shown
        QCOMPARE(work.author, QStringLiteral("書き手"));
        QCOMPARE(work.points, QStringLiteral("1,234"));
        // "<br />" becomes a line break and the raw line break after it is dropped. The trailing
        // blank and the expand button's "…" are removed, while "&amp;" stays encoded.
        QCOMPARE(work.synopsis, QStringLiteral("一行\n二行 &amp; 三"));
        QCOMPARE(work.genre, QStringLiteral("現代ドラマ"));
        // The spans are joined with " / ", and a blank follows the last one.
        QCOMPARE(work.rating, QStringLiteral("残酷描写有り / 性描写有り "));
        // Half-width blanks inside a keyword are removed ("日常 系" becomes "日常系"), but the
        // full-width blank in the second keyword stays.
        QCOMPARE(work.keywords, QStringLiteral("日常系 / 全角　空白 "));
        QCOMPARE(work.state, QStringLiteral("完結済"));
        QCOMPARE(work.episodes, QStringLiteral("12話"));
        QCOMPARE(work.characters, QStringLiteral("34,567文字"));
        QCOMPARE(work.lastUpdate, QStringLiteral("2016年3月3日"));
        // The block lists the fields in a fixed order, starting with the site name and with the
        // points prefixed by "★". A blank line separates the heading of the synopsis from the
        // fields above it.
        QCOMPARE(work.block(),
                 QStringLiteral("【サイト】カクヨム\n【タイトル】題&amp;名\n【作者】書き手\n【最終更新日】2016年3月3日\n"
                                "【ジャンル】現代ドラマ\n【セルフレイティング】残酷描写有り / 性描写有り \n"
                                "【キーワード】日常系 / 全角　空白 \n【ポイント】★1,234\n【状態】完結済\n【エピソード】12話\n"
                                "【文字数】34,567文字\n\n【あらすじ】\n一行\n二行 &amp; 三"));

        // Not a work page: every value empty, the block still whole.
        const WorkInfo none = readSecondSiteWork(QStringLiteral("<html></html>"));
        QVERIFY(none.block().endsWith(QStringLiteral("【ポイント】★\n【状態】\n【エピソード】\n【文字数】\n\n【あらすじ】\n")));
    }

    void secondSiteEpisode_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("text");
        // The head lines lose their half-width blanks, and each is followed by one empty line.
        const QString title = QStringLiteral(
            "<p class=\"widget-episodeTitle js-vertical-composition-item\">第1話 旅立ち</p>\n");
        QTest::newRow("chapter and title")
            << QStringLiteral("<p class=\"chapterTitle level1 js-vertical-composition-item\"><span>第一章 始まり</span>"
                              "</p>\n") + title
            << QStringLiteral("第一章始まり\n\n第1話旅立ち\n\n");
        QTest::newRow("title only") << title << QStringLiteral("第1話旅立ち\n\n");
    }
    void secondSiteEpisode()
    {
        QFETCH(QString, head);
        QFETCH(QString, text);
        // The body's first paragraph begins with a full-width blank that must survive, unlike the
        // blanks in the head.
        const QString page = QStringLiteral("<html><head><title>t</title></head><body><header>") + head +
                             QStringLiteral("</header>\n<div class=\"widget-episode\">\n"
                                            "<div class=\"widget-episodeBody js-episode-body\">"
                                            "<p id=\"p1\">　本文 の一行目</p>\n<p id=\"p2\" class=\"blank\"><br /></p>\n"
                                            "<p id=\"p3\">&lt;b&gt;と<ruby><rb>漢字</rb><rt>かんじ</rt></ruby></p>\n"
                                            "</div>\n</div></body></html>");
        // Blanks go in the head, stay in the body; an empty paragraph is one
        // empty line; references are decoded after the tags are gone.
        QCOMPARE(secondSiteEpisodeText(page), text + QStringLiteral("　本文 の一行目\n\n<b>と漢字かんじ\n"));
    }

    void pageRequestRules()
    {
        Hosts hosts;
        // The host list is installed before any PageRequest call, since these static checks read
        // it.
        Hosts::set(hosts);
        const QString general = QStringLiteral("https://ncode.syosetu.com/");
        // Scheme and host match in any case, so the upper-case novel18 address counts too. Plain
        // http and pages outside txtdownload do not count.
        QVERIFY(PageRequest::isTextDownloadPage(general + "txtdownload/top/ncode/815110/"));
        QVERIFY(PageRequest::isTextDownloadPage(QStringLiteral("HTTPS://NOVEL18.SYOSETU.COM/txtdownload/top/ncode/1/")));
        QVERIFY(!PageRequest::isTextDownloadPage(QStringLiteral("http://ncode.syosetu.com/txtdownload/top/ncode/1/")));
        QVERIFY(!PageRequest::isTextDownloadPage(general + "n1234ab/"));

        const QString login = QStringLiteral("userl=abc");
        const QString both = QStringLiteral("userl=abc; over18=yes");
        const QString consent = QStringLiteral("over18=yes");
        // The age consent is always sent. The stored login is put in front of it, joined with ";
        // ", only for https addresses on the site's own hosts.
        QCOMPARE(PageRequest::pageCookie(general + "n1234ab/", login), both);
        QCOMPARE(PageRequest::pageCookie(QStringLiteral("https://novel18.syosetu.com/n1/"), login), both);
        // With no stored login, only the consent is sent.
        QCOMPARE(PageRequest::pageCookie(general + "n1234ab/", QString()), consent);
        // Never over plain HTTP, nor to any other host.
        for (const char *other : {"http://ncode.syosetu.com/n1/", "https://kakuyomu.jp/works/1",
                                  "https://pdfnovels.net/n1/main.pdf", "https://ncode.syosetu.com.evil.example/n1/",
                                  "https://evil.example/?https://ncode.syosetu.com/", "https://x@ncode.syosetu.com/n1/"})
            QCOMPARE(PageRequest::pageCookie(QString::fromLatin1(other), login), consent);
        // A stored cookie that would break the header is not sent.
        QCOMPARE(PageRequest::pageCookie(general, QStringLiteral("userl=a\r\nX-Evil: 1")), consent);
    }
};

// QTEST_MAIN supplies main() and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPageReaders)
#include "tst_pagereaders.moc"
