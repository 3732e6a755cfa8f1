#include "parsing/InPlaceRewrite.h"

#include "util/HTMLEntities.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cstring>

namespace InPlaceRewrite {

namespace {

constexpr unsigned char kEsc = 0x1B;

constexpr std::array<bool, 256> byteSet(const char *members)
{
    std::array<bool, 256> set{};
    for (const char *p = members; *p; ++p)
        set[static_cast<unsigned char>(*p)] = true;
    return set;
}

// The characters a character reference is made of: the decoder's word
// characters, "&", ";" and "#". Any other character ends every reference
// that is being read, so the decoding of a stretch of these characters that
// starts with "&" does not depend on what stands around it, and each stretch
// can be decoded on its own.
constexpr std::array<bool, 256> kReferenceChars = byteSet(
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_&;#");

// Decodes stretches of reference characters and gives the bytes that stand
// for the result in the file's code. Stretches repeat ("&quot;", "&hellip;"),
// so the latest results are kept in a small direct-mapped table.
class References
{
public:
    explicit References(TextCode code) : m_code(code) {}

    // Null when the stretch stays as it is.
    const QByteArray *replacementFor(const char *ascii, qsizetype length)
    {
        if (!memchr(ascii, ';', size_t(length)))
            return nullptr; // every reference ends with ";"
        quint64 hash = 14695981039346656037ull; // FNV-1a
        for (qsizetype i = 0; i < length; ++i)
            hash = (hash ^ static_cast<unsigned char>(ascii[i])) * 1099511628211ull;
        Slot &slot = m_slots[hash % kSlots];
        if (!slot.used || slot.key.size() != length
            || memcmp(slot.key.constData(), ascii, size_t(length)) != 0) {
            slot.key = QByteArray(ascii, length);
            slot.value = decode(QLatin1StringView(ascii, length));
            slot.used = true;
        }
        return slot.value.isNull() ? nullptr : &slot.value;
    }

private:
    QByteArray decode(QLatin1StringView ascii) const
    {
        const QString text(ascii);
        const QString decoded = HTMLEntities::UnescapeHTML(text);
        if (decoded == text)
            return QByteArray();
        QByteArray bytes;
        if (m_code == TextCode::Utf8) {
            bytes = decoded.toUtf8();
        } else {
            QStringEncoder encoder(encoderName(m_code), QStringConverter::Flag::Stateless);
            bytes = encoder.encode(decoded);
            if (encoder.hasError()) {
                // A character the code cannot hold stays a reference, in
                // its decimal form.
                const QString written = representableText(decoded, m_code, [](char32_t cp) {
                    return QStringLiteral("&#") + QString::number(cp) + u';';
                });
                QStringEncoder again(encoderName(m_code), QStringConverter::Flag::Stateless);
                bytes = again.encode(written);
            }
        }
        if (bytes.isNull())
            bytes = QByteArray(""); // decoded to nothing: empty, not null
        return bytes;
    }

    struct Slot
    {
        bool used = false;
        QByteArray key;
        QByteArray value; // null: the stretch stays
    };
    static constexpr size_t kSlots = 509;

    TextCode m_code;
    std::array<Slot, kSlots> m_slots;
};

// Copies the input to the output lazily: only a replacement copies the
// stretch before it.
class Rewriter
{
public:
    Rewriter(const QByteArray &input, TextCode code)
        : m_input(input), m_in(reinterpret_cast<const unsigned char *>(input.constData())),
          m_size(input.size()), m_references(code)
    {
    }

    const unsigned char *in() const { return m_in; }
    qsizetype size() const { return m_size; }
    // Everything before this has gone to the output already.
    qsizetype copied() const { return m_copied; }

    void replace(qsizetype at, qsizetype length, QByteArrayView bytes)
    {
        const qsizetype kept = at - m_copied;
        if (m_written + kept + bytes.size() > m_out.size())
            m_out.resize(std::max(m_out.size() * 2, m_size + bytes.size() + 64));
        char *out = m_out.data();
        if (kept > 0)
            memcpy(out + m_written, m_input.constData() + m_copied, size_t(kept));
        if (!bytes.isEmpty())
            memcpy(out + m_written + kept, bytes.data(), size_t(bytes.size()));
        m_written += kept + bytes.size();
        m_copied = at + length;
    }

    // End of the stretch of single-byte reference characters from `from`.
    qsizetype byteRunEnd(qsizetype from) const
    {
        while (from < m_size && kReferenceChars[m_in[from]])
            ++from;
        return from;
    }

    const QByteArray *referenceReplacement(const char *ascii, qsizetype length)
    {
        return m_references.replacementFor(ascii, length);
    }

    // Decodes the stretch of single-byte reference characters that starts
    // at the "&" at `from`; returns where it ends.
    qsizetype byteRun(qsizetype from)
    {
        const qsizetype end = byteRunEnd(from);
        if (const QByteArray *bytes = referenceReplacement(m_input.constData() + from, end - from))
            replace(from, end - from, *bytes);
        return end;
    }

    QByteArray finish()
    {
        if (m_out.isNull())
            return m_input;
        replace(m_size, 0, QByteArrayView());
        m_out.truncate(m_written);
        return std::move(m_out);
    }

private:
    const QByteArray &m_input;
    const unsigned char *m_in;
    qsizetype m_size;
    qsizetype m_copied = 0;
    qsizetype m_written = 0;
    QByteArray m_out; // null until the first replacement
    References m_references;
};

// UTF-8: every sequence of interest has a byte that is rare in Japanese
// text as its second byte ("《" E3 80 8A, "》" E3 80 8B, "［" EF BC BB), so
// the scan stops only at those and at "&". A lead byte can never be a
// continuation byte, so a match of the whole sequence is that character.
void rewriteUtf8(Rewriter &r)
{
    static constexpr std::array<bool, 256> stops = byteSet("&\x80\xBC");
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 highs = 0x8080808080808080ull;
    // Non-zero when one of the eight bytes of the word equals b.
    const auto holds = [](quint64 word, unsigned char b) {
        const quint64 x = word ^ (ones * b);
        return (x - ones) & ~x & highs;
    };
    const unsigned char *in = r.in();
    const qsizetype n = r.size();
    qsizetype i = 0;
    while (true) {
        // Eight bytes at a time past text that holds no stop, then byte by byte.
        for (quint64 word; i + 8 <= n; i += 8) {
            memcpy(&word, in + i, 8);
            if (holds(word, '&') | holds(word, 0x80) | holds(word, 0xBC))
                break;
        }
        while (i < n && !stops[in[i]])
            ++i;
        if (i >= n)
            break;
        if (in[i] == '&') {
            i = r.byteRun(i);
        } else if (in[i] == 0x80) {
            if (i > 0 && in[i - 1] == 0xE3 && i + 1 < n && (in[i + 1] == 0x8A || in[i + 1] == 0x8B)) {
                r.replace(i - 1, 3, in[i + 1] == 0x8A ? "\xE2\x89\xAA" : "\xE2\x89\xAB");
                i += 2;
            } else {
                ++i;
            }
        } else { // 0xBC
            if (i > 0 && in[i - 1] == 0xEF && i + 4 < n && in[i + 1] == 0xBB && in[i + 2] == 0xEF
                && in[i + 3] == 0xBC && in[i + 4] == 0x83) {
                r.replace(i - 1, 6, "\xEF\xBC\xBB#");
                i += 5;
            } else {
                ++i;
            }
        }
    }
}

// The bytes of "《", "》", "［" and "＃" in a double-byte code, and of "≪"
// and "≫".
struct Pairs
{
    unsigned char lead;  // first byte shared by the four characters
    unsigned char open;  // "《"
    unsigned char close; // "》"
    unsigned char bracket;
    const char *sharp;   // "＃", both bytes
    const char *openOut;
    const char *closeOut;
};

// Shift_JIS and EUC-JP: charLength gives the bytes of the character at i (1
// for ASCII, a single-byte character or a byte that starts none).
template <typename CharLength>
void rewriteDoubleByte(Rewriter &r, const Pairs &pairs, CharLength charLength)
{
    const unsigned char *in = r.in();
    const qsizetype n = r.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = in[i];
        if (b < 0x80) {
            i = b == '&' ? r.byteRun(i) : i + 1;
            continue;
        }
        const qsizetype length = charLength(in, i, n);
        if (length == 2 && b == pairs.lead) {
            const unsigned char t = in[i + 1];
            if (t == pairs.open || t == pairs.close) {
                r.replace(i, 2, t == pairs.open ? pairs.openOut : pairs.closeOut);
            } else if (t == pairs.bracket && i + 3 < n && memcmp(in + i + 2, pairs.sharp, 2) == 0) {
                const char annotation[] = {char(pairs.lead), char(pairs.bracket), '#'};
                r.replace(i, 4, QByteArrayView(annotation, 3));
                i += 2;
            }
        }
        i += length;
    }
}

// Shift_JIS: lead bytes 81-9F and E0-FC take a trail byte 40-7E or 80-FC.
void rewriteShiftJis(Rewriter &r)
{
    static constexpr Pairs pairs{0x81, 0x73, 0x74, 0x6D, "\x81\x94", "\x81\xE1", "\x81\xE2"};
    rewriteDoubleByte(r, pairs, [](const unsigned char *in, qsizetype i, qsizetype n) -> qsizetype {
        const unsigned char b = in[i];
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        const bool trail = i + 1 < n && in[i + 1] >= 0x40 && in[i + 1] <= 0xFC && in[i + 1] != 0x7F;
        return lead && trail ? 2 : 1;
    });
}

// EUC-JP: A1-FE pairs, 8E with one kana byte, 8F with two bytes.
void rewriteEucJp(Rewriter &r)
{
    static constexpr Pairs pairs{0xA1, 0xD4, 0xD5, 0xCE, "\xA1\xF4", "\xA2\xE3", "\xA2\xE4"};
    rewriteDoubleByte(r, pairs, [](const unsigned char *in, qsizetype i, qsizetype n) -> qsizetype {
        const auto high = [&](qsizetype at) { return at < n && in[at] >= 0xA1 && in[at] <= 0xFE; };
        const unsigned char b = in[i];
        if (b == 0x8E)
            return i + 1 < n && in[i + 1] >= 0xA1 && in[i + 1] <= 0xDF ? 2 : 1;
        if (b == 0x8F)
            return high(i + 1) && high(i + 2) ? 3 : 1;
        return high(i) && high(i + 1) ? 2 : 1;
    });
}

// UTF-16LE: whole code units from the first byte; an odd last byte stays.
void rewriteUtf16(Rewriter &r)
{
    const unsigned char *in = r.in();
    const qsizetype n = r.size() & ~qsizetype(1);
    const auto unit = [in](qsizetype at) { return char16_t(in[at] | (in[at + 1] << 8)); };
    qsizetype i = 0;
    QByteArray ascii;
    while (i < n) {
        const char16_t u = unit(i);
        if (u == u'&') {
            ascii.clear();
            qsizetype end = i;
            while (end < n && unit(end) < 0x80 && kReferenceChars[unit(end)]) {
                ascii.append(char(unit(end)));
                end += 2;
            }
            if (const QByteArray *bytes = r.referenceReplacement(ascii.constData(), ascii.size()))
                r.replace(i, end - i, *bytes);
            i = end;
        } else if (u == 0x300A || u == 0x300B) {
            r.replace(i, 2, u == 0x300A ? QByteArrayView("\x6A\x22", 2) : QByteArrayView("\x6B\x22", 2));
            i += 2;
        } else if (u == 0xFF3B && i + 3 < n && unit(i + 2) == 0xFF03) {
            r.replace(i, 4, QByteArrayView("\x3B\xFF\x23\x00", 4));
            i += 4;
        } else {
            i += 2;
        }
    }
}

// ISO-2022-JP: escape sequences switch between ASCII, JIS-Roman, half-width
// kana and JIS X 0208; the replacements apply in JIS X 0208, references in
// the single-byte Latin sets. Every line ends in ASCII: a CR or LF returns to
// it from any set but JIS-Roman, as the decoder reads it, so the next line is
// read in ASCII even when no escape sequence says so; but a CR or LF that the
// decoder takes as the second byte of a two-byte character that is none ends
// no line. An escape sequence is no character: one that keeps the characters
// of interest where they were (ASCII and JIS-Roman for the characters of a
// reference, the spellings of JIS X 0208 for "［＃") does not part them, so
// the rewrite reads across it as the decoded text reads.
class Iso2022JpRewrite
{
public:
    explicit Iso2022JpRewrite(Rewriter &r) : m_r(r), m_in(r.in()), m_n(r.size()) {}

    void run()
    {
        qsizetype i = 0;
        while (i < m_n) {
            const unsigned char b = m_in[i];
            if (b == kEsc) {
                const Escape e = escape(i);
                if (e.designates)
                    designate(i, e.length, e.mode);
                m_loneEscape = e.length == 1 ? i : -1;
                i += e.length;
            } else if (b == '\r' || b == '\n') {
                if (m_mode != Mode::Roman)
                    m_mode = Mode::Ascii;
                ++i;
            } else if (m_mode == Mode::Ascii || m_mode == Mode::Roman) {
                i = b == '&' ? reference(i) : i + 1;
            } else if (m_mode == Mode::Kanji) {
                i = isDoubleByte(i) ? kanji(i) : i + notACharacter(i);
            } else {
                ++i;
            }
        }
    }

private:
    enum class Mode { Ascii, Roman, Kana, Kanji };

    // An escape sequence as the decoder reads it.
    struct Escape
    {
        qsizetype length = 1;
        bool designates = false; // selects `mode`
        Mode mode = Mode::Ascii;
    };

    bool at(qsizetype pos, const char *bytes) const
    {
        const qsizetype len = qsizetype(strlen(bytes));
        return pos + len <= m_n && memcmp(m_in + pos, bytes, size_t(len)) == 0;
    }

    // The escape sequence at pos, an ESC. The decoder selects a set for the
    // designations of ISO-2022-JP (ESC ( H and ESC & @ among them). It reads
    // the designations it knows from its other variants and from ISO-2022-CN
    // and -KR whole, as one error that leaves the set as it was. Any other
    // ESC is an error by itself, and what follows it is read as characters
    // in the set in force: so a CR, an LF or another ESC never ends an
    // escape sequence.
    Escape escape(qsizetype pos) const
    {
        struct Designation
        {
            const char *bytes;
            Mode mode;
        };
        static const Designation accepted[] = {
            {"\x1b(B", Mode::Ascii}, {"\x1b(J", Mode::Roman}, {"\x1b(H", Mode::Roman}, {"\x1b(I", Mode::Kana},
            {"\x1b$@", Mode::Kanji}, {"\x1b$B", Mode::Kanji}, {"\x1b&@", Mode::Kanji}};
        static const char *const refused[] = {
            "\x1bO",    "\x1b$A",   "\x1b%B",   "\x1b(@",   "\x1b(A",   "\x1b(C",   "\x1b(D",   "\x1b(E",
            "\x1b(F",   "\x1b(G",   "\x1b(K",   "\x1b(R",   "\x1b.A",   "\x1b.F",   "\x1b$(@",  "\x1b$(A",
            "\x1b$(B",  "\x1b$(C",  "\x1b$(D",  "\x1b$(E",  "\x1b$(G",  "\x1b$(H",  "\x1b$(I",  "\x1b$(J",
            "\x1b$(K",  "\x1b$(L",  "\x1b$(M",  "\x1b$)A",  "\x1b$)C",  "\x1b$)E",  "\x1b$)G",  "\x1b$*H",
            "\x1b$+I",  "\x1b$+J",  "\x1b$+K",  "\x1b$+L",  "\x1b$+M",  "\x1b%/@",  "\x1b%/A",  "\x1b%/C",
            "\x1b%/D",  "\x1b%/E",  "\x1b%/F"};
        for (const Designation &d : accepted)
            if (at(pos, d.bytes))
                return {3, true, d.mode};
        for (const char *bytes : refused)
            if (at(pos, bytes))
                return {qsizetype(strlen(bytes)), false, m_mode};
        return {};
    }

    // Length of a designation at pos that selects one of the modes given, else 0.
    qsizetype designationOf(qsizetype pos, Mode first, Mode second, Mode &mode) const
    {
        if (pos >= m_n || m_in[pos] != kEsc)
            return 0;
        const Escape e = escape(pos);
        if (!e.designates || (e.mode != first && e.mode != second))
            return 0;
        mode = e.mode;
        return e.length;
    }

    bool startsDesignation(qsizetype pos) const { return pos < m_n && m_in[pos] == kEsc && escape(pos).designates; }

    bool isLineEnd(qsizetype pos) const { return pos < m_n && (m_in[pos] == '\r' || m_in[pos] == '\n'); }

    static bool isGraphic(unsigned char c) { return c >= 0x21 && c <= 0x7E; }

    bool isDoubleByte(qsizetype pos) const
    {
        return pos + 1 < m_n && isGraphic(m_in[pos]) && isGraphic(m_in[pos + 1]);
    }

    // How many bytes the decoder reads as one error in a two-byte set where
    // the bytes at pos make no character: the first alone when it is SO or
    // SI, when nothing, an ESC, SO or SI follows, or when only the second is
    // a graphic byte (it may start a character); else both, whatever the
    // second is. A CR or an LF taken so ends no line.
    qsizetype notACharacter(qsizetype pos) const
    {
        const auto shift = [](unsigned char c) { return c == 0x0E || c == 0x0F; };
        if (pos + 1 >= m_n || shift(m_in[pos]))
            return 1;
        const unsigned char next = m_in[pos + 1];
        if (next == kEsc || shift(next) || (!isGraphic(m_in[pos]) && isGraphic(next)))
            return 1;
        return 2;
    }

    void designate(qsizetype pos, qsizetype len, Mode mode)
    {
        m_mode = mode;
        m_loneEscape = -1;
        m_lastDesignationStart = pos;
        m_lastDesignationEnd = pos + len;
        if (mode == Mode::Kanji)
            m_kanjiDesignation = QByteArray(reinterpret_cast<const char *>(m_in + pos), len);
    }

    // The characters of a reference from the "&" at `from`, read across
    // designations of ASCII and JIS-Roman, which hold every one of them at
    // the same byte; decoded, the stretch goes out in the mode it started in
    // and leaves the mode in force at its end. Returns where it ends.
    qsizetype reference(qsizetype from)
    {
        const Mode startMode = m_mode;
        const qsizetype designationBeforeStart = m_lastDesignationStart;
        const qsizetype designationBeforeEnd = m_lastDesignationEnd;
        const qsizetype loneEscape = m_loneEscape;
        QByteArray &ascii = m_referenceChars;
        ascii.clear();
        qsizetype end = from;
        while (end < m_n) {
            Mode next;
            const qsizetype len = designationOf(end, Mode::Ascii, Mode::Roman, next);
            if (len && end + len < m_n && kReferenceChars[m_in[end + len]]) {
                designate(end, len, next);
                end += len;
            } else if (kReferenceChars[m_in[end]]) {
                ascii.append(char(m_in[end++]));
            } else {
                break;
            }
        }
        const QByteArray *bytes = m_r.referenceReplacement(ascii.constData(), ascii.size());
        if (!bytes)
            return end;

        // The encoder writes the text from ASCII and, when it switches, back
        // to ASCII at its end.
        QByteArray text = *bytes;
        const bool shifts = text.contains(char(kEsc));
        if (shifts && text.mid(text.lastIndexOf(char(kEsc)), 3) != "\x1b(B")
            text.append("\x1b(B");
        Mode textEnd = shifts ? Mode::Ascii : startMode;
        // JIS-Roman reads 5C and 7E as other characters: such text goes in
        // ASCII unless it designates a set of its own first.
        if (startMode == Mode::Roman && !text.startsWith(char(kEsc))
            && (shifts || text.contains('\\') || text.contains('~'))) {
            text.prepend("\x1b(B");
            textEnd = Mode::Ascii;
        }
        // An ESC the decoder read as an error by itself, a byte or three
        // before, would read decoded text after it as the rest of an escape
        // sequence ("&#066;" after ESC "(" as ESC ( B): the text then designates
        // its set first, which keeps that ESC an error of its own.
        if (!text.startsWith(char(kEsc)) && loneEscape >= 0 && from - loneEscape <= 3) {
            text.prepend(startMode == Mode::Roman ? "\x1b(J" : "\x1b(B");
            textEnd = startMode;
        }
        // What follows is read in the mode the stretch ended in.
        if (textEnd != m_mode) {
            if (text.endsWith("\x1b(B"))
                text.chop(3);
            text.append(m_mode == Mode::Roman ? "\x1b(J" : "\x1b(B");
        }
        // Decoders refuse one escape sequence right after another: one that
        // the text makes useless goes.
        qsizetype start = from;
        if (text.startsWith(char(kEsc)) && designationBeforeEnd == from && designationBeforeStart >= m_r.copied())
            start = designationBeforeStart;
        if (startsDesignation(end) && (text.endsWith("\x1b(B") || text.endsWith("\x1b(J")))
            text.chop(3);
        m_r.replace(start, end - start, text);
        return end;
    }

    // A two-byte character at `i` in JIS X 0208: "《" and "》" change, and
    // "［" with "＃" after it, read across designations of the two-byte set.
    // Returns where the next character starts.
    qsizetype kanji(qsizetype i)
    {
        if (m_in[i] != 0x21)
            return i + 2;
        const unsigned char t = m_in[i + 1];
        if (t == 0x54 || t == 0x55) {
            m_r.replace(i, 2, t == 0x54 ? "\x22\x63" : "\x22\x64");
            return i + 2;
        }
        if (t != 0x4E)
            return i + 2;
        // Across one designation only: the decoder reads a second one right
        // after it as an error between the two characters.
        qsizetype sharp = i + 2;
        qsizetype lastStart = -1;
        Mode next;
        if (const qsizetype len = designationOf(sharp, Mode::Kanji, Mode::Kanji, next)) {
            lastStart = sharp;
            sharp += len;
        }
        if (!at(sharp, "\x21\x74"))
            return i + 2; // a designation between is read by the caller
        if (lastStart >= 0)
            designate(lastStart, sharp - lastStart, Mode::Kanji);
        // "［" stays in the two-byte set, "#" needs ASCII, and what follows
        // needs the two-byte set back unless it switches by itself or the
        // line ends.
        const qsizetype end = sharp + 2;
        QByteArray text("\x21\x4E\x1b(B#");
        if (end < m_n && !startsDesignation(end) && !isLineEnd(end))
            text.append(m_kanjiDesignation);
        m_r.replace(i, end - i, text);
        return end;
    }

    Rewriter &m_r;
    const unsigned char *m_in;
    const qsizetype m_n;
    Mode m_mode = Mode::Ascii;
    QByteArray m_kanjiDesignation;
    QByteArray m_referenceChars; // of the reference being read, kept for its capacity
    qsizetype m_lastDesignationStart = -1;
    qsizetype m_lastDesignationEnd = -1;
    qsizetype m_loneEscape = -1; // an ESC read as an error by itself, with no escape after it yet
};

} // namespace

QByteArray rewrite(const QByteArray &bytes, TextCode code)
{
    Rewriter r(bytes, code);
    switch (code) {
    case TextCode::Utf8: rewriteUtf8(r); break;
    case TextCode::ShiftJis: rewriteShiftJis(r); break;
    case TextCode::EucJp: rewriteEucJp(r); break;
    case TextCode::Utf16LE: rewriteUtf16(r); break;
    case TextCode::Iso2022Jp: Iso2022JpRewrite(r).run(); break;
    }
    return r.finish();
}

FileResult rewriteFile(const QString &path, TextCode code)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {Outcome::Missing, QString()};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {Outcome::ReadFailed, file.errorString()};
    const QByteArray original = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {Outcome::ReadFailed, file.errorString()};
    file.close();

    const QByteArray text = rewrite(original, code);
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly))
        return {Outcome::WriteFailed, save.errorString()};
    if (save.write(text) != text.size()) {
        const QString reason = save.errorString();
        save.cancelWriting();
        return {Outcome::WriteFailed, reason};
    }
    if (!save.commit())
        return {Outcome::WriteFailed, save.errorString()};
    return {Outcome::Rewritten, QString()};
}

} // namespace InPlaceRewrite
