#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The folder-list filter and the upkeep of its snapshot (rows of four cells:
// title, author, code, folder path). No widgets.
namespace FolderFilter {

enum class Field { Title, Author, Code, None };

// Whether a row passes: the empty word passes every row; otherwise the chosen
// cell contains the word as shown, letter case ignored (None: no row passes).
bool passes(const QStringList &row, const QString &word, Field field);

// The rows that pass, in their order.
QList<QStringList> apply(const QList<QStringList> &rows, const QString &word, Field field);

// Takes the rows removed from the list out of the snapshot as well: for each
// removed row, the first snapshot row equal to it in all four cells. Rows the
// filter hides stay.
void removeFrom(QList<QStringList> &snapshot, const QList<QStringList> &removed);

} // namespace FolderFilter
