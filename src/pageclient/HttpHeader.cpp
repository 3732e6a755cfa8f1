#include "pageclient/HttpHeader.h"

#include <limits>

namespace HttpHeader {

namespace {

qint64 digitsValue(const QByteArray &text, bool *ok)
{
    qint64 value = 0;
    qsizetype i = 0;
    for (; i < text.size() && text.at(i) >= '0' && text.at(i) <= '9'; ++i) {
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10) {
            *ok = false;
            return 0;
        }
        value = value * 10 + (text.at(i) - '0');
    }
    *ok = i > 0;
    return value;
}

bool allDigits(const QByteArray &text)
{
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A token character (RFC 9110, section 5.6.2).
bool isTokenChar(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return false;
    }
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The bytes with blanks (SP, HTAB) taken off both ends; no other byte is a
// blank around a field value.
QByteArray withoutBlanks(const QByteArray &bytes)
{
    qsizetype from = 0;
    qsizetype to = bytes.size();
    while (from < to && isBlank(bytes.at(from)))
        ++from;
    while (to > from && isBlank(bytes.at(to - 1)))
        --to;
    return bytes.mid(from, to - from);
}

// Reads a Transfer-Encoding field value by the list grammar of RFC 9110
// (sections 5.6.1 and 10.1.4):
//   #( token *( OWS ";" OWS token BWS "=" BWS ( token / quoted-string ) ) )
// Empty list members are allowed. Appends the coding names, lower case, in
// order; false when the value does not parse, a control byte included.
class CodingList
{
public:
    explicit CodingList(const QByteArray &value) : m_value(value) {}

    bool read(QList<QByteArray> &names)
    {
        while (true) {
            skipBlanks();
            if (atEnd())
                return true;
            if (peek() == ',') {
                ++m_at; // an empty member
                continue;
            }
            const QByteArray name = token();
            if (name.isEmpty())
                return false;
            skipBlanks();
            while (!atEnd() && peek() == ';') {
                ++m_at;
                skipBlanks();
                if (token().isEmpty())
                    return false;
                skipBlanks();
                if (atEnd() || peek() != '=')
                    return false;
                ++m_at;
                skipBlanks();
                const bool quoted = !atEnd() && peek() == '"';
                if (quoted ? !quotedString() : token().isEmpty())
                    return false;
                skipBlanks();
            }
            names.append(name.toLower());
            if (atEnd())
                return true;
            if (peek() != ',')
                return false;
            ++m_at;
        }
    }

private:
    bool atEnd() const { return m_at >= m_value.size(); }
    char peek() const { return m_value.at(m_at); }

    void skipBlanks()
    {
        while (!atEnd() && isBlank(peek()))
            ++m_at;
    }

    QByteArray token()
    {
        const qsizetype from = m_at;
        while (!atEnd() && isTokenChar(peek()))
            ++m_at;
        return m_value.mid(from, m_at - from);
    }

    // A quoted string from its opening quote: text of blanks, visible bytes
    // and bytes above 7F, "\" escaping any one of those; true once it is
    // closed.
    bool quotedString()
    {
        const auto text = [](unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7F); };
        ++m_at;
        while (!atEnd()) {
            const auto c = static_cast<unsigned char>(peek());
            ++m_at;
            if (c == '"')
                return true;
            if (!text(c))
                return false;
            if (c == '\\') {
                if (atEnd() || !text(static_cast<unsigned char>(peek())))
                    return false;
                ++m_at;
            }
        }
        return false;
    }

    const QByteArray &m_value;
    qsizetype m_at = 0;
};

} // namespace

bool Head::has(const QByteArray &name) const
{
    for (const Line &line : lines)
        if (line.name == name)
            return true;
    return false;
}

QByteArray Head::value(const QByteArray &name) const
{
    for (const Line &line : lines)
        if (line.name == name)
            return line.value;
    return QByteArray();
}

QList<QByteArray> Head::values(const QByteArray &name) const
{
    QList<QByteArray> found;
    for (const Line &line : lines)
        if (line.name == name)
            found.append(line.value);
    return found;
}

Head::Framing Head::framing(qint64 *length) const
{
    *length = 0;
    bool coded = false;
    QList<QByteArray> names; // of every Transfer-Encoding line, read as one list
    for (const Line &line : lines) {
        if (line.name != "transfer-encoding")
            continue;
        coded = true;
        if (!CodingList(line.value).read(names))
            return Framing::BadCoding;
    }
    if (coded) {
        // A Transfer-Encoding naming no coding at all tells no more of where
        // the body ends than one that cannot be read; a body chunked twice
        // would be decoded once and kept still framed.
        if (names.isEmpty() || names.count("chunked") > 1)
            return Framing::BadCoding;
        return names.last() == "chunked" ? Framing::Chunked : Framing::ToClose;
    }
    const Length announced = contentLength(length);
    if (announced == Length::Invalid)
        return Framing::BadLength;
    return announced == Length::Valid ? Framing::ByLength : Framing::ToClose;
}

Head::Length Head::contentLength(qint64 *value) const
{
    *value = 0;
    Length found = Length::Absent;
    for (const Line &line : lines) {
        if (line.name != "content-length")
            continue;
        for (const QByteArray &member : line.value.split(',')) {
            const QByteArray digits = withoutBlanks(member);
            bool ok = false;
            const qint64 number = wholeNumber(digits, &ok);
            if (!ok || (found == Length::Valid && number != *value)) {
                *value = 0;
                return Length::Invalid;
            }
            *value = number;
            found = Length::Valid;
        }
    }
    return found;
}

qint64 wholeNumber(const QByteArray &digits, bool *ok)
{
    const qint64 number = digitsValue(digits, ok);
    *ok = *ok && allDigits(digits);
    return *ok ? number : 0;
}

int statusCode(const QByteArray &statusLine)
{
    const QByteArray digits = statusLine.mid(9, 3);
    if (digits.size() != 3 || !allDigits(digits))
        return 0;
    if (statusLine.size() > 12) {
        const char next = statusLine.at(12);
        if (next != ' ' && next != '\t' && next != '\r' && next != '\n')
            return 0;
    }
    return digits.toInt();
}

bool statusLineAt(const QByteArray &bytes, qsizetype at)
{
    static const QByteArray statusStart("HTTP");
    return statusStart.startsWith(bytes.mid(at, 4).toUpper());
}

qsizetype end(const QByteArray &bytes, qsizetype from)
{
    for (qsizetype lf = bytes.indexOf('\n', from); lf >= 0; lf = bytes.indexOf('\n', lf + 1)) {
        // A line of nothing, or of a lone CR, ends the block.
        if (lf + 1 < bytes.size() && bytes.at(lf + 1) == '\n')
            return lf + 2;
        if (lf + 2 < bytes.size() && bytes.at(lf + 1) == '\r' && bytes.at(lf + 2) == '\n')
            return lf + 3;
    }
    return -1;
}

Head parse(const QByteArray &header)
{
    Head head;
    const QList<QByteArray> raw = header.split('\n');
    if (raw.isEmpty())
        return head;
    const QByteArray &statusLine = raw.first();
    bool ok = false;
    head.minorVersion = int(digitsValue(statusLine.mid(7, 1), &ok));
    head.status = statusCode(statusLine);
    bool continuable = false;  // the line before was a field that a folded line may continue
    for (qsizetype i = 1; i < raw.size(); ++i) {
        QByteArray line = raw.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty() && isBlank(line.at(0))) {
            const QByteArray more = withoutBlanks(line);
            if (continuable && !more.isEmpty()) {
                QByteArray &value = head.lines.last().value;
                value = value.isEmpty() ? more : value + ' ' + more;
            }
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        continuable = colon > 0;
        if (colon <= 0)
            continue;
        head.lines.append({withoutBlanks(line.left(colon)).toLower(), withoutBlanks(line.mid(colon + 1))});
    }
    return head;
}

bool hasControlBytes(const QByteArray &value)
{
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
            return true;
    }
    return false;
}

} // namespace HttpHeader
