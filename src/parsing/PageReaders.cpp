/*
 * Turns downloaded HTML pages into plain fields: a work's main page on the first site (title,
 * writer, story), a page's download form (its selects, their options and the form's action), and
 * on the second site the table of contents, the work information and an episode's text. Most
 * readers cut the page with MG_nthField at fixed markup strings and then strip tags. The form
 * reader instead walks tags with a scanner that honours quotes and attribute syntax. htmlToText is
 * shared by the second-site readers and by itemList, and turns markup into text with one line per
 * break tag.
 */
#include "parsing/PageReaders.h"

#include "util/HTMLEntities.h"
#include "util/HTMLTAGmodule.h"
#include "util/URLALL.h"
#include "util/myNTFCF.h"

#include <QRegularExpression>

#include <algorithm>

namespace PageReaders {

namespace {

using myNTFCF::MG_nthField;

// Field n of the text at the separator, letters compared without regard to case.
QString fieldNoCase(const QString &text, const QString &separator, int n)
{
    // Field n counts from 1, and n of 1 or less skips the loop. If fewer than n-1 separators
    // exist, the result is empty. For example "aXbxc" with separator "x" and n of 2 finds "X" at
    // 1, moves from to 2, then finds "x" at 3 and returns "b".
    qsizetype from = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype at = text.indexOf(separator, from, Qt::CaseInsensitive);
        if (at < 0)
            return {};
        from = at + separator.size();
    }
    const qsizetype end = text.indexOf(separator, from, Qt::CaseInsensitive);
    return end < 0 ? text.mid(from) : text.mid(from, end - from);
}

void chopTrailingSpace(QString &text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
}

// A rating or keyword section: items joined by " / ", as the work page lists them.
QString itemList(const QString &section, const QString &itemEnd)
{
    // Every space is removed first, so spaces inside item names go too. For example
    // "<span>A</span><span>B</span>" with itemEnd "</span>" becomes "A / B / " once the tags are
    // gone, and chopping "/ " leaves "A / B ".
    QString text = section;
    text.remove(u' ');
    text.replace(itemEnd, QStringLiteral(" / ") + itemEnd, Qt::CaseInsensitive);
    text = htmlToText(text);
    if (text.endsWith(QLatin1String("/ ")))
        text.chop(2);
    return text;
}

// ---- Tags ----

bool isSpace(QChar c)
{
    // Only the ASCII spaces HTML uses between attributes count here, not other Unicode spaces.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// A start of -1 means no tag was found; nextTag returns that default when nothing matches.
struct Tag
{
    qsizetype start = -1; // the "<"
    qsizetype end = -1;   // one past the ">" (or the page's end)
    QString attributes;   // the text between the name and the ">"
};

// The next tag of that name (any letter case) at or after from.
Tag nextTag(const QString &page, const QString &name, qsizetype from)
{
    const QString open = QLatin1Char('<') + name;
    for (qsizetype at = page.indexOf(open, from, Qt::CaseInsensitive); at >= 0;
         at = page.indexOf(open, at + 1, Qt::CaseInsensitive)) {
        const qsizetype after = at + open.size();
        // A name followed directly by the page's end is still taken as this tag.
        if (after < page.size() && !isSpace(page.at(after)) && page.at(after) != u'>' && page.at(after) != u'/')
            continue; // "<selected", "<formx": another tag
        // The tag ends at the first ">" outside quotes.
        QChar quote;
        qsizetype i = after;
        for (; i < page.size(); ++i) {
            const QChar c = page.at(i);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                break;
            }
        }
        Tag tag;
        tag.start = at;
        // A tag with no closing ">" outside quotes runs to the page's end, and its attributes take
        // the rest of the page.
        tag.end = i < page.size() ? i + 1 : page.size();
        tag.attributes = page.mid(after, i - after);
        return tag;
    }
    return {};
}

// The value of the attribute (name in any letter case), or nothing.
std::optional<QString> attribute(const QString &attributes, const QString &name)
{
    // Attributes are read in order and the first name that matches wins. A name with no "=" gives
    // an empty value, not nothing, and a quoted value with no closing quote runs to the end. For
    // example ' name="no" id=x' asked for "name" yields "no".
    qsizetype i = 0;
    const qsizetype n = attributes.size();
    while (i < n) {
        while (i < n && (isSpace(attributes.at(i)) || attributes.at(i) == u'/'))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && !isSpace(attributes.at(i)) && attributes.at(i) != u'=' && attributes.at(i) != u'/')
            ++i;
        const QString found = attributes.mid(nameStart, i - nameStart);
        while (i < n && isSpace(attributes.at(i)))
            ++i;
        QString value;
        if (i < n && attributes.at(i) == u'=') {
            ++i;
            while (i < n && isSpace(attributes.at(i)))
                ++i;
            if (i < n && (attributes.at(i) == u'"' || attributes.at(i) == u'\'')) {
                const QChar quote = attributes.at(i);
                const qsizetype close = attributes.indexOf(quote, i + 1);
                const qsizetype end = close < 0 ? n : close;
                value = attributes.mid(i + 1, end - i - 1);
                i = end + 1;
            } else {
                const qsizetype start = i;
                while (i < n && !isSpace(attributes.at(i)))
                    ++i;
                value = attributes.mid(start, i - start);
            }
        }
        // An empty name means the text ran out or held a stray "=", and scanning stops there.
        if (found.isEmpty())
            break;
        if (found.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

} // namespace

// Works on the UTF-8 bytes and finds the first place where the key matches exactly, letter case
// included. The value is optionally quoted and stops at a quote or a ">", or at a space when
// unquoted. It is cut off at 1001 bytes.
QString attributeAfter(const QString &text, const QString &key)
{
    const QByteArray bytes = text.toUtf8();
    const qsizetype at = bytes.indexOf(key.toUtf8());
    if (at < 0 || key.isEmpty())
        return {};
    qsizetype i = at + key.toUtf8().size();
    bool quoted = false;
    if (i < bytes.size() && bytes.at(i) == '"') {
        quoted = true;
        ++i;
    }
    QByteArray value;
    for (; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '"' || c == '>' || (!quoted && c == ' '))
            break;
        value += c;
        if (value.size() >= 1001)
            break;
    }
    // Never end inside a character: drop the lead and continuation bytes of a cut one.
    qsizetype keep = value.size();
    qsizetype back = keep;
    while (back > 0 && (uchar(value.at(back - 1)) & 0xC0) == 0x80)
        --back;
    // If the last lead byte starts a sequence longer than the bytes after it, the sequence is
    // dropped. For example "ab" followed by E3 81 moves back to 3 and reads lead E3, which needs 3
    // bytes, but only 2 remain from it, so keep becomes 2 and the result is "ab".
    if (back > 0) {
        const uchar lead = uchar(value.at(back - 1));
        const int need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (need > 1 && keep - (back - 1) < need)
            keep = back - 1;
    }
    return QString::fromUtf8(value.left(keep));
}

// ---- Main page ----

NovelPage readNovelMainPage(const QString &page)
{
    NovelPage read;
    read.title = HTMLEntities::UnescapeHTML(
        MG_nthField(MG_nthField(page, QStringLiteral("<p class=\"novel_title\">"), 2), QStringLiteral("</p>"), 1));

    // The writer is the text after "作者：" and before the first "</a>" in the writer block. When it
    // holds a link, only the text after the link's opening '">' is kept, and raw line breaks are
    // dropped only in that case.
    QString t = MG_nthField(page, QStringLiteral("<div class=\"novel_writername\">"), 2);
    t = MG_nthField(t, QStringLiteral("</div>"), 1);
    t = MG_nthField(t, QStringLiteral("</a>"), 1);
    t = MG_nthField(t, QStringLiteral("作者："), 2);
    if (t.contains(QLatin1String("<a href="), Qt::CaseInsensitive)) {
        t = MG_nthField(t, QStringLiteral("\">"), 2);
        t.remove(u'\n');
        t.remove(u'\r');
    }
    read.writer = HTMLEntities::UnescapeHTML(t).trimmed();

    const QString story = MG_nthField(MG_nthField(page, QStringLiteral("<div id=\"novel_ex\">"), 2),
                                      QStringLiteral("</div>"), 1);
    // Each "<br />" is a line break of its own; the raw line breaks of the
    // page are not.
    QStringList lines = story.split(QStringLiteral("<br />"));
    for (QString &line : lines)
        line = HTMLTAGmodule::MG_HTMLtoTEXT(line);
    read.story = HTMLEntities::UnescapeHTML(lines.join(QStringLiteral("\r\n")));
    return read;
}

QString textDownloadAddress(const QString &page, const QString &prefix)
{
    // The id is whatever follows the first occurrence of the prefix up to the next "/". A page
    // holding prefix + "123/x" gives prefix + "123/".
    const QString id = MG_nthField(MG_nthField(page, prefix, 2), QStringLiteral("/"), 1);
    return prefix + id + QLatin1Char('/');
}

// ---- Form ----

namespace {

// The next place at or after `from` where the marker starts (any letter case),
// or the text's end. Searches only when the place found before lies behind
// `from`, so a walk through the text costs one pass per marker however often
// it asks.
class NextMarker
{
public:
    NextMarker(const QString &text, QLatin1String marker) : m_text(text), m_marker(marker) {}

    qsizetype at(qsizetype from)
    {
        // The first call always searches, because m_found starts at -1. Once the marker is past
        // its last occurrence, m_found stays at the text's end and no search is made again. The
        // cached place is right only while callers ask with from values that never decrease.
        if (m_found < from && m_found != m_text.size()) {
            m_found = m_text.indexOf(m_marker, from, Qt::CaseInsensitive);
            if (m_found < 0)
                m_found = m_text.size();
        }
        return std::max(m_found, from);
    }

private:
    // Only a reference is kept, so the text must outlive the marker.
    const QString &m_text;
    QLatin1String m_marker;
    qsizetype m_found = -1;
};

} // namespace

std::optional<DownloadForm> readDownloadForm(const QString &page)
{
    DownloadForm form;
    qsizetype noSelectAt = -1;
    // A select's block ends at its "</select" or where the next select
    // starts; an option's text at the next "</" or the next option.
    NextMarker selectEnd(page, QLatin1String("</select"));
    NextMarker selectStart(page, QLatin1String("<select"));
    // Select tags are found in page order, so the from values handed to selectEnd and selectStart
    // only grow, as NextMarker needs.
    for (Tag tag = nextTag(page, QStringLiteral("select"), 0); tag.start >= 0;
         tag = nextTag(page, QStringLiteral("select"), tag.end)) {
        FormSelect select;
        select.name = attribute(tag.attributes, QStringLiteral("name")).value_or(QString());
        const qsizetype blockEnd = std::min(selectEnd.at(tag.end), selectStart.at(tag.end));
        const QString block = page.mid(tag.end, blockEnd - tag.end);
        NextMarker close(block, QLatin1String("</"));
        Tag next;
        for (Tag option = nextTag(block, QStringLiteral("option"), 0); option.start >= 0; option = next) {
            next = nextTag(block, QStringLiteral("option"), option.end);
            FormOption read;
            read.value = attribute(option.attributes, QStringLiteral("value")).value_or(QString());
            // The option text is taken raw: it is neither trimmed nor decoded.
            const qsizetype textEnd = std::min(close.at(option.end), next.start >= 0 ? next.start : block.size());
            read.text = block.mid(option.end, textEnd - option.end);
            select.options.append(read);
        }
        // Only the first select named "no", in any letter case, fixes the form.
        if (noSelectAt < 0 && select.name.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
            noSelectAt = tag.start;
        form.selects.append(select);
    }

    // The form holding the episode select, else the first form.
    Tag chosen = nextTag(page, QStringLiteral("form"), 0);
    // The last form starting before that select is kept. If none starts before it, chosen stays
    // the page's first form. No form at all, or an empty action, gives nothing.
    if (noSelectAt >= 0) {
        for (Tag tag = chosen; tag.start >= 0 && tag.start < noSelectAt;
             tag = nextTag(page, QStringLiteral("form"), tag.end))
            chosen = tag;
    }
    if (chosen.start < 0)
        return std::nullopt;
    form.action = attribute(chosen.attributes, QStringLiteral("action")).value_or(QString()).trimmed();
    if (form.action.isEmpty())
        return std::nullopt;
    return form;
}

// ---- Second site ----

QString htmlToText(const QString &html)
{
    QString text = html;
    // Raw line breaks and tabs go first, so the lazy patterns below can reach across what were
    // several source lines. Only the break tags made below become line ends.
    text.remove(u'\n');
    text.remove(u'\r');
    text.remove(u'\t');
    static const char *const lineEnds[] = {"<br>", "<br />", "<ul>", "<p>", "</p>", "<li>", "</li>", "</ul>"};
    // These replacements match letter case exactly, so "<BR>" is not a line end; it is removed
    // later with the other tags.
    for (const char *marker : lineEnds)
        text.replace(QLatin1String(marker), QStringLiteral("\n"));
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("<head.*?</head.*?>"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("<script.*?</script.*?>"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("<!--.*?-->"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("<[^>]*?>"), QRegularExpression::CaseInsensitiveOption),
    };
    for (const QRegularExpression &pattern : patterns)
        text.remove(pattern);
    return text;
}

QList<TocEntry> readSecondSiteToc(const QString &page, const QString &workAddress)
{
    QList<TocEntry> entries;
    // Field 0 is the text before the first entry, so the loop starts at 1. Each entry's link is
    // resolved against workAddress.
    const QStringList items = myNTFCF::MG_splitFields(page, QStringLiteral(" <li class=\"widget-toc-episode\">"));
    for (qsizetype j = 1; j < items.size(); ++j) {
        const QString &item = items.at(j);
        TocEntry entry;
        const QString label = MG_nthField(
            item, QStringLiteral("<span class=\"widget-toc-episode-titleLabel js-vertical-composition-item\">"), 2);
        entry.title = HTMLEntities::UnescapeHTML(MG_nthField(label, QStringLiteral("</span>"), 1));
        const QString link = MG_nthField(MG_nthField(item, QStringLiteral("<a href=\""), 2), QStringLiteral("\""), 1);
        entry.address = URLALL::MG_ConvertURLPath(workAddress, link);
        entries.append(entry);
    }
    return entries;
}

namespace {

// The introduction of a work page as plain text (references not decoded).
QString workSynopsis(const QString &page)
{
    QString s = MG_nthField(page, QStringLiteral("<p id=\"introduction\""), 2);
    s = MG_nthField(s, QStringLiteral("ui-truncateTextButton js-work-introduction\">"), 2);
    s = MG_nthField(s, QStringLiteral("</section>"), 1);
    s = MG_nthField(s, QStringLiteral("</p>"), 1);
    const QString expand = QStringLiteral("<span class=\"ui-truncateTextButton-expandButton");
    // The text is cut at the expand button only when the button comes after position 0.
    if (s.indexOf(expand, 0, Qt::CaseInsensitive) > 0)
        s = fieldNoCase(s, expand, 1);
    chopTrailingSpace(s);
    return htmlToText(s);
}

} // namespace

WorkInfo readSecondSiteWork(const QString &page)
{
    WorkInfo w;
    QString t = MG_nthField(page, QStringLiteral("<h1 id=\"workTitle\">"), 2);
    // The title is the link text: what follows the first '">' inside the heading, up to
    // "</a></h1>".
    w.title = MG_nthField(MG_nthField(t, QStringLiteral("\">"), 2), QStringLiteral("</a></h1>"), 1);
    t = MG_nthField(page, QStringLiteral("<span id=\"workAuthor-activityName\">"), 2);
    w.author = MG_nthField(MG_nthField(t, QStringLiteral("\">"), 2), QStringLiteral("</a></span>"), 1);
    w.synopsis = workSynopsis(page);

    QString list = MG_nthField(page, QStringLiteral("<div id=\"workInformationList\">"), 2);
    list = MG_nthField(list, QStringLiteral("</div>"), 1);
    // section gives the list text after the labelled dt; ddValue gives the text between the first
    // "<dd>" and "</dd>" of that text.
    auto section = [&list](const QString &label) {
        return MG_nthField(list, QStringLiteral("<dt><span>") + label + QStringLiteral("</span></dt>"), 2);
    };
    auto ddValue = [](const QString &s) {
        return MG_nthField(MG_nthField(s, QStringLiteral("</dd>"), 1), QStringLiteral("<dd>"), 2);
    };
    w.lastUpdate = MG_nthField(MG_nthField(section(QStringLiteral("最終更新日")), QStringLiteral("</time>"), 1),
                               QStringLiteral("\">"), 2);
    // Field 3 of '">' skips the dd's opening tag and the link's opening tag to reach the genre
    // text.
    w.genre = MG_nthField(MG_nthField(section(QStringLiteral("ジャンル")), QStringLiteral("</a>"), 1),
                          QStringLiteral("\">"), 3);
    w.rating = itemList(MG_nthField(section(QStringLiteral("セルフレイティング")), QStringLiteral("</dd>"), 1),
                        QStringLiteral("</span>"));
    w.keywords = itemList(
        MG_nthField(MG_nthField(list, QStringLiteral("<span>タグ</span></dt>"), 2), QStringLiteral("</dd>"), 1),
        QStringLiteral("</a></span>"));
    QString points = MG_nthField(page, QStringLiteral("<p id=\"workPoints\">"), 2);
    // The points are the text after "★", past the next '">' and before the first "</span>".
    points = MG_nthField(MG_nthField(points, QStringLiteral("</span>"), 1), QStringLiteral("★"), 2);
    w.points = MG_nthField(points, QStringLiteral("\">"), 2);
    w.state = ddValue(section(QStringLiteral("執筆状況")));
    w.episodes = ddValue(section(QStringLiteral("エピソード")));
    w.characters = ddValue(section(QStringLiteral("総文字数")));
    return w;
}

QString WorkInfo::block() const
{
    // Lines are joined with LF, and an empty line comes before the synopsis label.
    return QStringList{QStringLiteral("【サイト】カクヨム"),
                       QStringLiteral("【タイトル】") + title,
                       QStringLiteral("【作者】") + author,
                       QStringLiteral("【最終更新日】") + lastUpdate,
                       QStringLiteral("【ジャンル】") + genre,
                       QStringLiteral("【セルフレイティング】") + rating,
                       QStringLiteral("【キーワード】") + keywords,
                       QStringLiteral("【ポイント】★") + points,
                       QStringLiteral("【状態】") + state,
                       QStringLiteral("【エピソード】") + episodes,
                       QStringLiteral("【文字数】") + characters,
                       QString(),
                       QStringLiteral("【あらすじ】"),
                       synopsis}
        .join(QLatin1Char('\n'));
}

QString secondSiteEpisodeText(const QString &page)
{
    const QString paragraph = QStringLiteral("<p id=\"p1\"");
    // The body starts inside the first paragraph tag with id "p1". When a space follows the id, a
    // "<" is put back so the rest of the tag reads as a tag that htmlToText strips; a bare ">" is
    // dropped.
    QString body = fieldNoCase(page, paragraph, 2);
    if (body.startsWith(u' '))
        body.prepend(u'<');
    else if (body.startsWith(u'>'))
        body.remove(0, 1);
    body = fieldNoCase(body, QStringLiteral("</div>"), 1);
    // Both "<br />" and "</p>" turn into line ends, so this pair is folded into one break.
    body.replace(QLatin1String("<br /></p>"), QLatin1String("<br />"));
    chopTrailingSpace(body);

    // The head is the page before that paragraph. A chapter title is preferred to the episode
    // title, and a "<br>" is added after the chapter's span so each title gets its own line.
    QString head = fieldNoCase(page, paragraph, 1);
    const QString chapter = QStringLiteral("<p class=\"chapterTitle level");
    if (page.contains(chapter, Qt::CaseInsensitive)) {
        head = fieldNoCase(fieldNoCase(head, chapter, 2), QStringLiteral("><span>"), 2);
        head += QLatin1String("<br>");
        head.replace(QLatin1String("</span></p>"), QLatin1String("</span></p><br>"));
    } else if (page.contains(QLatin1String("<p class=\"widget-episodeTitle"), Qt::CaseInsensitive)) {
        head = fieldNoCase(head, QStringLiteral("<p class=\"widget-episodeTitle js-vertical-composition-item\">"), 2);
        head += QLatin1String("<br>");
    }
    // All ASCII spaces in the head are dropped, those inside the titles as well.
    head.remove(u' ');
    return HTMLEntities::UnescapeHTML(htmlToText(head + body));
}

} // namespace PageReaders
