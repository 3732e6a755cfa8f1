/*
 * Keeps, for one column of a model's top-level rows, a count of rows per case-folded text, so
 * contains answers without walking the rows. Insertions and pending removals adjust the counts
 * through add and remove. Resets, column changes and edits touching the column only mark the
 * counts stale, and contains rebuilds them with a full walk before its next answer.
 */
#include "mainwindow/ColumnIndex.h"

#include <QAbstractItemModel>

ColumnIndex::ColumnIndex(QAbstractItemModel *model, int column, QObject *parent)
    : QObject(parent), m_model(model), m_column(column)
{
    using Model = QAbstractItemModel;
    const auto drop = [this] { m_stale = true; };
    connect(model, &Model::rowsInserted, this, &ColumnIndex::add);
    connect(model, &Model::rowsAboutToBeRemoved, this, &ColumnIndex::remove);
    connect(model, &Model::modelReset, this, &ColumnIndex::reset);
    // Inserted or removed columns can shift which data m_column names, so the counts are dropped.
    connect(model, &Model::columnsInserted, this, drop);
    connect(model, &Model::columnsRemoved, this, drop);
    connect(model, &Model::dataChanged, this, [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
        if (!topLeft.parent().isValid() && topLeft.column() <= m_column && m_column <= bottomRight.column())
            m_stale = true;
    });
    // Moves and re-orderings keep the texts: nothing to do.
}

QString ColumnIndex::key(int row) const
{
    return m_model->index(row, m_column).data().toString().toCaseFolded();
}

void ColumnIndex::add(const QModelIndex &parent, int first, int last)
{
    if (m_stale || parent.isValid() || m_column >= m_model->columnCount())
        return;
    for (int row = first; row <= last; ++row)
        ++m_counts[key(row)];
}

void ColumnIndex::remove(const QModelIndex &parent, int first, int last)
{
    // Runs before the rows go, so their texts can still be read; while stale nothing is tracked,
    // since the rebuild will count those rows anyway.
    if (m_stale || parent.isValid() || m_column >= m_model->columnCount())
        return;
    for (int row = first; row <= last; ++row) {
        const auto it = m_counts.find(key(row));
        if (it == m_counts.end()) {
            m_stale = true; // out of step after all: start again
            return;
        }
        if (--it.value() == 0)
            m_counts.erase(it);
    }
}

void ColumnIndex::reset()
{
    m_counts.clear();
    // An empty model needs no rebuild, because the cleared counts already match it.
    m_stale = m_model->rowCount() > 0;
}

bool ColumnIndex::contains(const QString &text) const
{
    if (m_stale) {
        m_counts.clear();
        const int rows = m_model->rowCount();
        if (m_column < m_model->columnCount()) {
            for (int row = 0; row < rows; ++row)
                ++m_counts[key(row)];
        }
        m_stale = false;
    }
    return m_counts.contains(text.toCaseFolded());
}
