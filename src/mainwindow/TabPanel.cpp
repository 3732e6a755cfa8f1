/*
 * Builds a tab control by hand: a QTabBar pinned to the top, plus plain page widgets that each
 * fill the whole panel, so a control's coordinates on a page are panel coordinates. The bar's
 * currentChanged drives showPage and then the Change signal. The panel filters the events of the
 * bar and of every page. When mouseDown is set, it sees a press, a page-changing key or a wheel
 * turn in panel coordinates before the bar acts, and can veto it by returning true. resizeEvent
 * keeps the pages and the bar sized, and paintEvent draws the frame under the bar.
 */
#include "mainwindow/TabPanel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

TabPanel::TabPanel(QWidget *parent) : QWidget(parent), m_bar(new QTabBar(this))
{
    // With no base line and no stretching of tabs, the frame that paintEvent draws supplies the
    // line under the tabs.
    m_bar->setDrawBase(false);
    m_bar->setExpanding(false);
    // The bar's own events pass through eventFilter first, which lets mouseDown veto a tab change
    // before QTabBar handles it.
    m_bar->installEventFilter(this);
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        showPage(index);
        emit Change();
    });
}

QWidget *TabPanel::addPage(const QString &caption)
{
    auto *page = new QWidget(this);
    // Pages are named by their index at creation: TabPanelPage0, TabPanelPage1 and so on.
    page->setObjectName(QStringLiteral("TabPanelPage%1").arg(m_pages.size()));
    page->setGeometry(rect());
    page->installEventFilter(this);
    m_pages.append(page);
    // The first addTab moves the bar's current index from -1 to 0, which would emit currentChanged
    // and Change while a page is being added; the blocker keeps that silent and showPage below
    // does the work instead.
    const QSignalBlocker block(m_bar);
    m_bar->addTab(caption);
    // Each new page is created after the bar and spans the whole panel, so the bar is raised again
    // to stay on top of it.
    m_bar->raise();
    showPage(m_bar->currentIndex());
    return page;
}

QWidget *TabPanel::page(int index) const
{
    // QList::value gives nullptr for an index out of range.
    return m_pages.value(index);
}

int TabPanel::pageCount() const
{
    return m_pages.size();
}

QString TabPanel::caption(int index) const
{
    return m_bar->tabText(index);
}

int TabPanel::value() const
{
    return m_bar->currentIndex();
}

void TabPanel::setValue(int index)
{
    // Indexes outside the pages are ignored rather than passed to the bar.
    if (index >= 0 && index < m_pages.size())
        m_bar->setCurrentIndex(index);
}

void TabPanel::showPage(int index)
{
    // Exactly one page stays visible; an index of -1, such as an empty bar reports, hides them
    // all.
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(i == index);
}

bool TabPanel::eventFilter(QObject *watched, QEvent *event)
{
    // With no callback, nothing is intercepted and every event goes its usual way.
    if (!mouseDown)
        return QWidget::eventFilter(watched, event);

    if (watched == m_bar) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // The press is mapped into panel coordinates, the same ones a page's controls use.
            const QPoint p = m_bar->mapTo(this, static_cast<QMouseEvent *>(event)->position().toPoint());
            if (mouseDown(p.x(), p.y()))
                return true;
            break;
        }
        case QEvent::KeyPress: {
            // Keys that would change the page are offered like a press.
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down
                || key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                // A key has no position, so the centre of the current tab is offered; this point
                // is in bar coordinates, which equal panel coordinates while the bar sits at 0,0
                // where resizeEvent puts it.
                const QPoint p = m_bar->tabRect(m_bar->currentIndex()).center();
                if (mouseDown(p.x(), p.y()))
                    return true;
            }
            break;
        }
        case QEvent::Wheel: {
            // A wheel turn over the bar would step through the tabs, so it is offered to the
            // callback like a press.
            const QPoint p = m_bar->mapTo(this, static_cast<QWheelEvent *>(event)->position().toPoint());
            if (mouseDown(p.x(), p.y()))
                return true;
            break;
        }
        default:
            break;
        }
    } else if (event->type() == QEvent::MouseButtonPress) {
        // A press on a page's bare surface; presses on controls (and those
        // passed up from them) belong to the controls.
        auto *page = static_cast<QWidget *>(watched);
        const QPoint local = static_cast<QMouseEvent *>(event)->position().toPoint();
        // Only a page of this panel counts, and childAt returning null means no control lies under
        // the press.
        if (m_pages.contains(page) && !page->childAt(local)) {
            const QPoint p = page->mapTo(this, local);
            if (mouseDown(p.x(), p.y()))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TabPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Pages cover the full panel, including the strip behind the bar.
    for (QWidget *page : std::as_const(m_pages))
        page->setGeometry(rect());
    // The bar gets its natural height and the full width of the panel.
    const int barHeight = m_bar->sizeHint().height();
    m_bar->setGeometry(0, 0, width(), barHeight);
}

void TabPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    const int barHeight = m_bar->height();
    // The frame starts one pixel above the bar's bottom edge, so the tabs sit on its top line; for
    // example, with a 25-pixel bar it starts at y = 24.
    frame.rect = rect().adjusted(0, barHeight - 1, 0, 0);
    frame.tabBarSize = m_bar->size();
    // RoundedNorth tells the style that the tabs sit along the top edge of the frame.
    frame.shape = QTabBar::RoundedNorth;
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}
