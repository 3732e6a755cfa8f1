#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

// Where a download lands below its base folder, by layout mode:
//   0 the base folder            5 base/day
//   1 base/every directory       6 base/day/every directory
//   2 base/last directory        7 base/day/last directory
//   3 base/host                  8 base/day/host
//   4 base/host/last directory   9 base/day/host/last directory
// (any other mode: the base folder). The host keeps its port with ":" made
// "_"; credentials written before the host, the query and the fragment are
// never part of a folder name, and a field that reduces to nothing ("." or
// "..", say) makes no folder.
namespace FolderLayout {

// The decimal text of n, with a "0" before it when it is one digit long.
QString MP_zeroset(qint64 n);
// The day folder's name: year, month and day, YYYYMMDD.
QString dayFolder(const QDate &day);
// The folder names below the base, outermost first.
QStringList levels(const QString &url, qint64 mode, const QDate &day);

} // namespace FolderLayout

// What the folder-layout worker is asked to do.
struct LayoutJob
{
    QString base;            // the base folder
    QString url;             // the download's address
    qint64 mode = 0;         // layout mode
    QDate day;               // the day folder's date
    QString fileName;        // the target's name
    qint64 sameFileName = 0; // same-name policy (3: look for a free numbered name)
};

// What it found.
struct LayoutResult
{
    int error = 0;           // 0, or the client's error code (3 no folder, 4 no file, 6 no free name)
    bool stopped = false;    // asked to stop before it was done
    QString folder;          // the folder that receives the file
    QString target;          // the target file's path
    QString fileName;        // its name (a new one under policy 3)
    bool exists = false;     // the target exists (before any new name)
    qint64 size = 0;         // its length
};

// The folder-layout worker: makes the folders of the layout, names the target
// and looks at what stands there. It works on the file system only (never a
// widget, never the client's fields) and reports once, through finished(),
// which the client receives queued on its own thread; result() is read then.
class DirectoryCreateThread : public QThread
{
    Q_OBJECT

public:
    explicit DirectoryCreateThread(const LayoutJob &job, QObject *parent = nullptr)
        : QThread(parent), m_job(job) {}

    // Asks the run to end at its next step; the result is then marked stopped.
    void stop() { m_stop.store(true); }
    // Valid once the thread has finished.
    const LayoutResult &result() const { return m_result; }

protected:
    void run() override;

private:
    LayoutJob m_job;
    LayoutResult m_result;
    std::atomic<bool> m_stop{false};
};
