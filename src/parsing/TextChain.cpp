/*
 * Turns the three popup texts into choices and applies them in a fixed order: widen digits and
 * letters, rewrite line ends, then encode. An unknown width or line-end text falls back to Keep,
 * and textCodeFor gives UTF-8 for an unknown code name. When the encoder reports an error, the
 * text is encoded again with each unrepresentable character replaced.
 */
#include "parsing/TextChain.h"

#include "util/ZenHan.h"

#include <QStringEncoder>

namespace TextChain {

namespace {

bool same(const QString &choice, const char *known)
{
    return choice.compare(QString::fromUtf8(known), Qt::CaseInsensitive) == 0;
}

constexpr char kEsc = '\x1b';

// ISO-2022-JP text must end in ASCII; the encoder leaves the last character
// set designated.
void endInAscii(QByteArray &jis)
{
    // Only the last escape counts: if it is anything but ESC ( B, the text ends in another set and
    // ESC ( B is appended. A text with no escape at all is left as it is.
    const qsizetype esc = jis.lastIndexOf(kEsc);
    if (esc >= 0 && jis.mid(esc, 3) != QByteArrayLiteral("\x1b(B"))
        jis.append("\x1b(B");
}

} // namespace

Width widthFor(const QString &choice)
{
    if (same(choice, "そのままにする"))
        return Width::Keep;
    if (same(choice, "数字のみ全角に変更"))
        return Width::Digits;
    if (same(choice, "アルファベットのみ全角に変更"))
        return Width::Letters;
    if (same(choice, "数字とアルファベットを全角に変更"))
        return Width::DigitsAndLetters;
    return Width::Keep;
}

LineEnd lineEndFor(const QString &choice)
{
    if (same(choice, "CR+LF"))
        return LineEnd::CrLf;
    if (same(choice, "CR"))
        return LineEnd::Cr;
    if (same(choice, "LF"))
        return LineEnd::Lf;
    return LineEnd::Keep;
}

QString widen(const QString &text, Width width)
{
    switch (width) {
    case Width::Digits: return ZenHan::MG_HankakuToZenkakuSuji(text);
    case Width::Letters: return ZenHan::MG_HankakuToZenkakuAB(text);
    case Width::DigitsAndLetters: return ZenHan::MG_HankakuToZenkakuSujiAB(text);
    case Width::Keep: break;
    }
    return text;
}

QString withLineEnds(const QString &text, LineEnd lineEnd)
{
    QStringView end;
    switch (lineEnd) {
    case LineEnd::CrLf: end = u"\r\n"; break;
    case LineEnd::Cr: end = u"\r"; break;
    case LineEnd::Lf: end = u"\n"; break;
    case LineEnd::Keep: return text;
    }
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            // CR followed by LF is one line end, so "a\r\nb" becomes "a", one end, "b" rather than
            // two ends.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out.append(end);
        } else if (c == u'\n') {
            out.append(end);
        } else {
            out.append(c);
        }
    }
    return out;
}

QByteArray encode(const QString &text, TextCode code)
{
    if (code == TextCode::Utf8)
        return text.toUtf8();
    const char *name = encoderName(code);
    QStringEncoder encoder(name);
    QByteArray out = encoder.encode(text);
    // The first output is thrown away; a fresh encoder, holding no state from the failed pass,
    // encodes the text with every unrepresentable character as "?".
    if (encoder.hasError()) {
        QStringEncoder again(name);
        out = again.encode(representableText(text, code, [](char32_t) { return QStringLiteral("?"); }));
    }
    // This runs after the fallback pass as well, so both paths end in ASCII.
    if (code == TextCode::Iso2022Jp)
        endInAscii(out);
    return out;
}

QByteArray convert(const QString &text, const QString &widthChoice, const QString &codeChoice,
                   const QString &lineEndChoice)
{
    const QString widened = widen(text, widthFor(widthChoice));
    return encode(withLineEnds(widened, lineEndFor(lineEndChoice)), textCodeFor(codeChoice));
}

} // namespace TextChain
