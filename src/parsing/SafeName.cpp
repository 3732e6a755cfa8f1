#include "parsing/SafeName.h"

#include <QDir>
#include <QFileInfo>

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

// Cuts to at most MaxBytes of UTF-8 without splitting a surrogate pair.
void cutToBytes(QString &name)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        qsizetype units = 1;
        qsizetype width = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            units = 2;
            width = 4;
        }
        if (bytes + width > MaxBytes) {
            name.truncate(i);
            return;
        }
        bytes += width;
        i += units - 1;
    }
}

} // namespace

QString cleaned(const QString &name)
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
        char16_t mapped = c;
        for (const auto &standIn : kStandIns)
            if (standIn.from == c)
                mapped = standIn.to;
        out.append(QChar(mapped));
    }
    trimEdges(out);
    cutToBytes(out);
    trimEdges(out); // the cut may leave a blank or a dot at the end
    return out;
}

QString component(const QString &name)
{
    QString out = cleaned(name);
    if (out.isEmpty())
        out = QStringLiteral("_");
    return out;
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
