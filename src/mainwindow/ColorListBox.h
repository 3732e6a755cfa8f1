#pragma once

#include <QHash>
#include <QStringList>
#include <QTreeWidget>
#include <functional>

class ColumnIndex;

// The multi-column list of every list in the main window. Rows alternate
// between two background colours (another pair in a dark appearance). Column
// widths are given as text: "30,50,*,0" — a number is pixels, "N%" a share of
// the list's width, "*" what is left, and 0 hides the column (its cells keep
// their data).
class ColorListBox : public QTreeWidget
{
    Q_OBJECT

public:
    explicit ColorListBox(QWidget *parent = nullptr);

    // Rows
    int rowCount() const { return topLevelItemCount(); }
    void addRow(const QStringList &cells = {});
    void removeRow(int row);
    // Removes the given rows (any order) in one pass instead of one at a
    // time; the rows that stay keep their order and lose their selection.
    void removeRows(QList<int> rows);
    void deleteAllRows();
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    QStringList rowCells(int row) const;
    // Selection
    int listIndex() const;            // first selected row, -1 for none
    void setListIndex(int row);       // -1 clears the selection
    bool isSelected(int row) const;
    void setSelected(int row, bool selected);
    int selectedCount() const;
    // The selected rows in ascending order, read from the selection's ranges
    // rather than by asking every row.
    QList<int> selectedRows() const;
    // The row at a point of the list's viewport, -1 for none.
    int rowFromPoint(const QPoint &viewportPoint) const;
    // Whether a cell of the column holds the text, letter case ignored,
    // without walking the rows.
    bool columnContains(int column, const QString &text) const;

    // Columns
    void setColumnCount(int count);
    void setColumnWidths(const QString &widths);
    QString columnWidths() const { return m_widths; }
    void setHeadings(const QStringList &headings);

    // The per-cell background paint: true when the appearance is dark.
    static bool isDarkAppearance(const QPalette &palette);
    static QColor rowColor(int row, bool dark);
    bool Event_CellBackgroundPaint(QPainter *g, int row, int column, const QRect &cell);

    // Optional hooks of the owner. A hook that returns true consumes the event.
    std::function<bool(int x, int y)> mouseDown;
    std::function<bool(int row, int column, int x, int y)> cellClick;
    std::function<bool(QPainter *g, int row, int column, int x, int y)> cellTextPaint;

    // Resolves a width text for a total width; hidden columns get 0.
    static QList<int> resolveWidths(const QString &widths, int columns, int total);

signals:
    void Change();
    void DoubleClick();
    void CellAction(int row, int column);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void applyColumnWidths();

    QString m_widths;
    mutable QHash<int, ColumnIndex *> m_columnIndexes;
};
