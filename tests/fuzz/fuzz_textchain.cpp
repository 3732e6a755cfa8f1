// The text conversion chain of the files the program writes itself: width,
// line ends and character code.
//
// Input: byte 0 picks the choices (bits 0-1 width, 2-3 line end, 4-6 code,
// from the choice lists' own texts; a value past a list's end is a text the
// chain does not know); the rest is the text (UTF-8).
//
// Width keeps the length; the chosen line end is the only one left, one for
// every line end of the text; the bytes read back as the text, with "?" for
// each character the code cannot hold; an ISO-2022-JP text ends in ASCII.

#include "parsing/TextChain.h"
#include "parsing/TextCode.h"

#include "FuzzCheck.h"

#include <QStringDecoder>

#include <cstdint>

namespace {

const char *const kWidths[] = {"そのままにする", "数字のみ全角に変更", "アルファベットのみ全角に変更",
                               "数字とアルファベットを全角に変更"};
const char *const kLineEnds[] = {"CR+LF", "cr", "LF", "改行"};
const char *const kCodes[] = {"UTF-8", "Unicode(UTF-16LE)", "SHIFT_JIS", "euc-jp", " JIS ", "", "Latin-1", "JIS2"};

qsizetype lineEnds(const QString &text)
{
    return text.count(u'\n') + text.count(u'\r') - text.count(QLatin1String("\r\n"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString widthChoice = QString::fromUtf8(kWidths[data[0] & 3]);
    const QString lineEndChoice = QString::fromUtf8(kLineEnds[(data[0] >> 2) & 3]);
    const QString codeChoice = QString::fromUtf8(kCodes[(data[0] >> 4) & 7]);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QString wide = TextChain::widen(text, TextChain::widthFor(widthChoice));
    FUZZ_CHECK(wide.size() == text.size());

    const TextChain::LineEnd lineEnd = TextChain::lineEndFor(lineEndChoice);
    const QString ended = TextChain::withLineEnds(wide, lineEnd);
    if (lineEnd == TextChain::LineEnd::Keep) {
        FUZZ_CHECK(ended == wide);
    } else {
        const QString end = lineEnd == TextChain::LineEnd::CrLf ? QStringLiteral("\r\n")
            : lineEnd == TextChain::LineEnd::Cr                 ? QStringLiteral("\r")
                                                                : QStringLiteral("\n");
        FUZZ_CHECK(lineEnds(ended) == lineEnds(wide));
        FUZZ_CHECK(ended.count(end) == lineEnds(wide));
        QString without = ended;
        without.remove(end);
        FUZZ_CHECK(!without.contains(u'\r') && !without.contains(u'\n'));
    }

    const TextCode code = textCodeFor(codeChoice);
    const QByteArray bytes = TextChain::convert(text, widthChoice, codeChoice, lineEndChoice);
    QStringDecoder decoder(encoderName(code), QStringConverter::Flag::ConvertInitialBom);
    const QString read = decoder.decode(bytes);
    FUZZ_CHECK(!decoder.hasError());
    FUZZ_CHECK(read == representableText(ended, code, [](char32_t) { return QStringLiteral("?"); }));
    if (code == TextCode::Iso2022Jp) {
        const qsizetype esc = bytes.lastIndexOf('\x1b');
        FUZZ_CHECK(esc < 0 || bytes.mid(esc, 3) == "\x1b(B");
    }
    return 0;
}
