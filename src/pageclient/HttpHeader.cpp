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

bool Head::chunked() const
{
    bool chunked = false;
    for (const Line &line : lines)
        if (line.name == "transfer-encoding")
            chunked = line.value.split(',').constLast().trimmed().toLower() == "chunked";
    return chunked;
}

Head::Length Head::contentLength(qint64 *value) const
{
    *value = 0;
    for (const Line &line : lines) {
        if (line.name != "content-length")
            continue;
        bool ok = false;
        const qint64 number = digitsValue(line.value, &ok);
        if (!ok)
            return Length::Invalid;
        *value = number;
        return Length::Valid;
    }
    return Length::Absent;
}

qsizetype end(const QByteArray &bytes)
{
    const qsizetype blank = bytes.indexOf("\r\n\r\n");
    return blank < 0 ? -1 : blank + 4;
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
    head.status = int(digitsValue(statusLine.mid(9, 3), &ok));
    for (qsizetype i = 1; i < raw.size(); ++i) {
        const QByteArray &line = raw.at(i);
        const qsizetype colon = line.indexOf(':');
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
