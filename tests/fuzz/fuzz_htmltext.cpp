// HTML to plain text and the width conversion on any page text.
//
// Input: UTF-8 text. What the result may not hold: raw line breaks other than
// the block markers' LF, tabs, spaces, ideographic spaces, and any "<" that a
// ">" still follows (every tag goes).

#include "util/HTMLTAGmodule.h"
#include "util/ZenHan.h"

#include "FuzzCheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = HTMLTAGmodule::MG_HTMLtoTEXT(html);
    FUZZ_CHECK(text.size() <= html.size());
    for (const QChar c : text)
        FUZZ_CHECK(c != u'\r' && c != u'\t' && c != u' ' && c != u'\u3000');
    const qsizetype open = text.indexOf(u'<');
    FUZZ_CHECK(open < 0 || text.indexOf(u'>', open) < 0);

    // Width conversion keeps the length and touches only ASCII letters and digits.
    const QString wide = ZenHan::MG_HankakuToZenkakuSujiAB(html);
    FUZZ_CHECK(wide.size() == html.size());
    for (qsizetype i = 0; i < html.size(); ++i) {
        const char16_t c = html.at(i).unicode();
        const bool alnum = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        FUZZ_CHECK(alnum ? wide.at(i).unicode() == c + 0xFEE0 : wide.at(i) == html.at(i));
    }
    ZenHan::MG_HankakuToZenkakuSuji(html);
    ZenHan::MG_HankakuToZenkakuAB(html);
    return 0;
}
