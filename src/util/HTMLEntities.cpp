#include "HTMLEntities.h"

#include <QHash>

#include <atomic>
#include <mutex>
#include <vector>

namespace HTMLEntities {

namespace {

struct Row
{
    char16_t code;
    const char *name;
};

// Slot order matters to nobody but the tests; names and characters are all
// distinct. nbsp is deliberately a plain space.
constexpr Row kRows[EntityCount] = {
    {0x0022, "quot"}, {0x0026, "amp"}, {0x003C, "lt"}, {0x003E, "gt"},
    {0x2122, "trade"}, {0x00A1, "iexcl"}, {0x00A2, "cent"}, {0x00A3, "pound"},
    {0x00A4, "curren"}, {0x00A5, "yen"}, {0x00A6, "brvbar"}, {0x00A7, "sect"},
    {0x00A8, "uml"}, {0x00A9, "copy"}, {0x00AA, "ordf"}, {0x00AB, "laquo"},
    {0x00AC, "not"}, {0x00AD, "shy"}, {0x00AE, "reg"}, {0x00AF, "macr"},
    {0x00B0, "deg"}, {0x00B1, "plusmn"}, {0x00B2, "sup2"}, {0x00B3, "sup3"},
    {0x00B4, "acute"}, {0x00B5, "micro"}, {0x00B6, "para"}, {0x00B7, "middot"},
    {0x00B8, "cedil"}, {0x00B9, "sup1"}, {0x00BA, "ordm"}, {0x00BB, "raquo"},
    {0x00BC, "frac14"}, {0x00BD, "frac12"}, {0x00BE, "frac34"}, {0x00BF, "iquest"},
    {0x00C0, "Agrave"}, {0x00C1, "Aacute"}, {0x00C2, "Acirc"}, {0x00C3, "Atilde"},
    {0x00C4, "Auml"}, {0x00C5, "Aring"}, {0x00C6, "AElig"}, {0x00C7, "Ccedil"},
    {0x00C8, "Egrave"}, {0x00C9, "Eacute"}, {0x00CA, "Ecirc"}, {0x00CB, "Euml"},
    {0x00CC, "Igrave"}, {0x00CD, "Iacute"}, {0x00CE, "Icirc"}, {0x00CF, "Iuml"},
    {0x00D0, "ETH"}, {0x00D1, "Ntilde"}, {0x00D2, "Ograve"}, {0x00D3, "Oacute"},
    {0x00D4, "Ocirc"}, {0x00D5, "Otilde"}, {0x00D6, "Ouml"}, {0x00D7, "times"},
    {0x00D8, "Oslash"}, {0x00D9, "Ugrave"}, {0x00DA, "Uacute"}, {0x00DB, "Ucirc"},
    {0x00DC, "Uuml"}, {0x00DD, "Yacute"}, {0x00DE, "THORN"}, {0x00DF, "szlig"},
    {0x00E0, "agrave"}, {0x00E1, "aacute"}, {0x00E2, "acirc"}, {0x00E3, "atilde"},
    {0x00E4, "auml"}, {0x00E5, "aring"}, {0x00E6, "aelig"}, {0x00E7, "ccedil"},
    {0x00E8, "egrave"}, {0x00E9, "eacute"}, {0x00EA, "ecirc"}, {0x00EB, "euml"},
    {0x00EC, "igrave"}, {0x00ED, "iacute"}, {0x00EE, "icirc"}, {0x00EF, "iuml"},
    {0x00F0, "eth"}, {0x00F1, "ntilde"}, {0x00F2, "ograve"}, {0x00F3, "oacute"},
    {0x00F4, "ocirc"}, {0x00F5, "otilde"}, {0x00F6, "ouml"}, {0x00F7, "divide"},
    {0x00F8, "oslash"}, {0x00F9, "ugrave"}, {0x00FA, "uacute"}, {0x00FB, "ucirc"},
    {0x00FC, "uuml"}, {0x00FD, "yacute"}, {0x00FE, "thorn"}, {0x00FF, "yuml"},
    {0x0391, "Alpha"}, {0x0392, "Beta"}, {0x0393, "Gamma"}, {0x0394, "Delta"},
    {0x0395, "Epsilon"}, {0x0396, "Zeta"}, {0x0397, "Eta"}, {0x0398, "Theta"},
    {0x0399, "Iota"}, {0x039A, "Kappa"}, {0x039B, "Lambda"}, {0x039C, "Mu"},
    {0x039D, "Nu"}, {0x039E, "Xi"}, {0x039F, "Omicron"}, {0x03A0, "Pi"},
    {0x03A1, "Rho"}, {0x03A3, "Sigma"}, {0x03A4, "Tau"}, {0x03A5, "Upsilon"},
    {0x03A6, "Phi"}, {0x03A7, "Chi"}, {0x03A8, "Psi"}, {0x03A9, "Omega"},
    {0x03B1, "alpha"}, {0x03B2, "beta"}, {0x03B3, "gamma"}, {0x03B4, "delta"},
    {0x03B5, "epsilon"}, {0x03B6, "zeta"}, {0x03B7, "eta"}, {0x03B8, "theta"},
    {0x03B9, "iota"}, {0x03BA, "kappa"}, {0x03BB, "lambda"}, {0x03BC, "mu"},
    {0x03BD, "nu"}, {0x03BE, "xi"}, {0x03BF, "omicron"}, {0x03C0, "pi"},
    {0x03C1, "rho"}, {0x03C2, "sigmaf"}, {0x03C3, "sigma"}, {0x03C4, "tau"},
    {0x03C5, "upsilon"}, {0x03C6, "phi"}, {0x03C7, "chi"}, {0x03C8, "psi"},
    {0x03C9, "omega"}, {0x03D1, "thetasym"}, {0x03D2, "upsih"}, {0x03D6, "piv"},
    {0x2022, "bull"}, {0x2026, "hellip"}, {0x2032, "prime"}, {0x2033, "Prime"},
    {0x203E, "oline"}, {0x2044, "frasl"}, {0x2118, "weierp"}, {0x2111, "image"},
    {0x211C, "real"}, {0x2135, "alefsym"}, {0x2190, "larr"}, {0x2191, "uarr"},
    {0x2192, "rarr"}, {0x2193, "darr"}, {0x2194, "harr"}, {0x21B5, "crarr"},
    {0x21D0, "lArr"}, {0x21D1, "uArr"}, {0x21D2, "rArr"}, {0x21D3, "dArr"},
    {0x21D4, "hArr"}, {0x2200, "forall"}, {0x2202, "part"}, {0x2203, "exist"},
    {0x2205, "empty"}, {0x2207, "nabla"}, {0x2208, "isin"}, {0x2209, "notin"},
    {0x220B, "ni"}, {0x220F, "prod"}, {0x2211, "sum"}, {0x2212, "minus"},
    {0x2217, "lowast"}, {0x221A, "radic"}, {0x221D, "prop"}, {0x221E, "infin"},
    {0x2220, "ang"}, {0x2227, "and"}, {0x2228, "or"}, {0x2229, "cap"},
    {0x222A, "cup"}, {0x222B, "int"}, {0x2234, "there4"}, {0x223C, "sim"},
    {0x2245, "cong"}, {0x2248, "asymp"}, {0x2260, "ne"}, {0x2261, "equiv"},
    {0x2264, "le"}, {0x2265, "ge"}, {0x2282, "sub"}, {0x2283, "sup"},
    {0x2284, "nsub"}, {0x2286, "sube"}, {0x2287, "supe"}, {0x2295, "oplus"},
    {0x2297, "otimes"}, {0x22A5, "perp"}, {0x22C5, "sdot"}, {0x2308, "lceil"},
    {0x2309, "rceil"}, {0x230A, "lfloor"}, {0x230B, "rfloor"}, {0x25CA, "loz"},
    {0x2660, "spades"}, {0x2663, "clubs"}, {0x2665, "hearts"}, {0x2666, "diams"},
    {0x0020, "nbsp"},
};

std::array<HTMLEntity, EntityCount> g_table;
QHash<QString, QString> g_charForSymbol;
QHash<QString, QString> g_symbolForChar;
std::once_flag g_fillOnce;
std::atomic<bool> g_populated{false};

constexpr qsizetype kLongestName = 8; // thetasym

inline bool isWordChar(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
        || c == u'_';
}

// What a named reference "&name;" becomes: a table row's character for a name
// of two or more characters, the bare name otherwise. Null when it is the
// bare name.
QChar namedReplacement(const char16_t *name, qsizetype length)
{
    if (length < 2 || length > kLongestName)
        return QChar();
    const auto it = g_charForSymbol.constFind(
        QString::fromUtf16(name, length));
    if (it == g_charForSymbol.constEnd())
        return QChar();
    return it->at(0);
}

// Named pass. Equivalent to: find the leftmost "&(\w+);", replace it, search
// again from the start, until nothing matches. Every match ends at a ';' and
// holds only word characters between its '&' and ';', so matches never
// overlap and the first one found left to right is the leftmost. Only the
// tail after the last character that is neither a word character nor '&' can
// still take part in a match; it is kept as a string plus the positions of
// its '&'s. An unknown name loses its '&' (marked dead, skipped at output) so
// its characters join the run before it without being copied.
class NamedPass
{
public:
    explicit NamedPass(qsizetype capacity) { m_out.reserve(capacity); }

    void feed(char16_t c)
    {
        if (isWordChar(c)) {
            m_tail.append(QChar(c));
            m_dead.push_back(0);
            if (!m_amps.empty()) {
                Amp &amp = m_amps.back();
                if (amp.length < kLongestName)
                    amp.name[amp.length] = c;
                ++amp.length;
            }
        } else if (c == u'&') {
            m_amps.push_back(Amp{m_tail.size(), 0, {}});
            m_tail.append(QChar(c));
            m_dead.push_back(0);
        } else if (c == u';' && !m_amps.empty() && m_amps.back().length > 0) {
            const Amp amp = m_amps.back();
            m_amps.pop_back();
            const QChar replacement = namedReplacement(amp.name, amp.length);
            if (replacement.isNull()) {
                // "&name;" becomes "name": drop the '&', and the ';' never lands.
                m_dead[size_t(amp.position)] = 1;
                m_hasDead = true;
                if (!m_amps.empty()) {
                    Amp &previous = m_amps.back();
                    for (qsizetype i = 0; i < amp.length && previous.length + i < kLongestName; ++i)
                        previous.name[previous.length + i] = amp.name[i];
                    previous.length += amp.length;
                }
            } else {
                m_tail.truncate(amp.position);
                m_dead.resize(size_t(amp.position));
                feed(replacement.unicode()); // never ';', never a word character
            }
        } else {
            flush();
            m_out.append(QChar(c));
        }
    }

    QString finish()
    {
        flush();
        return std::move(m_out);
    }

private:
    struct Amp
    {
        qsizetype position; // of the '&' in m_tail
        qsizetype length;   // live characters of the run after it
        char16_t name[kLongestName];
    };

    void flush()
    {
        if (m_hasDead) {
            for (qsizetype i = 0; i < m_tail.size(); ++i)
                if (!m_dead[size_t(i)])
                    m_out.append(m_tail.at(i));
        } else {
            m_out.append(m_tail);
        }
        m_tail.clear();
        m_dead.clear();
        m_amps.clear();
        m_hasDead = false;
    }

    QString m_out;
    QString m_tail;
    std::vector<char> m_dead;
    std::vector<Amp> m_amps;
    bool m_hasDead = false;
};

// Numeric pass: "&#" three or four digits ";" to the character of that code
// point, with the same search-again-from-the-start result. A match can only
// end at the last character of the output, so each ';' is checked when it
// lands, and again when a replacement is itself a ';'.
QString numericPass(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        out.append(c);
        while (out.back() == u';') {
            const qsizetype last = out.size() - 1;
            qsizetype digits = 0;
            while (digits < 5 && last - 1 - digits >= 0 && out.at(last - 1 - digits).isDigit()
                   && out.at(last - 1 - digits).unicode() < 128)
                ++digits;
            const qsizetype hash = last - 1 - digits;
            if ((digits != 3 && digits != 4) || hash < 1 || out.at(hash) != u'#'
                || out.at(hash - 1) != u'&')
                break;
            int value = 0;
            for (qsizetype i = hash + 1; i < last; ++i)
                value = value * 10 + (out.at(i).unicode() - u'0');
            out.truncate(hash - 1);
            out.append(QChar(char16_t(value)));
        }
    }
    return out;
}

void fill()
{
    g_charForSymbol.reserve(EntityCount);
    g_symbolForChar.reserve(EntityCount);
    for (int i = 0; i < EntityCount; ++i) {
        const QString character(QChar(kRows[i].code));
        const QString symbol = QString::fromLatin1(kRows[i].name);
        g_table[size_t(i)] = HTMLEntity(character, symbol);
        g_charForSymbol.insert(symbol, character);
        g_symbolForChar.insert(character, symbol);
    }
    g_populated.store(true, std::memory_order_release);
}

} // namespace

const std::array<HTMLEntity, EntityCount> &Entities()
{
    return g_table;
}

void TestHTMLDictionary()
{
    std::call_once(g_fillOnce, fill);
}

bool ArrayPopulated()
{
    return g_populated.load(std::memory_order_acquire);
}

QString GetCharacterForSymbol(const QString &symbol)
{
    return g_charForSymbol.value(symbol, symbol);
}

QString GetSymbolForCharacter(const QString &character)
{
    if (character == QLatin1String(" "))
        return character;
    return g_symbolForChar.value(character, character);
}

QString ReverseHTMLCharacter(const QString &text)
{
    TestHTMLDictionary();
    // One character, counted as a code point so a surrogate pair is one too.
    const bool single = text.size() == 1
        || (text.size() == 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate());
    return single ? GetSymbolForCharacter(text) : GetCharacterForSymbol(text);
}

QString UnescapeHTML(const QString &text)
{
    TestHTMLDictionary();
    if (!text.contains(u'&'))
        return text;
    NamedPass named(text.size());
    for (const QChar c : text)
        named.feed(c.unicode());
    const QString afterNames = named.finish();
    if (!afterNames.contains(u'&'))
        return afterNames;
    return numericPass(afterNames);
}

} // namespace HTMLEntities
