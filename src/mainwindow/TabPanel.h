#pragma once

#include <QWidget>
#include <functional>

class QTabBar;

// The main window's tab panel: a tab bar over pages that all cover the
// panel, so that a control's place on a page is its place in the panel.
// A press on a tab is offered to the mouse-down handler first; when it
// answers true the page shown does not change (mouse, keys and wheel alike).
class TabPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TabPanel(QWidget *parent = nullptr);

    QWidget *addPage(const QString &caption);
    QWidget *page(int index) const;
    int pageCount() const;
    QString caption(int index) const;
    QTabBar *tabBar() const { return m_bar; }

    // The page shown, 0 to pageCount() - 1.
    int value() const;
    void setValue(int index);

    // Asked before a click, key or wheel turn changes the page; true vetoes.
    std::function<bool(int x, int y)> mouseDown;

signals:
    void Change();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showPage(int index);

    QTabBar *m_bar;
    QList<QWidget *> m_pages;
};
