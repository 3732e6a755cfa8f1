// The second site's search page read into result rows.
//
// Input: the page (UTF-8). Every work read gives a row of seven columns: a
// title that is never empty, the work's page on the second site's host and
// its short information block.

#include "search/SecondSiteResults.h"

#include "app/Hosts.h"

#include "FuzzCheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<SecondSiteResults::Work> works = SecondSiteResults::read(page);
    FUZZ_CHECK(works.size() <= page.count(QLatin1String("<a title=")));
    for (const SecondSiteResults::Work &work : works) {
        FUZZ_CHECK(!work.title.isEmpty() && !work.id.contains(u'/'));
        FUZZ_CHECK(work.episodes.endsWith(QStringLiteral("話")) && work.characters.endsWith(QStringLiteral("文字"))
                   && work.points.startsWith(QStringLiteral("★")));
        const QStringList row = work.row();
        FUZZ_CHECK(row.size() == 7 && row.at(0) == work.title && row.at(2) == work.id);
        FUZZ_CHECK(row.at(6).startsWith(QStringLiteral("https://") + Hosts::current().second + QStringLiteral("/works/")));
        FUZZ_CHECK(row.at(5).startsWith(QStringLiteral("【サイト】カクヨム\n【タイトル】") + work.title + u'\n'));
        FUZZ_CHECK(row.at(5).endsWith(QStringLiteral("\n【あらすじ】\n") + work.synopsis));
    }
    return 0;
}
