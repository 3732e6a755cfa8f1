/*
 * Reduces names taken from addresses and server headers to a single file-name component.
 * fromTarget and fromDisposition each extract a candidate and pass it through baseName, which
 * strips directories and control characters before the shared sanitiser runs. MP_FileName and
 * numbered only build variants of a name and do not sanitise it themselves.
 */
#include "filedownload/DownloadNames.h"

#include "parsing/SafeName.h"

#include <QRegularExpression>

#include <algorithm>

namespace DownloadNames {

QString baseName(const QString &name)
{
    // The later of the last "/" and "\" wins, so "a\b/c.txt" gives "c.txt". With neither present,
    // max gives -1 and mid(0) keeps the whole name.
    QString base = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
    base.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    base = base.trimmed();
    if (base == QLatin1String(".") || base == QLatin1String(".."))
        return QString();
    // An empty result skips the sanitiser, so empty keeps meaning that no usable name was found.
    return base.isEmpty() ? base : SafeName::fileComponent(base);
}

QString fromTarget(const QString &target)
{
    QString path = target;
    // Query and fragment are cut first, so "/dir/?x=1" ends in "/" and gives index.html.
    const qsizetype cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        path.truncate(cut);
    if (path.endsWith(u'/'))
        return QStringLiteral("index.html");
    return baseName(path.mid(path.lastIndexOf(u'/') + 1));
}

QString fromDisposition(const QByteArray &value)
{
    const qsizetype at = value.indexOf("filename=");
    if (at < 0)
        return QString();
    // 9 is the length of "filename=", so the name starts right after it.
    QByteArray name = value.mid(at + 9);
    name.replace('"', QByteArray());
    const qsizetype semicolon = name.indexOf(';');
    if (semicolon >= 0)
        name.truncate(semicolon);
    return baseName(QString::fromUtf8(name.trimmed()));
}

QString MP_FileName(const QString &name, const QString &text, qint64 type)
{
    if (text.isEmpty())
        return name;
    switch (type) {
    case 1:
        return text;
    case 2:
        return text + name;
    case 3: {
        const qsizetype dot = name.lastIndexOf(u'.');
        // With no dot, or a dot as the last character, the whole name is the stem: "a." with "x"
        // gives "a.x".
        const QString stem = (dot >= 0 && dot + 1 < name.size()) ? name.left(dot) : name;
        return stem + text;
    }
    default:
        return name;
    }
}

QString numbered(const QString &name, int number)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return name + QString::number(number);
    return name.left(dot) + QString::number(number) + name.mid(dot);
}

} // namespace DownloadNames
