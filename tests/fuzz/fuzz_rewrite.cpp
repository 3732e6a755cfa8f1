// The in-place rewrite of a received episode file, in every character code.
//
// Input: byte 0 picks the code (bits 0-2, modulo 5: UTF-8, UTF-16LE,
// Shift_JIS, EUC-JP, ISO-2022-JP) and the mode (bit 3); the rest is the file.
//   Raw mode: the rest is the file as received. A file that decodes cleanly
//   still decodes cleanly after the rewrite and, when the code can write
//   every character it reads, reads as the same rewrite done on its decoded
//   text (below); in ISO-2022-JP so does a file that does not, replacement
//   characters included; in UTF-16LE an odd last byte stays where it was.
//   Text mode: the rest is UTF-8 text; the characters the code can hold are
//   written in the code, and the rewrite of those bytes must read back as the
//   same rewrite done on the decoded text: "《" "》" to "≪" "≫", "［＃" to
//   "［#", then the references decoded, a decoded character the code cannot
//   hold written as a decimal reference.

#include "parsing/InPlaceRewrite.h"
#include "parsing/TextCode.h"

#include "util/HTMLEntities.h"

#include "FuzzCheck.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdint>

namespace {

constexpr TextCode kCodes[] = {TextCode::Utf8, TextCode::Utf16LE, TextCode::ShiftJis, TextCode::EucJp,
                               TextCode::Iso2022Jp};

bool decodes(const QByteArray &bytes, TextCode code, QString *text)
{
    QStringDecoder decoder(encoderName(code), QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    *text = decoder.decode(bytes);
    return !decoder.hasError();
}

bool encodes(const QString &text, TextCode code, QByteArray *bytes)
{
    QStringEncoder encoder(encoderName(code), QStringConverter::Flag::Stateless);
    *bytes = encoder.encode(text);
    return !encoder.hasError();
}

// The rewrite done on decoded text. With errors, a replacement character
// stands for bytes the decoder could not read, which the rewrite leaves as
// they are.
QString model(QString text, TextCode code, bool errors = false)
{
    text.replace(QStringLiteral("《"), QStringLiteral("≪"));
    text.replace(QStringLiteral("》"), QStringLiteral("≫"));
    text.replace(QStringLiteral("［＃"), QStringLiteral("［#"));
    return representableText(HTMLEntities::UnescapeHTML(text), code, [errors](char32_t cp) {
        return errors && cp == 0xFFFD ? QString(QChar::ReplacementCharacter)
                                      : QStringLiteral("&#") + QString::number(cp) + u';';
    });
}

void rawMode(const QByteArray &file, TextCode code)
{
    const QByteArray out = InPlaceRewrite::rewrite(file, code);
    if (code == TextCode::Utf16LE && file.size() % 2 == 1)
        FUZZ_CHECK(out.size() % 2 == 1 && out.back() == file.back());
    QString before, after;
    const bool clean = decodes(file, code, &before);
    const bool cleanAfter = decodes(out, code, &after);
    // ISO-2022-JP is read escape by escape as the decoder reads it, so even
    // a file with errors reads after the rewrite as the rewrite of what it
    // read before, each error where it was.
    if (!clean && code != TextCode::Iso2022Jp)
        return;
    FUZZ_CHECK(cleanAfter == clean);
    // The model writes what the code cannot hold as a reference; a
    // character that only decodes (a one-way mapping) stays as its bytes. In
    // a file with errors, a reference to the replacement character is left
    // out too: the model could not tell it from an error.
    QString readable = before;
    if (!clean)
        readable.remove(QChar::ReplacementCharacter);
    if (representableText(readable, code, [](char32_t) { return QStringLiteral("?"); }) != readable)
        return;
    if (!clean && HTMLEntities::UnescapeHTML(readable).contains(QChar::ReplacementCharacter))
        return;
    FUZZ_CHECK(after == model(before, code, !clean));
}

void textMode(const QByteArray &utf8, TextCode code)
{
    const QString wanted = representableText(QString::fromUtf8(utf8), code, [](char32_t) { return QString(); });
    QByteArray file;
    if (!encodes(wanted, code, &file))
        return;
    // Only text that reads back to the same bytes: the code's own spelling.
    QString text;
    QByteArray again;
    if (!decodes(file, code, &text) || !encodes(text, code, &again) || again != file)
        return;

    const QString expected = model(text, code);
    const QByteArray out = InPlaceRewrite::rewrite(file, code);
    QString read;
    FUZZ_CHECK(decodes(out, code, &read));
    FUZZ_CHECK(read == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const TextCode code = kCodes[(data[0] & 7) % 5];
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] & 8)
        textMode(rest, code);
    else
        rawMode(rest, code);
    return 0;
}
