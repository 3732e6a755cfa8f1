#pragma once

#include <QString>

// Half-width to full-width: ASCII digits and/or Latin letters to their forms
// in the Halfwidth and Fullwidth Forms block; everything else unchanged.
namespace ZenHan {

QString MG_HankakuToZenkakuSuji(const QString &text);   // digits
QString MG_HankakuToZenkakuAB(const QString &text);     // letters
QString MG_HankakuToZenkakuSujiAB(const QString &text); // letters and digits

} // namespace ZenHan
