// The novel code guessed from a saved file's or folder's name, and what the
// list makes of a code.
//
// Input: the name (UTF-8). A guess is an N-code in capitals that the name
// holds in some letter case, or a work number the name begins with; it
// guesses itself again; the lookup text and the page address exist exactly
// for the codes and stay on the sites' hosts.

#include "folderlist/NovelCode.h"

#include "app/Hosts.h"

#include "FuzzCheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString code = NovelCode::guess(name);
    if (!code.isEmpty()) {
        const bool nCode = NovelCode::isNCode(code);
        FUZZ_CHECK(nCode != NovelCode::isWorkNumber(code));
        if (nCode)
            FUZZ_CHECK(code == code.toUpper() && name.contains(code, Qt::CaseInsensitive));
        else
            FUZZ_CHECK(name.startsWith(code));
        FUZZ_CHECK(NovelCode::guess(code) == code);
    }

    const Hosts &hosts = Hosts::current();
    const bool known = NovelCode::isNCode(name) || NovelCode::isWorkNumber(name);
    const QString lookup = NovelCode::lookupText(name);
    const QString page = NovelCode::pageAddress(name);
    FUZZ_CHECK(lookup.isEmpty() != known && page.isEmpty() != known);
    if (NovelCode::isNCode(name)) {
        FUZZ_CHECK(lookup == name);
        FUZZ_CHECK(page == QStringLiteral("https://") + hosts.general + u'/' + name + u'/');
    } else if (known) {
        FUZZ_CHECK(page == lookup && page == QStringLiteral("https://") + hosts.second + QStringLiteral("/works/") + name);
    }
    return 0;
}
