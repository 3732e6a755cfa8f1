#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Readers of the sites' pages. Pages are cut at fixed markers: a missing
// marker gives an empty piece, never an error. No widgets, no state.
namespace PageReaders {

// The attribute value that follows the first occurrence of key (bytes
// compared exactly): a leading double quote is skipped; the value ends before
// a double quote or ">", an unquoted one also before a blank; at most 1001
// bytes, cut back to a whole character. "" when the key does not occur.
QString attributeAfter(const QString &text, const QString &key);

// ---- The novel's main page (the site's old layout) ----

struct NovelPage
{
    QString title;   // references decoded
    QString writer;  // references decoded, trimmed
    QString story;   // plain text, "<br />" as CR LF, references decoded
};
NovelPage readNovelMainPage(const QString &page);

// The text-download page's address: prefix (".../txtdownload/top/ncode/")
// followed by the id that the page writes after its first occurrence, and
// "/". An id "" when the page has no such link.
QString textDownloadAddress(const QString &page, const QString &prefix);

// ---- The text-download form ----

struct FormOption
{
    QString value;
    QString text;    // as the page writes it: not decoded, not trimmed
};

struct FormSelect
{
    QString name;
    QList<FormOption> options;
};

struct DownloadForm
{
    QString action;            // the form's action attribute as written
    QList<FormSelect> selects; // every select of the page, in page order
};

// The page's download form: the <form> element that holds the select "no"
// (else the first one), with its action attribute; tags and attribute names
// in any letter case, values quoted or not. A select's options end at its
// "</select" or at the next "<select"; an option's text at the next "</" or
// the next option. Nothing when that form has no action (or an empty one):
// then the page is not a form page.
std::optional<DownloadForm> readDownloadForm(const QString &page);

// ---- The second site ----

// HTML to plain text: raw CR, LF and TAB go; "<br>", "<br />", "<ul>",
// "<p>", "</p>", "<li>", "</li>", "</ul>" (exactly so spelled) become LF;
// head blocks, scripts, comments and every other tag go. Spaces stay and
// character references are left for the caller.
QString htmlToText(const QString &html);

struct TocEntry
{
    QString title;   // references decoded
    QString address; // resolved against the work's address
};
QList<TocEntry> readSecondSiteToc(const QString &page, const QString &workAddress);

struct WorkInfo
{
    QString title, author, synopsis; // as the page writes them (synopsis as plain text)
    QString lastUpdate, genre, rating, keywords, points, state, episodes, characters;

    // The work's information block: fourteen lines joined by LF.
    QString block() const;
};
WorkInfo readSecondSiteWork(const QString &page);

// An episode page as plain text: chapter and episode title as the head, then
// the body, one line per paragraph; references decoded.
QString secondSiteEpisodeText(const QString &page);

} // namespace PageReaders
