/*
 * A QTreeWidget used as a flat multi-column list addressed by row and column numbers. Its delegate
 * asks Event_CellBackgroundPaint for each cell's stripe and, when the owner sets cellTextPaint,
 * lets that hook draw the text. The width text is resolved against the viewport width whenever the
 * column count, the text or the size changes. Per-column text lookups go through ColumnIndex
 * objects made on first use, and mouse presses reach the owner's hooks before the default
 * handling.
 */
#include "mainwindow/ColorListBox.h"

#include "mainwindow/ColumnIndex.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace {

// Paints each cell's stripe, then lets the list draw selection and text;
// the owner's text-paint hook may draw the text itself.
class StripeDelegate : public QStyledItemDelegate
{
public:
    explicit StripeDelegate(ColorListBox *list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        const int column = index.column();
        painter->save();
        // The background hook works in cell-local coordinates: its rect starts at 0,0, and
        // save/restore undo the shift before the normal paint.
        painter->translate(option.rect.topLeft());
        m_list->Event_CellBackgroundPaint(painter, row, column, QRect(QPoint(0, 0), option.rect.size()));
        painter->restore();

        if (!m_list->cellTextPaint) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QRect textRect = m_list->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, m_list);
        // The item is drawn without text so selection and focus still show, leaving the text to
        // the hook.
        opt.text.clear();
        m_list->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, m_list);
        painter->save();
        // Centres the text vertically: with a text rect at top 0, height 20, ascent 12 and descent
        // 3, the baseline is (20+12-3)/2 = 14.
        const int baseline = textRect.top() + (textRect.height() + opt.fontMetrics.ascent() - opt.fontMetrics.descent()) / 2;
        const bool drawn = m_list->cellTextPaint(painter, row, column, textRect.left(), baseline);
        painter->restore();
        // When the hook declines, the default paint draws the text, with the focus state taken off
        // so the focus frame is not drawn a second time.
        if (!drawn) {
            QStyleOptionViewItem textOnly = option;
            initStyleOption(&textOnly, index);
            textOnly.state &= ~QStyle::State_HasFocus;
            QStyledItemDelegate::paint(painter, textOnly, index);
        }
    }

private:
    ColorListBox *m_list;
};

} // namespace

ColorListBox::ColorListBox(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setItemDelegate(new StripeDelegate(this));
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSortIndicatorShown(false);
    setSortingEnabled(false);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &ColorListBox::Change);
}

void ColorListBox::addRow(const QStringList &cells)
{
    // Made whole before it joins the list: a row changed after its insertion
    // would tell the list's watchers of a second change.
    auto *item = new QTreeWidgetItem(cells);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    addTopLevelItem(item);
}

void ColorListBox::removeRow(int row)
{
    delete takeTopLevelItem(row);
}

void ColorListBox::removeRows(QList<int> rows)
{
    // Sorting and deduplicating let one forward pointer match rows: {3,1,3} becomes {1,3}, so of
    // rows 0..4 rows 0, 2 and 4 are kept in order. Numbers outside the row range never match and
    // are ignored.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        return;
    const QList<QTreeWidgetItem *> items = invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem *> kept;
    kept.reserve(items.size());
    auto next = rows.cbegin();
    for (qsizetype row = 0; row < items.size(); ++row) {
        while (next != rows.cend() && *next < row)
            ++next;
        if (next != rows.cend() && *next == row)
            delete items[row];
        else
            kept.append(items[row]);
    }
    addTopLevelItems(kept);
}

void ColorListBox::deleteAllRows()
{
    clear();
}

QString ColorListBox::cell(int row, int column) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

void ColorListBox::setCell(int row, int column, const QString &text)
{
    if (QTreeWidgetItem *item = topLevelItem(row))
        item->setText(column, text);
}

QStringList ColorListBox::rowCells(int row) const
{
    QStringList cells;
    const QTreeWidgetItem *item = topLevelItem(row);
    for (int c = 0; item && c < columnCount(); ++c)
        cells << item->text(c);
    return cells;
}

int ColorListBox::listIndex() const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (topLevelItem(row)->isSelected())
            return row;
    }
    return -1;
}

void ColorListBox::setListIndex(int row)
{
    // topLevelItem gives null for -1 or any row out of range, so those only clear the selection.
    clearSelection();
    if (QTreeWidgetItem *item = topLevelItem(row)) {
        item->setSelected(true);
        setCurrentItem(item);
    }
}

bool ColorListBox::isSelected(int row) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item && item->isSelected();
}

void ColorListBox::setSelected(int row, bool selected)
{
    if (QTreeWidgetItem *item = topLevelItem(row))
        item->setSelected(selected);
}

QList<int> ColorListBox::selectedRows() const
{
    QList<int> rows;
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        // Ranges under a nested item are skipped; only top-level rows count.
        if (range.parent().isValid())
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    // A row can appear in more than one range, hence the sort and deduplication.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool ColorListBox::columnContains(int column, const QString &text) const
{
    // One ColumnIndex per column, created on the first lookup and parented to the list so it lives
    // as long as the list; the reference stores the new index straight into the hash.
    ColumnIndex *&index = m_columnIndexes[column];
    if (!index)
        index = new ColumnIndex(model(), column, const_cast<ColorListBox *>(this));
    return index->contains(text);
}

int ColorListBox::selectedCount() const
{
    return int(selectedItems().size());
}

int ColorListBox::rowFromPoint(const QPoint &viewportPoint) const
{
    const QTreeWidgetItem *item = itemAt(viewportPoint);
    return item ? indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) : -1;
}

void ColorListBox::setColumnCount(int count)
{
    QTreeWidget::setColumnCount(count);
    applyColumnWidths();
}

void ColorListBox::setColumnWidths(const QString &widths)
{
    m_widths = widths;
    applyColumnWidths();
}

void ColorListBox::setHeadings(const QStringList &headings)
{
    QStringList labels = headings;
    // Pads the headings with empty labels up to the column count so that every column gets a
    // label.
    while (labels.size() < columnCount())
        labels << QString();
    setHeaderLabels(labels);
}

QList<int> ColorListBox::resolveWidths(const QString &widths, int columns, int total)
{
    QList<int> result(columns, 0);
    QList<double> stars(columns, 0.0);
    const QStringList tokens = widths.split(QLatin1Char(','));
    double starWeight = 0;
    int fixed = 0;
    for (int c = 0; c < columns; ++c) {
        // Columns the text does not name share what is left, like "*".
        const QString token = c < tokens.size() ? tokens[c].trimmed() : QStringLiteral("*");
        if (token.endsWith(QLatin1Char('*'))) {
            bool ok = true;
            const QString weight = token.chopped(1);
            // A bare "*" weighs 1 and "2*" weighs 2; a weight that does not parse or is not
            // positive gives 0, which leaves the column at width 0 and so hidden.
            const double w = weight.isEmpty() ? 1.0 : weight.toDouble(&ok);
            stars[c] = ok && w > 0 ? w : 0.0;
            starWeight += stars[c];
        } else if (token.endsWith(QLatin1Char('%'))) {
            const double share = token.chopped(1).toDouble();
            result[c] = std::max(0, int(std::lround(total * share / 100.0)));
            fixed += result[c];
        } else {
            // Plain numbers are pixels; text that does not parse reads as 0 and hides the column,
            // and negative values clamp to 0.
            result[c] = std::max(0, int(std::lround(token.toDouble())));
            fixed += result[c];
        }
    }
    // Example "30,50%,*,2*" over 300: fixed 30+150 = 180, and the 120 left is split by total
    // weight 3 into 40 and 80. When fixed widths exceed the total, left is 0 and star columns are
    // hidden.
    const int left = std::max(0, total - fixed);
    if (starWeight > 0) {
        int given = 0;
        int lastStar = -1;
        for (int c = 0; c < columns; ++c) {
            if (stars[c] > 0) {
                // Truncation can leave pixels over: "*,*,*" over 100 gives 33 each, and the last
                // star column takes the missing 1 for 34.
                result[c] = int(left * stars[c] / starWeight);
                given += result[c];
                lastStar = c;
            }
        }
        result[lastStar] += left - given; // rounding remainder to the last star column
    }
    return result;
}

void ColorListBox::applyColumnWidths()
{
    const int columns = columnCount();
    if (columns <= 0)
        return;
    // Resolved against the viewport width, so share and star columns follow the visible area.
    const QList<int> widths = resolveWidths(m_widths, columns, viewport()->width());
    for (int c = 0; c < columns; ++c) {
        const bool hidden = widths[c] == 0;
        setColumnHidden(c, hidden);
        if (!hidden)
            setColumnWidth(c, widths[c]);
    }
}

bool ColorListBox::isDarkAppearance(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor ColorListBox::rowColor(int row, bool dark)
{
    // The remainder keeps the sign of the row, so negative rows are "even".
    const bool odd = row % 2 == 1;
    if (dark)
        return odd ? QColor(23, 23, 23) : QColor(31, 31, 31);
    return odd ? QColor(241, 243, 243) : QColor(255, 255, 255);
}

bool ColorListBox::Event_CellBackgroundPaint(QPainter *g, int row, int, const QRect &cell)
{
    g->fillRect(cell, rowColor(row, isDarkAppearance(palette())));
    return false;
}

void ColorListBox::resizeEvent(QResizeEvent *event)
{
    QTreeWidget::resizeEvent(event);
    // Percentage and star widths depend on the list's width, so they are resolved again after
    // every resize.
    applyColumnWidths();
}

void ColorListBox::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // The mouseDown hook sees the press first, in viewport coordinates; cellClick gets coordinates
    // relative to the clicked cell's top-left. Only when neither consumes the press does the list
    // handle it as usual.
    if (mouseDown && mouseDown(p.x(), p.y())) {
        event->accept();
        return;
    }
    if (cellClick) {
        const QModelIndex index = indexAt(p);
        if (index.isValid()) {
            const QRect r = visualRect(index);
            if (cellClick(index.row(), index.column(), p.x() - r.left(), p.y() - r.top())) {
                event->accept();
                return;
            }
        }
    }
    QTreeWidget::mousePressEvent(event);
}

void ColorListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    emit DoubleClick();
}
