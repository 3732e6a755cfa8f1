#include "HTMLEntities.h"
namespace HTMLEntities {
namespace { std::array<HTMLEntity, EntityCount> table; }
const std::array<HTMLEntity, EntityCount> &Entities() { return table; }
void TestHTMLDictionary() {}
bool ArrayPopulated() { return false; }
QString GetCharacterForSymbol(const QString &s) { return s; }
QString GetSymbolForCharacter(const QString &c) { return c; }
QString ReverseHTMLCharacter(const QString &t) { return t; }
QString UnescapeHTML(const QString &t) { return t; }
} // namespace HTMLEntities
