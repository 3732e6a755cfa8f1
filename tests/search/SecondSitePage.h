/*
 * Builds HTML strings for tests of a search-page reader. work() places four arguments among fixed
 * markup to make one result entry, and page() puts the joined entries inside a list container,
 * between a header link and a closing marker.
 */
#pragma once

// A second-site search page shaped like the real one: each work is cut by the
// markers the reader looks for.

#include <QString>

namespace SecondSitePage {

// Only the four arguments vary between entries. The title appears twice, as the title attribute
// and as the link text, while the stars, episode count, character count, genre and time are fixed.
inline QString work(const QString &title, const QString &id, const QString &author, const QString &synopsis)
{
    // Every link in the entry ends with this same class string, so it is built once and reused.
    const QString link = QStringLiteral(" class=\"LinkAppearance_link__mm8Lo LinkAppearance_hoverblueWithUnderline__c_k5s\">");
    return QStringLiteral("<a title=\"") + title + QStringLiteral("\" href=\"/works/") + id + QStringLiteral("\"") + link
           + title + QStringLiteral("</a><a href=\"/users/u\"") + link + author
           + QStringLiteral("</a><span>★<!-- -->1,234</span>"
                            "<div class=\"Meta_metaItem__c_ZZh\">x</div><div class=\"Meta_metaItem__c_ZZh\">連載中"
                            "<!-- --> <!-- -->42<!-- -->話</div>"
                            "<div class=\"Meta_metaItem__c_ZZh\">12,345<!-- -->文字</div><a href=\"/tags\"")
           + link + QStringLiteral("tag</a><a href=\"/genres/fantasy\"") + link
           + QStringLiteral("異世界ファンタジー</a><time dateTime=\"2024-01-01T00:00:00Z\">2024年1月1日</time>"
                            "<p class=\"partialGiftWidgetWeakText WeakText_weakText__3m92p WeakText_regular__W_cfY \"><span>")
           + synopsis + QStringLiteral("</span></p>");
}

// works is pasted in as is, so callers concatenate several work() strings. after lands behind the
// closing marker, before the body ends.
inline QString page(const QString &works, const QString &after = QString())
{
    // The header link has the same title and /works/ href shape as an entry but sits before the
    // list marker.
    return QStringLiteral("<html><body><a title=\"ignored\" href=\"/works/0\">header</a>"
                          "<div class=\"SearchAdjustableWorkItemSize_list__a\">")
           + works + QStringLiteral("<div class=\"SearchAdjustableWorkItemSize_more__b\">") + after
           + QStringLiteral("</body></html>");
}

} // namespace SecondSitePage
