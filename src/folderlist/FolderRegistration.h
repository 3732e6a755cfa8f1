#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Registration of folder-list rows into the download queue. No widgets: the
// caller hands in the queue-limit test and the way to append a queue row.
namespace FolderRegistration {

// The download-queue row (eight cells) for a folder-list row: title, author
// and code, then empty counts and information, then what the lookup is given
// (the N-code, or the work address of a work number), then an empty cell.
QStringList queueRow(const QStringList &folderRow);

enum class Outcome {
    Nothing,     // the folder list is empty
    QueueFull,   // the limit test refused (it has shown its message)
    NotSelected, // normal mode and no row selected
    Done,        // every row to register was gone through
};

struct Result
{
    Outcome outcome = Outcome::Nothing;
    int added = 0;
    int skipped = 0;     // rows whose code is neither an N-code nor a work number
    int workNumbers = 0; // work numbers, which the lookup takes in the hidden mode only
};

// Registers rows[i] where selected[i]; with no row selected, every row in
// the hidden mode and none otherwise. Outside the hidden mode the limit test
// runs before each row added, so the queue fills up to its maximum exactly.
// A row whose code the lookup cannot use in the mode is skipped and counted
// by why: one that is neither an N-code nor a work number, and a work number
// outside the hidden mode.
Result run(const QList<QStringList> &rows, const QList<bool> &selected, bool hiddenMode,
           const std::function<bool()> &queueFull, const std::function<void(const QStringList &)> &append);

// The closing message of a Done registration.
QString doneMessage(const Result &result);

} // namespace FolderRegistration
