#pragma once

#include <QHash>
#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

// Places widgets by their designed rectangles in the content area of a
// window designed at one size, keeping a fixed distance to the edges named by
// their anchors as the window grows or shrinks: anchored on two opposite
// edges a widget stretches, on one edge it moves with it. Rectangles are in
// content coordinates even for widgets nested in other widgets.
class AnchorLayout
{
public:
    enum Anchor { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    AnchorLayout(QWidget *content, QSize designSize);

    // anchors: any of "L", "T", "R", "B", e.g. "LTR".
    void add(QWidget *widget, const QRect &design, const char *anchors);
    // Moves a widget's designed place (its anchors stay).
    void setDesignTop(QWidget *widget, int top);
    QRect designRect(QWidget *widget) const;

    // The rectangle for a content area of the given size.
    QRect place(QWidget *widget, QSize contentSize) const;
    static QRect place(const QRect &design, int anchors, QSize designSize, QSize contentSize);
    static int parseAnchors(const char *anchors);

    // Sets every widget's geometry for the content area's current size.
    void apply();

private:
    QPoint origin(QWidget *widget, const QHash<QWidget *, QRect> &placed) const;

    struct Entry
    {
        QWidget *widget;
        QRect design;
        int anchors;
    };
    QWidget *m_content;
    QSize m_designSize;
    QList<Entry> m_entries;
};
