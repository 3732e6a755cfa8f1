/*
 * Turns a download address and a layout mode into the folder names below the base folder, and runs
 * the worker that creates those folders and names the target. partsOf splits the address into host
 * and directory fields. levels picks and orders those fields by mode and passes each through
 * DownloadNames::baseName, dropping any that end empty. DirectoryCreateThread::run builds the
 * folders one level at a time, checks that the target stays inside the base, and under policy 3
 * looks for a free numbered name. It tests the stop flag between steps and fills m_result for the
 * client to read after finished.
 */
#include "filedownload/FolderLayout.h"

#include "filedownload/DownloadNames.h"
#include "parsing/SafeName.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace FolderLayout {

namespace {

struct Parts
{
    QString host;
    QStringList directories; // every field between the host and the file part
};

Parts partsOf(const QString &url)
{
    // The text after the scheme's "//", up to a second "//".
    const qsizetype slashes = url.indexOf(QLatin1String("//"));
    QString remainder = slashes < 0 ? QString() : url.mid(slashes + 2);
    // A second "//" ends the part that is used, so an address embedded in the path adds no
    // folders.
    const qsizetype second = remainder.indexOf(QLatin1String("//"));
    if (second >= 0)
        remainder.truncate(second);
    const qsizetype query = remainder.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (query >= 0)
        remainder.truncate(query);
    QStringList fields = remainder.split(u'/');
    Parts parts;
    QString host = fields.takeFirst();
    // Without "@", lastIndexOf gives -1, so mid(0) keeps the whole field.
    host = host.mid(host.lastIndexOf(u'@') + 1);
    parts.host = host.replace(u':', u'_');
    if (!fields.isEmpty())
        fields.removeLast(); // the file part
    for (QString &field : fields)
        parts.directories.append(field.replace(u':', u'_'));
    return parts;
}

} // namespace

// Example: 7 gives "07", 12 stays "12", and 123 stays "123".
QString MP_zeroset(qint64 n)
{
    const QString text = QString::number(n);
    return text.size() == 1 ? u'0' + text : text;
}

QString dayFolder(const QDate &day)
{
    return MP_zeroset(day.year()) + MP_zeroset(day.month()) + MP_zeroset(day.day());
}

QStringList levels(const QString &url, qint64 mode, const QDate &day)
{
    const Parts parts = partsOf(url);
    // The last directory falls back to the host when the address has no directory, so modes 2 and
    // 7 still make one folder.
    const QString last = parts.directories.isEmpty() ? parts.host : parts.directories.constLast();
    QStringList names;
    if (mode >= 5 && mode <= 9)
        names << dayFolder(day);
    switch (mode) {
    case 1:
    case 6:
        names << parts.host << parts.directories;
        break;
    case 2:
    case 7:
        names << last;
        break;
    case 3:
    case 8:
        names << parts.host;
        break;
    case 4:
    case 9:
        names << parts.host << last;
        break;
    default:
        break;
    }
    QStringList safe;
    for (const QString &name : std::as_const(names)) {
        const QString level = DownloadNames::baseName(name);
        if (!level.isEmpty())
            safe << level;
    }
    return safe;
}

} // namespace FolderLayout

void DirectoryCreateThread::run()
{
    LayoutResult &r = m_result;
    const QFileInfo base(m_job.base);
    if (m_job.base.isEmpty() || !base.isDir()) {
        r.error = 3;
        return;
    }
    QString folder = QDir::cleanPath(base.absoluteFilePath());
    for (const QString &level : FolderLayout::levels(m_job.url, m_job.mode, m_job.day)) {
        if (m_stop.load()) {
            r.stopped = true;
            return;
        }
        const QString next = folder + u'/' + level;
        if (!QFileInfo(next).isDir())
            QDir().mkdir(next);
        // mkdir's result is not trusted; the level counts only if it is a directory afterwards,
        // which also accepts one created in the meantime.
        if (!QFileInfo(next).isDir()) {
            r.error = 3;
            return;
        }
        folder = next;
    }
    r.folder = folder;
    r.fileName = m_job.fileName;
    // An empty name, or a target that SafeName::isInside does not place inside the cleaned base,
    // is refused as error 4.
    if (r.fileName.isEmpty() || !SafeName::isInside(QDir::cleanPath(base.absoluteFilePath()), folder + u'/' + r.fileName)) {
        r.error = 4;
        return;
    }
    r.target = folder + u'/' + r.fileName;
    const QFileInfo target(r.target);
    r.exists = target.exists();
    r.size = r.exists ? target.size() : 0;
    // exists and size keep describing the original target, while the numbered candidates 1 to 9999
    // come from DownloadNames::numbered.
    if (r.exists && m_job.sameFileName == 3) {
        for (int i = 1; i <= 9999; ++i) {
            if (m_stop.load()) {
                r.stopped = true;
                return;
            }
            const QString candidate = DownloadNames::numbered(m_job.fileName, i);
            if (!QFileInfo::exists(folder + u'/' + candidate)) {
                r.fileName = candidate;
                r.target = folder + u'/' + candidate;
                return;
            }
        }
        r.error = 6; // every numbered name is taken: nothing is overwritten
    }
    if (m_stop.load())
        r.stopped = true;
}
