#include "folderlist/FolderWalk.h"

#include "folderlist/NovelCode.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace FolderWalk {

namespace {

enum class Kind { Folders, Files };

const QByteArray kAddressScheme = QByteArrayLiteral("file://");

// Paths and names are kept as the file system's bytes: a name that is not
// text in the local encoding would not open again from its QString.
#ifdef Q_OS_UNIX

// The names of one kind of visible entry (no links, no hidden items), in
// name order. Read straight from the directory: QDirIterator builds a file
// information record per entry, which would double the cost of a walk that
// only needs names and kinds.
QByteArrayList entries(const QByteArray &folder, Kind kind)
{
    QByteArrayList names;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    const unsigned char wanted = kind == Kind::Folders ? DT_DIR : DT_REG;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue; // hidden, "." and ".."
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) { // file systems that do not say
            struct stat status;
            if (::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == wanted)
            names.append(QByteArray(entry->d_name));
    }
    ::closedir(dir);
    return names;
}

#else

QByteArrayList entries(const QByteArray &folder, Kind kind)
{
    QByteArrayList names;
    QDirIterator it(QFile::decodeName(folder), (kind == Kind::Folders ? QDir::Dirs : QDir::Files)
                                                   | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    while (it.hasNext()) {
        it.next();
        names.append(QFile::encodeName(it.fileName()));
    }
    return names;
}

#endif

// Name order: that of the names as shown, then of the bytes, so that names
// that show alike still come in a fixed order.
struct Entry
{
    QString name;
    QByteArray bytes;
};

QList<Entry> sortedEntries(const QByteArray &folder, Kind kind)
{
    QList<Entry> sorted;
    for (const QByteArray &bytes : entries(folder, kind))
        sorted.append({QFile::decodeName(bytes), bytes});
    std::sort(sorted.begin(), sorted.end(), [](const Entry &a, const Entry &b) {
        const int order = a.name.compare(b.name, Qt::CaseSensitive);
        return order != 0 ? order < 0 : a.bytes < b.bytes;
    });
    return sorted;
}

class Walker
{
public:
    Walker(const QStringList &listed, const std::atomic_bool *cancel) : m_cancel(cancel)
    {
        for (const QString &code : listed)
            m_seen.insert(code.toUpper());
    }

    void folder(const QByteArray &path, int depth)
    {
        if (depth >= 2) {
            titleFolder(path);
            return;
        }
        for (const Entry &entry : sortedEntries(path, Kind::Folders)) {
            if (cancelled())
                return;
            folder(path + '/' + entry.bytes, depth + 1);
        }
    }

    QList<FolderRow> rows;

private:
    bool cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

    void titleFolder(const QByteArray &path)
    {
        QStringList names;
        for (const Entry &entry : sortedEntries(path, Kind::Files))
            names.append(entry.name);
        const QString code = codeOfTitleFolder(names);
        if (code.isEmpty() || m_seen.contains(code))
            return;
        m_seen.insert(code);
        rows.append(rowOf(path, code));
    }

    const std::atomic_bool *m_cancel;
    QSet<QString> m_seen;
};

QByteArray pathBytes(const QString &cell)
{
    if (isAddressCell(cell))
        return QByteArray::fromPercentEncoding(cell.mid(kAddressScheme.size()).toLatin1());
    return QFile::encodeName(QDir::fromNativeSeparators(cell));
}

} // namespace

QString codeOfTitleFolder(const QStringList &fileNames)
{
    for (const QString &name : fileNames) {
        const QString code = NovelCode::guess(name);
        if (!code.isEmpty())
            return code;
    }
    return {};
}

FolderRow rowOf(const QByteArray &titleFolder, const QString &code)
{
    const qsizetype cut = titleFolder.lastIndexOf('/');
    const QByteArray parent = cut > 0 ? titleFolder.left(cut) : QByteArray();
    const QByteArray title = titleFolder.mid(cut + 1);
    const QByteArray author = parent.mid(parent.lastIndexOf('/') + 1);
    return {QFile::decodeName(title), QFile::decodeName(author), code, pathCell(titleFolder)};
}

QString pathCell(const QByteArray &path)
{
    const QString text = QFile::decodeName(path);
    if (QFile::encodeName(text) == path)
        return QDir::toNativeSeparators(text);
    return QString::fromLatin1(kAddressScheme + path.toPercentEncoding("/"));
}

bool isAddressCell(const QString &cell)
{
    return cell.startsWith(QLatin1String(kAddressScheme));
}

bool cellIsFolder(const QString &cell)
{
    if (cell.isEmpty())
        return false;
#ifdef Q_OS_UNIX
    struct stat status;
    return ::stat(pathBytes(cell).constData(), &status) == 0 && S_ISDIR(status.st_mode);
#else
    return QFileInfo(QFile::decodeName(pathBytes(cell))).isDir();
#endif
}

QList<FolderRow> walk(const QString &folder, int depth, const QStringList &listed, const std::atomic_bool *cancel)
{
    Walker walker(listed, cancel);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        walker.folder(QFile::encodeName(QDir::cleanPath(QDir(folder).absolutePath())), depth);
    return walker.rows;
}

} // namespace FolderWalk
