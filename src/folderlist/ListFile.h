#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

// The folder-list file: UTF-8 without a byte-order mark, one line per row
// made of code TAB title TAB author and a line feed. Rows here are list rows
// (title, author, code, folder path); the folder path is not kept in the file.
namespace ListFile {

// The name proposed when a list is written out.
QString proposedName();

// The line written for one row, line feed included. A TAB, CR or LF inside a
// cell is written as a space, so every row reads back as one row.
QByteArray line(const QStringList &row);

// Writes the rows through a save file: the file at `path` is replaced only
// when everything was written. Returns "" on success, else the failure.
QString write(const QString &path, const QList<QStringList> &rows);

struct ReadResult
{
    enum class Error { None, CannotOpen, NotUtf8, ReadFailed };
    QList<QStringList> rows; // complete only when error is None
    Error error = Error::None;
    QString detail;          // the system's text for CannotOpen and ReadFailed
};

// Reads a list file. Lines may end with LF, CR or CR LF, the last line may
// lack its end, and a leading byte-order mark is dropped. Field 1 (up to the
// first TAB) is the code, field 2 the title, field 3 the author; missing
// fields are empty and further ones are ignored; the folder path is empty.
// An empty file gives no row. A file that is not UTF-8 gives no rows at all.
ReadResult read(const QString &path);
ReadResult read(QIODevice &device);

} // namespace ListFile
