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

} // namespace

qsizetype utf8Size(QStringView name)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size();) {
        const auto [width, units] = widthAt(name, i);
        bytes += width;
        i += units;
    }
    return bytes;
}

QString cutToBytes(const QString &name, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size();) {
        const auto [width, units] = widthAt(name, i);
        if (bytes + width > maxBytes) {
            QString cut = name.left(i);
            while (!cut.isEmpty() && isEdge(cut.back()))
                cut.chop(1);
            return cut;
        }
        bytes += width;
        i += units;
    }
    return name;
}

QString cleanedUncut(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if (isControl(c)) {
            if (ch.isSpace())
                out.append(u' ');
            continue;
        }
        if (isInvisibleControl(c))
            continue;
        char16_t mapped = c;
        for (const auto &standIn : kStandIns)
            if (standIn.from == c)
                mapped = standIn.to;
        out.append(QChar(mapped));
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
