/*
 * Parses the second site's search result page into Work records and formats each one for the
 * result list. read takes the text after the result-section marker and splits it at every work
 * link's opening. It hands each piece after the first to readWork, which cuts every field out with
 * nested MG_nthField calls on the fixed markers below. A Work then builds its page address from
 * the current hosts, its text block, and the seven-column row that the search tab adds to its
 * list.
 */
#include "search/SecondSiteResults.h"

#include "app/Hosts.h"
#include "util/myNTFCF.h"

namespace SecondSiteResults {

namespace {

using myNTFCF::MG_nthField;

// These are fixed markup markers of the page. If the page's layout or class names change, the cuts
// below return other text or empty fields.
const QString kQuote = QStringLiteral("\"");
const QString kSection = QStringLiteral("class=\"SearchAdjustableWorkItemSize");
const QString kWork = QStringLiteral("<a title=");
const QString kHref = QStringLiteral(" href=\"");
const QString kLinkClass = QStringLiteral("LinkAppearance_link__mm8Lo LinkAppearance_hoverblueWithUnderline__c_k5s\">");
const QString kSynopsis = QStringLiteral("partialGiftWidgetWeakText WeakText_weakText__3m92p WeakText_regular__W_cfY \"><span>");
const QString kMeta = QStringLiteral("Meta_metaItem__c_ZZh\">");
const QString kSpacer = QStringLiteral("<!-- --> <!-- -->");
const QString kComment = QStringLiteral("<!-- -->");
const QString kCharactersEnd = QStringLiteral("<!-- -->文字");
const QString kTime = QStringLiteral("<time dateTime=");

Work readWork(const QString &piece)
{
    Work w;
    // The id is the third "/"-separated field of the href value. For example, "/works/123" gives
    // "123", because the empty text before the first slash counts as field 1.
    w.id = MG_nthField(MG_nthField(MG_nthField(piece, kHref, 2), kQuote, 1), QStringLiteral("/"), 3).trimmed();
    // Each piece begins just after "<a title=", so the text between the first two quotes is the
    // title.
    w.title = MG_nthField(piece, kQuote, 2).trimmed();
    w.author = MG_nthField(MG_nthField(piece, kLinkClass, 3), QStringLiteral("</a>"), 1).trimmed();
    w.synopsis = MG_nthField(MG_nthField(piece, kSynopsis, 2), QStringLiteral("</span>"), 1).trimmed();
    // The suffixes are added even when the cut is empty, so a missing count still shows as a bare
    // "話" or "文字".
    w.episodes = MG_nthField(MG_nthField(piece, kSpacer, 2), kComment, 1) + QStringLiteral("話");
    w.characters = MG_nthField(MG_nthField(piece, kCharactersEnd, 1), kMeta, 4) + QStringLiteral("文字");
    // The value is the text after the second comment marker, up to the next closing tag.
    w.points = QStringLiteral("★") + MG_nthField(MG_nthField(piece, kComment, 2), QStringLiteral("</"), 1);
    w.genre = MG_nthField(MG_nthField(piece, kLinkClass, 5), QStringLiteral("</a>"), 1);
    w.state = MG_nthField(MG_nthField(piece, kSpacer, 1), kMeta, 3);
    w.updated = MG_nthField(MG_nthField(MG_nthField(piece, kTime, 2), QStringLiteral("</time>"), 1),
                            QStringLiteral(">"), 2);
    return w;
}

} // namespace

QString Work::address() const
{
    // The host is read at call time, so a host change also moves addresses of works that were read
    // earlier.
    return QStringLiteral("https://") + Hosts::current().second + QStringLiteral("/works/") + id;
}

QString Work::block() const
{
    const QStringList lines = {
        QStringLiteral("【サイト】カクヨム"),
        QStringLiteral("【タイトル】") + title,
        QStringLiteral("【作者】") + author,
        QStringLiteral("【最終更新日】") + updated,
        QStringLiteral("【ジャンル】") + genre,
        QStringLiteral("【ポイント】") + points,
        QStringLiteral("【状態】") + state,
        QStringLiteral("【エピソード】") + episodes,
        QStringLiteral("【文字数】") + characters,
        QString(),
        QStringLiteral("【あらすじ】"),
        synopsis,
    };
    return lines.join(QLatin1Char('\n'));
}

QStringList Work::row() const
{
    // The order matches the result list's columns 0 to 6. The search tab reads the block from
    // column 5 and the address from column 6.
    return {title, author, id, episodes, characters, block(), address()};
}

QList<Work> read(const QString &page)
{
    QList<Work> works;
    const QString section = MG_nthField(page, kSection, 2);
    const QStringList pieces = myNTFCF::MG_splitFields(section, kWork);
    // Index 0 is skipped because it holds the section text before the first work link.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        // The first empty piece, or the first piece without a title, ends the list, and everything
        // after it is dropped.
        if (piece.isEmpty())
            break;
        Work work = readWork(piece);
        if (work.title.isEmpty())
            break;
        works.append(work);
    }
    return works;
}

} // namespace SecondSiteResults
