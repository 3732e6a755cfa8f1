#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

// One row of the download-folder list: the cells of Listbox4 in column order.
struct FolderRow
{
    QString title;  // the title folder's name
    QString author; // the writer folder's name
    QString code;   // N-code in capitals, or a second-site work number
    QString path;   // the title folder's path cell (pathCell); "" for imported rows

    QStringList cells() const { return {title, author, code, path}; }
    bool operator==(const FolderRow &) const = default;
};

// The walk of the download folder for the novels saved in it. The downloads
// write download folder / writer folder / title folder / files, so only
// title folders are looked into; files lying anywhere else, folders inside a
// title folder, hidden items and links are passed over without ending the
// walk of their folder. Every folder is read in name order, which decides
// which of two title folders holding the same code is listed. Touches no
// widget: it may run on a worker thread.
namespace FolderWalk {

// The code of a title folder: that of the first file, in name order, whose
// name carries one; "" when none does. fileNames are in name order.
QString codeOfTitleFolder(const QStringList &fileNames);

// The row of a title folder whose files carry `code`; the path is in the
// file system's own bytes.
FolderRow rowOf(const QByteArray &titleFolder, const QString &code);

// The folder-path cell of a title folder: its native path; or, when the
// path's bytes are not text in the local encoding (a folder copied from
// another system), its "file://" address, percent-encoded, which keeps every
// byte, so that the folder can still be opened. Its name is shown as far as
// it can be read.
QString pathCell(const QByteArray &path);

// Whether a folder-path cell names an existing folder; isAddressCell: whether
// the cell is the address form.
bool cellIsFolder(const QString &cell);
bool isAddressCell(const QString &cell);

// The rows of every title folder below the download folder, at most one per
// code (letter case ignored; the folder met first wins), in walk order.
// `depth` is that of `folder`: 0 for the download folder, 1 for a writer
// folder, 2 for a title folder. Codes in `listed` count as met already. A set
// cancel flag ends the walk early with the rows found so far.
QList<FolderRow> walk(const QString &folder, int depth = 0, const QStringList &listed = {},
                      const std::atomic_bool *cancel = nullptr);

} // namespace FolderWalk
