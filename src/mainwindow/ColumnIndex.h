#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QAbstractItemModel;
class QModelIndex;

// The texts of one column of a model, for lookups that would otherwise walk
// every row: letter case ignored. It follows the model's own signals, so it
// stays in step whoever changes the model: rows added or removed update it
// as they come (a walk adding thousands of rows costs nothing at the next
// lookup); a change it cannot follow row by row (a cell edited in place, a
// reset of a model that is not empty afterwards) drops it, and the next
// lookup builds it again. Top-level rows only.
class ColumnIndex : public QObject
{
public:
    ColumnIndex(QAbstractItemModel *model, int column, QObject *parent = nullptr);

    bool contains(const QString &text) const;

private:
    QString key(int row) const;
    void add(const QModelIndex &parent, int first, int last);
    void remove(const QModelIndex &parent, int first, int last);
    void reset();

    const QAbstractItemModel *m_model;
    const int m_column;
    mutable QHash<QString, int> m_counts; // text (case-folded) to the rows holding it
    mutable bool m_stale = true;
};
