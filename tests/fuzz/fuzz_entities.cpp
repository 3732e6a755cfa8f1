// The character-reference decoder against the plain definition it must
// equal: replace the leftmost "&name;" and search again from the start until
// none is left, then the same for "&#ddd;"/"&#dddd;". The definition is
// quadratic, so it is checked on short texts; longer ones only run.
//
// Input: UTF-8 text (invalid sequences become U+FFFD).

#include "util/HTMLEntities.h"
#include "util/URIed.h"

#include <QRegularExpression>

#include "FuzzCheck.h"

#include <cstdint>

namespace {

QString byDefinition(QString text)
{
    static const QRegularExpression named(QStringLiteral("&([A-Za-z0-9_]+);"));
    static const QRegularExpression numeric(QStringLiteral("&#([0-9]{3,4});"));
    for (QRegularExpressionMatch m = named.match(text); m.hasMatch(); m = named.match(text))
        text.replace(m.capturedStart(), m.capturedLength(), HTMLEntities::ReverseHTMLCharacter(m.captured(1)));
    for (QRegularExpressionMatch m = numeric.match(text); m.hasMatch(); m = numeric.match(text))
        text.replace(m.capturedStart(), m.capturedLength(), QString(QChar(char16_t(m.captured(1).toInt()))));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString decoded = HTMLEntities::UnescapeHTML(text);
    // Every replacement is shorter than its reference.
    FUZZ_CHECK(decoded.size() <= text.size());
    FUZZ_CHECK(URIed::MG_DecodeEscapeHTML(text) == decoded);
    if (text.size() <= 512)
        FUZZ_CHECK(decoded == byDefinition(text));
    HTMLEntities::ReverseHTMLCharacter(text);
    return 0;
}
