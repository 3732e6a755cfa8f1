#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class QAbstractItemModel;

// The texts of one column of a model, for lookups that would otherwise walk
// every row: letter case ignored. Any change to the model's rows or cells
// drops the set and the next lookup builds it again, so it never goes stale
// whoever changes the model, and a run of changes (a walk adding thousands
// of rows) costs one rebuild. Top-level rows only.
class ColumnIndex : public QObject
{
public:
    ColumnIndex(QAbstractItemModel *model, int column, QObject *parent = nullptr);

    bool contains(const QString &text) const;

private:
    void drop() { m_stale = true; }

    const QAbstractItemModel *m_model;
    const int m_column;
    mutable QSet<QString> m_texts;
    mutable bool m_stale = true;
};
