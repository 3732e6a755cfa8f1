#include "folderlist/FolderWalk.h"

#include "folderlist/NovelCode.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace FolderWalk {

namespace {

enum class Kind { Folders, Files };

#ifdef Q_OS_UNIX

// The names of one kind of visible entry (no links, no hidden items), in
// name order. Read straight from the directory: QDirIterator builds a file
// information record per entry, which would double the cost of a walk that
// only needs names and kinds.
QStringList entries(const QString &folder, Kind kind)
{
    QStringList names;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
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
            names.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    names.sort(Qt::CaseSensitive);
    return names;
}

#else

QStringList entries(const QString &folder, Kind kind)
{
    QStringList names;
    QDirIterator it(folder, (kind == Kind::Folders ? QDir::Dirs : QDir::Files) | QDir::NoDotAndDotDot
                                | QDir::NoSymLinks);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
    names.sort(Qt::CaseSensitive);
    return names;
}

#endif

class Walker
{
public:
    Walker(const QStringList &listed, const std::atomic_bool *cancel) : m_cancel(cancel)
    {
        for (const QString &code : listed)
            m_seen.insert(code.toUpper());
    }

    void folder(const QString &path, int depth)
    {
        if (depth >= 2) {
            titleFolder(path);
            return;
        }
        for (const QString &name : entries(path, Kind::Folders)) {
            if (cancelled())
                return;
            folder(path + QLatin1Char('/') + name, depth + 1);
        }
    }

    QList<FolderRow> rows;

private:
    bool cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

    void titleFolder(const QString &path)
    {
        const QString code = codeOfTitleFolder(entries(path, Kind::Files));
        if (code.isEmpty() || m_seen.contains(code))
            return;
        m_seen.insert(code);
        rows.append(rowOf(path, code));
    }

    const std::atomic_bool *m_cancel;
    QSet<QString> m_seen;
};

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

FolderRow rowOf(const QString &titleFolder, const QString &code)
{
    const QFileInfo title(titleFolder);
    return {title.fileName(), title.absoluteDir().dirName(), code,
            QDir::toNativeSeparators(title.absoluteFilePath())};
}

QList<FolderRow> walk(const QString &folder, int depth, const QStringList &listed, const std::atomic_bool *cancel)
{
    Walker walker(listed, cancel);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        walker.folder(QDir::cleanPath(QDir(folder).absolutePath()), depth);
    return walker.rows;
}

} // namespace FolderWalk
