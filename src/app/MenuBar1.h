#pragma once

#include <QMenuBar>

#include <functional>

class QAction;

// The program's one menu bar: File, Edit and Help.
class MenuBar1 : public QMenuBar
{
    Q_OBJECT

public:
    // The one instance, created (with its three menus) on first use.
    static MenuBar1 *instance();

    // The entry of that name anywhere in the bar ("FileMenu", "EditCopy", ...).
    QAction *item(const QString &name) const;

    // Binds the application's commands to a bar; run for the bar that exists
    // and again for any bar built later (the main window owns the bar, so a
    // new window may need a new one).
    static void setCommandBinder(std::function<void(MenuBar1 *)> binder);

private:
    MenuBar1();
    void Untitled0();
    void Untitled1();
    void Untitled2();
    QMenu *addNamedMenu(const QString &name, const QString &caption);
    QAction *addItem(const QString &menuName, const QString &name, const QString &caption,
                     const QKeySequence &shortcut = {}, QAction::MenuRole role = QAction::NoRole);
    void editCommand(const QString &name);
};
