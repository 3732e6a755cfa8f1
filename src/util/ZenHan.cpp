#include "ZenHan.h"
namespace ZenHan {
QString MG_HankakuToZenkakuSuji(const QString &t) { return t; }
QString MG_HankakuToZenkakuAB(const QString &t) { return t; }
QString MG_HankakuToZenkakuSujiAB(const QString &t) { return t; }
} // namespace ZenHan
