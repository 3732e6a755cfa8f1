#include "parsing/SafeName.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace SafeName {

namespace {

// Characters file systems refuse or read as separators, with the full-width
// forms that stand in for them.
constexpr struct
{
    char16_t from;
    char16_t to;
} kStandIns[] = {
    {u'\\', u'＼'}, {u'/', u'／'}, {u'?', u'？'}, {u':', u'：'}, {u'*', u'＊'},
    {u'"', u'”'},  {u'>', u'＞'}, {u'<', u'＜'}, {u'|', u'｜'},
};

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Marks that reorder what follows them, so that "\u202Eあ.txt" would show as
// another name, and the byte-order mark. U+200D is not among them.
bool isInvisibleControl(char16_t c)
{
    return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)
           || c == 0xFEFF;
}

bool isEdge(QChar c)
{
    return c == u'.' || c.isSpace();
}

// What the character rules make of one UTF-16 unit; 0 when it goes.
char16_t mapped(char16_t c)
{
    if (isControl(c))
        return QChar::isSpace(c) ? u' ' : 0;
    if (isInvisibleControl(c))
        return 0;
    for (const auto &standIn : kStandIns)
        if (standIn.from == c)
            return standIn.to;
    return c;
}

void trimEdges(QString &name)
{
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && isEdge(name.at(begin)))
        ++begin;
    while (end > begin && isEdge(name.at(end - 1)))
        --end;
    name = name.mid(begin, end - begin);
}

// The character's width in UTF-8 and its length in UTF-16 units at i.
std::pair<qsizetype, qsizetype> widthAt(QStringView name, qsizetype i)
{
    const char16_t c = name.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
        return {4, 2};
    return {c < 0x80 ? 1 : c < 0x800 ? 2 : 3, 1};
}

// The same for what the character rules leave of the character at i: a
// character that goes is 0 bytes wide, a stand-in has the stand-in's width.
std::pair<qsizetype, qsizetype> cleanedWidthAt(QStringView name, qsizetype i)
{
    const auto [width, units] = widthAt(name, i);
    if (units == 2)
        return {width, units};
    const char16_t c = mapped(name.at(i).unicode());
    return {c == 0 ? 0 : widthAt(QStringView(&c, 1), 0).first, 1};
}

// True when the character leaves nothing, a blank or a dot in the name.
bool leavesEdge(QChar ch)
{
    const char16_t c = mapped(ch.unicode());
    return c == 0 || isEdge(QChar(c));
}

// The size in bytes of the text, each character measured by width(text, i).
template <typename Width>
qsizetype sizeBy(QStringView text, Width width)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const auto [bytesHere, units] = width(text, i);
        bytes += bytesHere;
        i += units;
    }
    return bytes;
}

// The text cut to maxBytes so measured, on a character boundary; when it is
// cut, the characters at its new end for which atEnd holds go too.
template <typename Width, typename AtEnd>
QString cutBy(const QString &text, qsizetype maxBytes, Width width, AtEnd atEnd)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const auto [bytesHere, units] = width(text, i);
        if (bytes + bytesHere > maxBytes) {
            QString cut = text.left(i);
            while (!cut.isEmpty() && atEnd(cut.back()))
                cut.chop(1);
            return cut;
        }
        bytes += bytesHere;
        i += units;
    }
    return text;
}

} // namespace

qsizetype utf8Size(QStringView name)
{
    return sizeBy(name, widthAt);
}

QString cutToBytes(const QString &name, qsizetype maxBytes)
{
    return cutBy(name, maxBytes, widthAt, isEdge);
}

qsizetype cleanedSize(QStringView text)
{
    return sizeBy(text, cleanedWidthAt);
}

QString cutToCleanedBytes(const QString &text, qsizetype maxBytes)
{
    return cutBy(text, maxBytes, cleanedWidthAt, leavesEdge);
}

QString cleanedUncut(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar ch : name) {
        const char16_t c = mapped(ch.unicode());
        if (c != 0)
            out.append(QChar(c));
    }
    trimEdges(out);
    return out;
}

QString cleaned(const QString &name)
{
    return cutToBytes(cleanedUncut(name), MaxBytes);
}

QString component(const QString &name)
{
    QString out = cleaned(name);
    if (out.isEmpty())
        out = QStringLiteral("_");
    return out;
}

QString fileComponent(const QString &name)
{
    const QString whole = cleanedUncut(name);
    if (utf8Size(whole) <= MaxBytes)
        return whole.isEmpty() ? QStringLiteral("_") : whole;
    // An extension is a short tail after the last dot; a long one is text.
    const qsizetype dot = whole.lastIndexOf(u'.');
    const QString extension = dot > 0 && whole.size() - dot <= 16 ? whole.mid(dot) : QString();
    const QString stem = cutToBytes(whole.left(whole.size() - extension.size()), MaxBytes - utf8Size(extension));
    if (stem.isEmpty())
        return component(whole);
    return stem + extension;
}

bool isInside(const QString &folder, const QString &path)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString inner = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!base.endsWith(u'/'))
        base.append(u'/');
    return inner.size() > base.size() && inner.startsWith(base);
}

} // namespace SafeName
