/*
 * Builds the second site's HTML from the novel model and answers its requests. secondSite routes
 * by path: "/search" goes to secondSiteSearch, which keeps the novels that have a workId and pass
 * every query filter, then renders them with secondSiteSearchPage. "/works/<id>" renders
 * secondSiteWorkPage, and "/works/<id>/episodes/<eid>" renders secondSiteEpisodePage. An episode
 * with an empty id is known by its 1-based position. The table of contents and the episode lookup
 * both use that rule, so every link on a work page resolves. The search holds pointers into
 * novels, so the list must not change while a page is being built.
 */
#include "FakeSite.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>

#include <algorithm>

// The second site of the fake: work pages, episode pages and the search page,
// all over the second-site works of the novel model.

namespace {

// toHtmlEscaped escapes &, <, > and the double quote, so model text cannot break the markup or the
// attribute values it is put into.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// The site's genres: the key its addresses use, the name it shows.
const QPair<const char *, const char *> kGenres[] = {
    {"fantasy", "異世界ファンタジー"}, {"action", "現代ファンタジー"},
    {"sf", "SF"},                       {"love_story", "恋愛"},
    {"romance", "ラブコメ"},            {"drama", "現代ドラマ"},
    {"horror", "ホラー"},               {"mystery", "ミステリー"},
    {"nonfiction", "エッセイ・ノンフィクション"}, {"history", "歴史・時代・伝奇"},
    {"criticism", "創作論・評論"},      {"others", "詩・童話・その他"},
};

// Only end == 0 gets the finished label. Every other value, not just 1, shows as running, and the
// search's serial_status filter follows the same rule.
QString serialState(const FakeSite::Novel &w)
{
    return w.end == 0 ? QStringLiteral("完結済") : QStringLiteral("連載中");
}

// Digits grouped in threes, as the site shows counts.
QString grouped(qint64 value)
{
    // The locale is fixed so the grouping does not depend on the machine running the tests; for
    // example, 1234567 becomes "1,234,567".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
}

// Words of a search field: separated by any blank, the full-width one too.
QStringList words(const QString &text)
{
    QStringList out;
    QString word;
    for (const QChar c : text + QLatin1Char(' ')) {
        if (!c.isSpace()) {
            word += c;
        } else if (!word.isEmpty()) {
            out.append(word);
            word.clear();
        }
    }
    return out;
}

// "lo-hi" with either end left open; a value of another shape matches nothing.
bool inRange(const QString &range, qint64 value)
{
    // Splits on every dash, so "10-20" gives two ends, "-" gives two empty ends (which match any
    // value) and "1-2-3" gives three (which match nothing). An end that is not a number sets ok to
    // false and rejects the value.
    const QStringList ends = range.split(QLatin1Char('-'));
    if (ends.size() != 2)
        return false;
    bool ok = true;
    if (!ends.at(0).isEmpty() && (value < ends.at(0).toLongLong(&ok) || !ok))
        return false;
    if (!ends.at(1).isEmpty() && (value > ends.at(1).toLongLong(&ok) || !ok))
        return false;
    // ok stays true when both ends are empty, so the open range "-" accepts everything. With
    // "10-20": 15 is not below 10 and not above 20, so it is true.
    return ok;
}

} // namespace

// A non-zero length wins even if it disagrees with the episodes. Otherwise QString::size counts
// UTF-16 units including line feeds, so "ab\ncd" counts 5.
qint64 FakeSite::Novel::totalLength() const
{
    if (length != 0)
        return length;
    qint64 sum = 0;
    for (const Episode &e : episodes)
        sum += e.text.size();
    return sum;
}

// The key must match exactly, including case. An unknown key gives an empty name, so pages then
// show an empty genre link text.
QString FakeSite::secondSiteGenreName(const QString &key)
{
    for (const auto &genre : kGenres)
        if (key == QLatin1String(genre.first))
            return QString::fromUtf8(genre.second);
    return {};
}

// The dates here are fixed and do not come from updatedAt. The points are shown ungrouped, unlike
// on the search page.
QString FakeSite::secondSiteWorkPage(const Novel &w) const
{
    QString toc;
    for (int i = 0; i < w.episodes.size(); ++i) {
        const Episode &e = w.episodes.at(i);
        const QString id = e.id.isEmpty() ? QString::number(i + 1) : e.id;
        toc += QStringLiteral("          <li class=\"widget-toc-episode\">\n"
                              "            <a href=\"/works/%1/episodes/%2\" class=\"widget-toc-episode-episodeTitle\">\n"
                              "              <span class=\"widget-toc-episode-titleLabel js-vertical-composition-item\">"
                              "%3</span>\n              <time class=\"widget-toc-episode-datePublished\" "
                              "datetime=\"2016-02-21T12:46:24Z\">2016年2月21日</time>\n            </a>\n"
                              "          </li>\n")
                   .arg(w.workId, id, esc(e.subtitle));
    }
    // Escaping comes before the line feeds become "<br />", so the inserted tags are not
    // themselves escaped.
    QString story = esc(w.story);
    story.replace(QLatin1Char('\n'), QStringLiteral("<br />\n"));
    QString tags;
    // Tags split on the ASCII space only, unlike the search's words(), so a full-width blank stays
    // inside a tag.
    for (const QString &tag : w.keyword.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        tags += QStringLiteral("<span><a href=\"/tags/%1\">%1</a></span>").arg(esc(tag));
    // The many-argument arg fills %1 to %13 in one pass, so a title that itself contains "%2" is
    // not substituted again. %1 appears twice and gets the title both times.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"UTF-8\">\n<title>%1</title>\n"
               "</head>\n<body>\n<header id=\"workHeader\">\n"
               "  <h1 id=\"workTitle\"><a href=\"/works/%2\">%1</a></h1>\n"
               "  <p id=\"workAuthor\"><span id=\"workAuthor-activityName\"><a href=\"/users/%3\">%4</a></span></p>\n"
               "  <p id=\"workPoints\"><a href=\"#reviews\">★<span class=\"js-total-review-point-element\">%5</span>"
               "</a></p>\n</header>\n"
               "<section id=\"description\">\n"
               "  <p id=\"introduction\" class=\"ui-truncateText\"><span class=\"ui-truncateTextButton "
               "js-work-introduction\">%6</span><span class=\"ui-truncateTextButton-expandButton\">…</span></p>\n"
               "</section>\n"
               "<div id=\"workInformationList\">\n<dl>\n"
               "<dt><span>ジャンル</span></dt><dd itemprop=\"genre\"><a href=\"/genres/%11\">%12</a></dd>\n"
               "<dt><span>セルフレイティング</span></dt><dd><span>残酷描写有り</span><span>暴力描写有り</span></dd>\n"
               "<dt><span>タグ</span></dt><dd>%7</dd>\n"
               "<dt><span>執筆状況</span></dt><dd>%13</dd>\n"
               "<dt><span>エピソード</span></dt><dd>%8話</dd>\n"
               "<dt><span>総文字数</span></dt><dd>%9文字</dd>\n"
               "<dt><span>最終更新日</span></dt><dd><time datetime=\"2016-03-03T09:00:08Z\">2016年3月3日 18:00</time>"
               "</dd>\n</dl>\n</div>\n"
               "<section class=\"widget-toc\">\n<ol class=\"widget-toc-items\">\n%10</ol>\n</section>\n"
               "</body>\n</html>\n")
        .arg(esc(w.title), w.workId, w.writerId, esc(w.writer), QString::number(w.globalPoint), story,
             tags, QString::number(w.episodes.size()), QString::number(w.totalLength()), toc,
             w.secondGenre, esc(secondSiteGenreName(w.secondGenre)), serialState(w));
}

// index must be a valid position in episodes, because at() does not check it. The chapter heading
// is written only when it is non-empty, and it sits above the subtitle.
QString FakeSite::secondSiteEpisodePage(const Novel &w, int index) const
{
    const Episode &e = w.episodes.at(index);
    QString head;
    if (!e.chapter.isEmpty())
        head += QStringLiteral("  <p class=\"chapterTitle level1 js-vertical-composition-item\"><span>%1</span></p>\n")
                    .arg(esc(e.chapter));
    head += QStringLiteral("  <p class=\"widget-episodeTitle js-vertical-composition-item\">%1</p>\n").arg(esc(e.subtitle));
    QString body;
    // A final line feed leaves an empty last piece, which is skipped. Paragraph ids are 1-based
    // line numbers that count blank lines too; for example, "a\n\nb\n" gives p1 "a", a blank p2
    // and p3 "b".
    const QStringList lines = e.text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i == lines.size() - 1 && lines.at(i).isEmpty())
            break;
        if (lines.at(i).isEmpty())
            body += QStringLiteral("<p id=\"p%1\" class=\"blank\"><br /></p>\n").arg(i + 1);
        else
            body += QStringLiteral("<p id=\"p%1\">%2</p>\n").arg(i + 1).arg(esc(lines.at(i)));
    }
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"UTF-8\">\n<title>%1</title>\n"
                          "</head>\n<body>\n<div id=\"contentMain-inner\">\n<header id=\"contentMain-header\">\n%2"
                          "</header>\n<div class=\"widget-episode js-episode-body-container\">\n"
                          "<div class=\"widget-episode-inner\">\n"
                          "<div class=\"widget-episodeBody js-episode-body\">%3</div>\n</div>\n</div>\n</div>\n"
                          "</body>\n</html>\n")
        .arg(esc(e.subtitle), head, body);
}

// The search page as the site's script-built pages write it: class names with
// hashed suffixes, React's "<!-- -->" between adjacent texts. The result list
// and the pager below it carry the same class stem.
QString FakeSite::secondSiteSearchPage(const QList<const Novel *> &works, const QString &word) const
{
    // The attribute string ends with ">" and so closes the opening tag itself; the templates write
    // the href, then this string, then the link text.
    const QString link = QStringLiteral(" class=\"LinkAppearance_link__mm8Lo LinkAppearance_hoverblueWithUnderline__c_k5s\">");
    QString items;
    for (const Novel *w : works) {
        // An updatedAt that does not have this shape gives an invalid QDateTime, whose toString
        // results are empty, so the time texts are left blank.
        const QDateTime updated = QDateTime::fromString(w->updatedAt, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QString tags;
        for (const QString &tag : w->keyword.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            tags += QStringLiteral("<a href=\"/tags/%1\"%2#%1</a>").arg(esc(tag), link);
        // The catchphrase is the story's first line only; the whole story goes into the weak-text
        // paragraph. Points and character counts are grouped in threes.
        items += QStringLiteral(
                     "<div class=\"NewBox_box__45ont NewBox_padding-px-m__VWeIm\"><div class=\"WorkItem_item__pcqNO\">"
                     "<h3 class=\"Heading_heading__lQ85n Heading_size-m__9TYBG\"><a title=\"%1\" href=\"/works/%2\"%3%1</a>"
                     "</h3><div class=\"WorkItem_author__VhtNw\"><a href=\"/users/%4\"%3%5</a></div>"
                     "<div class=\"WorkItem_points__Q6wS2\"><span class=\"Gap_size-2s__Xi4eO\">★<!-- -->%6</span></div>"
                     "<div class=\"Meta_meta__8m6dZ\"><div class=\"Meta_metaItem__c_ZZh\"><time dateTime=\"%7\">%8</time>"
                     " 更新</div><div class=\"Meta_metaItem__c_ZZh\">%9<!-- --> <!-- -->%10<!-- -->話</div>"
                     "<div class=\"Meta_metaItem__c_ZZh\">%11<!-- -->文字</div></div>"
                     "<div class=\"WorkItem_catchphrase__y3Wse\"><a href=\"/works/%2\"%3%12</a></div>"
                     "<div class=\"WorkItem_genre__Jx1cE\"><a href=\"/genres/%13/recent_works\"%3%14</a></div>"
                     "<p class=\"partialGiftWidgetWeakText WeakText_weakText__3m92p WeakText_regular__W_cfY \"><span>"
                     "%15</span></p><div class=\"WorkItem_tags__MfEfv\">%16</div></div></div>\n")
                     .arg(esc(w->title), w->workId, link, w->writerId, esc(w->writer), grouped(w->globalPoint),
                          updated.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'.000Z'")),
                          updated.toString(QStringLiteral("yyyy年M月d日")), serialState(*w),
                          QString::number(w->episodes.size()), grouped(w->totalLength()),
                          esc(w->story.section(QLatin1Char('\n'), 0, 0)), w->secondGenre,
                          esc(secondSiteGenreName(w->secondGenre)), esc(w->story), tags);
    }
    // With no works the list holds the empty-result paragraph instead, but the heading still shows
    // 0 and the pager is still written.
    if (works.isEmpty())
        items = QStringLiteral("<p class=\"SearchResult_empty__kd3Yw\">該当する作品はありませんでした</p>\n");
    // The search word is HTML-escaped for the title and heading and percent-encoded for the pager
    // link. The link always points to page 2 whatever the count.
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"ja\"><head><meta charSet=\"utf-8\"/><title>「%1」の検索結果 - カクヨム"
               "</title></head><body><div id=\"__next\"><header class=\"Header_header__Ks0Vd\">"
               "<a title=\"トップページ\" href=\"/\" class=\"Header_logo__Zo2mS\">カクヨム</a></header><main>"
               "<h2 class=\"SearchResult_heading__uGz8t\">「%1」の検索結果 <span>%2</span>件</h2>\n"
               "<div class=\"SearchAdjustableWorkItemSize_list__7vUQn\">\n%3</div>\n"
               "<div class=\"SearchAdjustableWorkItemSize_pager__3qbCg\"><a title=\"次のページ\" "
               "href=\"/search?q=%4&amp;page=2\">次へ</a></div></main></div></body></html>\n")
        .arg(esc(word), grouped(works.size()), items, QString::fromLatin1(QUrl::toPercentEncoding(word)));
}

FakeSite::Response FakeSite::secondSiteSearch(const Request &request) const
{
    // An empty or blank q gives no words, and all_of over no words is true, so every work passes
    // that test.
    const QStringList wanted = words(request.query(QStringLiteral("q")));
    const QStringList unwanted = words(request.query(QStringLiteral("ex_q")));
    const QString genre = request.query(QStringLiteral("genre_name"));
    const QString status = request.query(QStringLiteral("serial_status"));
    const QString stars = request.query(QStringLiteral("total_review_point_range"));
    const QString characters = request.query(QStringLiteral("total_character_count_range"));
    QList<const Novel *> found;
    for (const Novel &w : novels) {
        if (w.workId.isEmpty())
            continue;
        // The fields are joined with line feeds. A search word never holds a blank, so a match
        // cannot span two fields.
        const QString all = w.title + QLatin1Char('\n') + w.story + QLatin1Char('\n') + w.writer + QLatin1Char('\n') +
                            w.keyword;
        const auto holds = [&](const QString &word) { return all.contains(word, Qt::CaseInsensitive); };
        if (!std::all_of(wanted.begin(), wanted.end(), holds) || std::any_of(unwanted.begin(), unwanted.end(), holds))
            continue;
        if (!genre.isEmpty() && genre != w.secondGenre)
            continue;
        // Only "completed" and "running" can match; any other non-empty status excludes every
        // work.
        if (!status.isEmpty() && status != (w.end == 0 ? QStringLiteral("completed") : QStringLiteral("running")))
            continue;
        if (!stars.isEmpty() && !inRange(stars, w.globalPoint))
            continue;
        if (!characters.isEmpty() && !inRange(characters, w.totalLength()))
            continue;
        found.append(&w);
    }
    // stable_sort keeps the model's order among works with equal points; without "popular" the
    // model's order stands.
    if (request.query(QStringLiteral("order")) == QStringLiteral("popular"))
        std::stable_sort(found.begin(), found.end(),
                         [](const Novel *a, const Novel *b) { return a->globalPoint > b->globalPoint; });
    // The heading shows the raw q text, not the split words.
    return Response::html(secondSiteSearchPage(found, request.query(QStringLiteral("q"))));
}

FakeSite::Response FakeSite::secondSite(const Request &request) const
{
    if (request.path() == QStringLiteral("/search"))
        return secondSiteSearch(request);
    // SkipEmptyParts drops the empty piece before the leading slash and any piece from a trailing
    // slash, so "/works/7/" still has two parts. It also means parts.at(1) is never empty, so
    // novels without a workId never match.
    const QStringList parts = request.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() >= 2 && parts.at(0) == QStringLiteral("works")) {
        for (const Novel &w : novels) {
            if (w.workId != parts.at(1))
                continue;
            if (parts.size() == 2)
                return Response::html(secondSiteWorkPage(w));
            // A path with the right workId but no matching episode does not stop the search; later
            // novels with the same workId are still tried before the 404.
            if (parts.size() == 4 && parts.at(2) == QStringLiteral("episodes"))
                for (int i = 0; i < w.episodes.size(); ++i)
                    if ((w.episodes.at(i).id.isEmpty() ? QString::number(i + 1) : w.episodes.at(i).id) == parts.at(3))
                        return Response::html(secondSiteEpisodePage(w, i));
        }
    }
    // Every path that matches nothing gets a small HTML 404 body, including other shapes such as
    // "/works/<id>/extra".
    return Response::html(QStringLiteral("not found"), 404);
}
