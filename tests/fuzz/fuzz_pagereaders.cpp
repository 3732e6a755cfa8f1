// The readers of the sites' pages on any page text: the novel's main page,
// the text-download link and form, the attribute reader, and the second
// site's contents, work information and episode text.
//
// Input: a key for the attribute reader (UTF-8), a zero byte, then the page
// (UTF-8). Without a zero byte the whole input is the page and the key is
// "action=". Every reader reads every page.

#include "parsing/PageReaders.h"

#include "FuzzCheck.h"

#include <cstdint>

namespace {

// No "<" that a ">" still follows: every tag went.
bool tagFree(const QString &text)
{
    const qsizetype open = text.indexOf(u'<');
    return open < 0 || text.indexOf(u'>', open) < 0;
}

void checkAttribute(const QString &page, const QString &key)
{
    const QString value = PageReaders::attributeAfter(page, key);
    FUZZ_CHECK(value.toUtf8().size() <= 1001);
    FUZZ_CHECK(!value.contains(u'"') && !value.contains(u'>'));
    if (key.isEmpty() || !page.toUtf8().contains(key.toUtf8()))
        FUZZ_CHECK(value.isEmpty());
    // The length limit never cuts a character in two.
    if (!page.contains(QChar::ReplacementCharacter))
        FUZZ_CHECK(!value.contains(QChar::ReplacementCharacter));
}

void checkForm(const QString &page)
{
    const std::optional<PageReaders::DownloadForm> form = PageReaders::readDownloadForm(page);
    if (!form)
        return;
    FUZZ_CHECK(!form->action.isEmpty() && form->action == form->action.trimmed());
    FUZZ_CHECK(form->selects.size() <= page.count(QLatin1String("<select"), Qt::CaseInsensitive));
    // Every character of the page lands in one option text at most.
    qsizetype texts = 0;
    for (const PageReaders::FormSelect &select : form->selects) {
        for (const PageReaders::FormOption &option : select.options) {
            FUZZ_CHECK(!option.text.contains(QLatin1String("</")));
            texts += option.text.size();
        }
    }
    FUZZ_CHECK(texts <= page.size());
}

void checkSecondSite(const QString &page)
{
    const QString text = PageReaders::htmlToText(page);
    FUZZ_CHECK(text.size() <= page.size());
    FUZZ_CHECK(!text.contains(u'\r') && !text.contains(u'\t'));
    FUZZ_CHECK(tagFree(text));

    static const QString work = QStringLiteral("https://kakuyomu.example/works/1177354054000000001");
    const QList<PageReaders::TocEntry> toc = PageReaders::readSecondSiteToc(page, work);
    FUZZ_CHECK(toc.size() == page.count(QLatin1String(" <li class=\"widget-toc-episode\">")));

    const PageReaders::WorkInfo info = PageReaders::readSecondSiteWork(page);
    const QString block = info.block();
    FUZZ_CHECK(block.startsWith(QStringLiteral("【サイト】カクヨム\n【タイトル】") + info.title + u'\n'));
    FUZZ_CHECK(block.endsWith(QStringLiteral("\n【あらすじ】\n") + info.synopsis));
    FUZZ_CHECK(tagFree(info.synopsis));

    PageReaders::secondSiteEpisodeText(page);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype zero = input.indexOf('\0');
    const QString key = zero < 0 ? QStringLiteral("action=") : QString::fromUtf8(input.left(zero));
    const QString page = QString::fromUtf8(zero < 0 ? input : input.mid(zero + 1));

    checkAttribute(page, key);

    const PageReaders::NovelPage novel = PageReaders::readNovelMainPage(page);
    FUZZ_CHECK(novel.writer == novel.writer.trimmed());
    static const QString prefix = QStringLiteral("https://ncode.example/txtdownload/top/ncode/");
    const QString address = PageReaders::textDownloadAddress(page, prefix);
    FUZZ_CHECK(address.startsWith(prefix) && address.endsWith(u'/'));
    FUZZ_CHECK(!address.mid(prefix.size()).chopped(1).contains(u'/'));

    checkForm(page);
    checkSecondSite(page);
    return 0;
}
