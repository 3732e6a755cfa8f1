#include "folderlist/FolderWalk.h"

#include "folderlist/NovelCode.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace FolderWalk {

namespace {

// Visible, real entries only (QDir leaves hidden ones out unless asked).
constexpr QDir::Filters kVisible = QDir::NoDotAndDotDot | QDir::NoSymLinks;

// The names of one kind of entry, in name order. Sorting the names here is
// cheaper than asking QDir for a sorted list, which builds a file
// information record per entry first.
QStringList entries(const QString &folder, QDir::Filters kind)
{
    QStringList names;
    QDirIterator it(folder, kind | kVisible);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
    names.sort(Qt::CaseSensitive);
    return names;
}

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
        for (const QString &name : entries(path, QDir::Dirs)) {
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
        const QString code = codeOfTitleFolder(entries(path, QDir::Files));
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
