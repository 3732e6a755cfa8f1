/*
 * Lays out widgets from rectangles recorded in the content area's coordinates at its design size,
 * each with edge anchors. apply computes every rectangle for the current content size with the
 * static place. It then shifts each one into its parent's coordinates through origin, which reads
 * parents already placed earlier in the same pass or, for containers that were never added, climbs
 * their own positions.
 */
#include "mainwindow/AnchorLayout.h"

#include <QWidget>

AnchorLayout::AnchorLayout(QWidget *content, QSize designSize) : m_content(content), m_designSize(designSize) {}

int AnchorLayout::parseAnchors(const char *anchors)
{
    int result = 0;
    // Letters other than L, T, R and B are ignored, so "LTR" gives Left|Top|Right (7) and an empty
    // text gives 0.
    for (const char *c = anchors; *c; ++c) {
        switch (*c) {
        case 'L': result |= Left; break;
        case 'T': result |= Top; break;
        case 'R': result |= Right; break;
        case 'B': result |= Bottom; break;
        default: break;
        }
    }
    return result;
}

void AnchorLayout::add(QWidget *widget, const QRect &design, const char *anchors)
{
    m_entries.append({widget, design, parseAnchors(anchors)});
}

void AnchorLayout::setDesignTop(QWidget *widget, int top)
{
    for (Entry &entry : m_entries) {
        if (entry.widget == widget)
            entry.design.moveTop(top);
    }
}

QRect AnchorLayout::designRect(QWidget *widget) const
{
    for (const Entry &entry : m_entries) {
        if (entry.widget == widget)
            return entry.design;
    }
    return {};
}

QRect AnchorLayout::place(const QRect &design, int anchors, QSize designSize, QSize contentSize)
{
    // Worked: design 800x600 and content 1000x700 give dx 200 and dy 100; a rect at x 10, width
    // 100 anchored "LR" widens to 300, anchored "R" alone moves to x 210, and with neither it
    // stays put.
    const int dx = contentSize.width() - designSize.width();
    const int dy = contentSize.height() - designSize.height();
    QRect r = design;
    if ((anchors & Left) && (anchors & Right))
        r.setWidth(r.width() + dx);
    else if (anchors & Right)
        r.translate(dx, 0);
    if ((anchors & Top) && (anchors & Bottom))
        r.setHeight(r.height() + dy);
    else if (anchors & Bottom)
        r.translate(0, dy);
    return r;
}

QRect AnchorLayout::place(QWidget *widget, QSize contentSize) const
{
    for (const Entry &entry : m_entries) {
        if (entry.widget == widget)
            return place(entry.design, entry.anchors, m_designSize, contentSize);
    }
    return {};
}

QPoint AnchorLayout::origin(QWidget *widget, const QHash<QWidget *, QRect> &placed) const
{
    // The content widget is the origin of every design rectangle, so its direct children get no
    // offset.
    if (!widget || widget == m_content)
        return {};
    const auto it = placed.constFind(widget);
    if (it != placed.constEnd())
        return it->topLeft();
    // A container that is not laid out here (a tab page) sits at its own
    // place inside its parent.
    return origin(widget->parentWidget(), placed) + widget->pos();
}

void AnchorLayout::apply()
{
    const QSize size = m_content->size();
    QHash<QWidget *, QRect> placed;
    placed.reserve(m_entries.size());
    // Entries are added parents first, so each parent is placed before its children.
    for (const Entry &entry : std::as_const(m_entries)) {
        const QRect r = place(entry.design, entry.anchors, m_designSize, size);
        placed.insert(entry.widget, r);
        // setGeometry is relative to the parent, so the parent's content-coordinate top-left is
        // subtracted from the placed rectangle.
        entry.widget->setGeometry(r.translated(-origin(entry.widget->parentWidget(), placed)));
    }
}
