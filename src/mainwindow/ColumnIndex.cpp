#include "mainwindow/ColumnIndex.h"

#include <QAbstractItemModel>

ColumnIndex::ColumnIndex(QAbstractItemModel *model, int column, QObject *parent)
    : QObject(parent), m_model(model), m_column(column)
{
    using Model = QAbstractItemModel;
    connect(model, &Model::rowsInserted, this, &ColumnIndex::drop);
    connect(model, &Model::rowsRemoved, this, &ColumnIndex::drop);
    connect(model, &Model::rowsMoved, this, &ColumnIndex::drop);
    connect(model, &Model::columnsInserted, this, &ColumnIndex::drop);
    connect(model, &Model::columnsRemoved, this, &ColumnIndex::drop);
    connect(model, &Model::dataChanged, this, &ColumnIndex::drop);
    connect(model, &Model::layoutChanged, this, &ColumnIndex::drop);
    connect(model, &Model::modelReset, this, &ColumnIndex::drop);
}

bool ColumnIndex::contains(const QString &text) const
{
    if (m_stale) {
        m_texts.clear();
        const int rows = m_model->rowCount();
        m_texts.reserve(rows);
        if (m_column < m_model->columnCount()) {
            for (int row = 0; row < rows; ++row)
                m_texts.insert(m_model->index(row, m_column).data().toString().toCaseFolded());
        }
        m_stale = false;
    }
    return m_texts.contains(text.toCaseFolded());
}
