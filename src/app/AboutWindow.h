#pragma once

#include <QImage>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;

// The product picture "YomikagoTitle.png" from the resources, loaded once;
// a null image while it cannot be loaded (the next call tries again).
const QImage &YomikagoTitle();

// The About box: the product picture with the version, the rights notice and
// the trademark note. A left press closes it; its contextual menu offers the
// maker's home page.
class AboutWindow : public QWidget
{
    Q_OBJECT

public:
    // The open instance, or a new one.
    static AboutWindow *instance();
    // The open instance, or null.
    static AboutWindow *existing();
    ~AboutWindow() override;

    QLabel *StaticText1 = nullptr;  // version
    QLabel *StaticText2 = nullptr;  // rights notice
    QLabel *StaticText4 = nullptr;  // rights reserved
    QLabel *StaticText21 = nullptr; // trademark note

    bool Event_MouseDown(int x, int y);
    // Fills the contextual menu; true shows it.
    bool Event_ConstructContextualMenu(QMenu *base, int x, int y);
    bool Event_ContextualMenuAction(QAction *item);

    // The contextual menu while it is shown, else null.
    QMenu *contextualMenu() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    AboutWindow();
    void Layout();
    void CreateControls();

    QMenu *m_menu = nullptr;
};
