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

// The coding names of a Transfer-Encoding value, lower case, in order: the
// token of each list member, without its parameters (";" on). Commas and
// semicolons inside a quoted parameter value part nothing; empty members
// count for nothing.
QList<QByteArray> codingNames(const QByteArray &value)
{
    QList<QByteArray> names;
    QByteArray name;
    bool inParameters = false;
    bool quoted = false;
    const auto endMember = [&] {
        name = name.trimmed();
        if (!name.isEmpty())
            names.append(name.toLower());
        name.clear();
        inParameters = false;
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (quoted) {
            if (c == '\\')
                ++i; // the escaped byte is part of the quoted text
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = inParameters;
            if (!inParameters)
                name.append(c);
        } else if (c == ',') {
            endMember();
        } else if (c == ';') {
            inParameters = true;
        } else if (!inParameters) {
            name.append(c);
        }
    }
    endMember();
    return names;
}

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
    QByteArray last;  // the last coding named, lower case
    for (const Line &line : lines) {
        if (line.name != "transfer-encoding")
            continue;
        coded = true;
        // Several lines read as one list.
        const QList<QByteArray> names = codingNames(line.value);
        if (!names.isEmpty())
            last = names.last();
    }
    if (coded)
        return last == "chunked" ? Framing::Chunked : Framing::ToClose;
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
            const QByteArray digits = member.trimmed();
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

QByteArray body(const QByteArray &bytes)
{
    const qsizetype start = end(bytes);
    return start < 0 ? QByteArray() : bytes.mid(start);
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
        const QByteArray &line = raw.at(i);
        if (!line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t')) {
            const QByteArray more = line.trimmed();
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
        head.lines.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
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
