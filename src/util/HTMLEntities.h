#pragma once

#include <QString>

#include <array>

// The named character references the program decodes, and the decoder.
namespace HTMLEntities {

struct HTMLEntity
{
    HTMLEntity() = default;
    HTMLEntity(const QString &character, const QString &symbol)
        : Character(character), Symbol(symbol) {}
    QString Character; // the one character the name stands for
    QString Symbol;    // the name between "&" and ";", letter case significant
};

inline constexpr int EntityCount = 221;

// The table, empty until TestHTMLDictionary has filled it; read-only after.
const std::array<HTMLEntity, EntityCount> &Entities();

// Fills the table on first use; later calls return at once. Thread-safe.
void TestHTMLDictionary();
// True once slot 0 holds a row.
bool ArrayPopulated();

// The Character of the row whose Symbol equals the name byte for byte, or the
// name itself. Expects a filled table.
QString GetCharacterForSymbol(const QString &symbol);
// A single space gives itself; otherwise the Symbol of the row whose Character
// equals the argument, or the argument itself. Expects a filled table.
QString GetSymbolForCharacter(const QString &character);
// One character: its symbol; anything else: the character for that symbol.
QString ReverseHTMLCharacter(const QString &text);

// Decodes "&name;" (names of the table; an unknown name loses "&" and ";")
// and then "&#ddd;"/"&#dddd;" (three or four decimal digits). A reference
// that a decoded character completes is decoded too, as if the search started
// over after each replacement ("&amp;lt;" gives "<"), but in linear time.
QString UnescapeHTML(const QString &text);

} // namespace HTMLEntities
