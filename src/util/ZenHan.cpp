/*
 * Widens ASCII digits and Latin letters to their full-width forms by adding a fixed offset to each
 * chosen UTF-16 code unit. The three public functions differ only in the predicate they pass to
 * widen.
 */
#include "ZenHan.h"

namespace ZenHan {

namespace {

// Half-width digits and Latin letters sit 0xFEE0 below their full-width forms.
constexpr char16_t kFullWidthOffset = 0xFEE0;

template <typename Pred>
QString widen(const QString &text, Pred converts)
{
    QString out = text;
    for (QChar &c : out)
        if (converts(c.unicode()))
            c = QChar(char16_t(c.unicode() + kFullWidthOffset));
    return out;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

} // namespace

QString MG_HankakuToZenkakuSuji(const QString &text)
{
    return widen(text, isDigit);
}

QString MG_HankakuToZenkakuAB(const QString &text)
{
    return widen(text, isLetter);
}

QString MG_HankakuToZenkakuSujiAB(const QString &text)
{
    return widen(text, [](char16_t c) { return isDigit(c) || isLetter(c); });
}

} // namespace ZenHan
