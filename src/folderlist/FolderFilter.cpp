/*
 * Filters folder-list rows by one cell and keeps the snapshot in step with deletions: apply runs
 * passes on each row in turn, and removeFrom matches deleted rows by their whole contents.
 */
#include "folderlist/FolderFilter.h"

#include <QHash>

namespace FolderFilter {

bool passes(const QStringList &row, const QString &word, Field field)
{
    if (word.isEmpty())
        return true;
    int column = -1;
    switch (field) {
    case Field::Title: column = 0; break;
    case Field::Author: column = 1; break;
    case Field::Code: column = 2; break;
    case Field::None: return false;
    }
    // row.value gives an empty string for a row too short to have the chosen cell, so such a row
    // fails every non-empty word.
    return row.value(column).contains(word, Qt::CaseInsensitive);
}

QList<QStringList> apply(const QList<QStringList> &rows, const QString &word, Field field)
{
    QList<QStringList> shown;
    for (const QStringList &row : rows) {
        if (passes(row, word, field))
            shown.append(row);
    }
    return shown;
}

void removeFrom(QList<QStringList> &snapshot, const QList<QStringList> &removed)
{
    // Counts per distinct row, so removing two equal rows takes out two snapshot rows, not every
    // copy.
    QHash<QStringList, int> toRemove;
    for (const QStringList &row : removed)
        ++toRemove[row];
    snapshot.removeIf([&toRemove](const QStringList &row) {
        const auto it = toRemove.find(row);
        if (it == toRemove.end() || it.value() == 0)
            return false;
        --it.value();
        return true;
    });
}

} // namespace FolderFilter
