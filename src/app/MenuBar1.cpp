/*
 * Builds the one menu bar, with File, Edit and Help menus, and finds its menus and entries by
 * object name. instance() builds the bar on demand and runs the stored binder on every new bar, so
 * the application's commands reach whichever bar is current. g_menuBar clears itself when the
 * owning window deletes the bar. Quit closes every window, the Edit entries act on the focused
 * text widget, and the Help entries get their handlers only through the binder.
 */
#include "app/MenuBar1.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {
// Becomes null when the bar is deleted, which makes instance() build a new one.
QPointer<MenuBar1> g_menuBar;
// Kept so that bars built later are bound too.
std::function<void(MenuBar1 *)> g_binder;
}

MenuBar1 *MenuBar1::instance()
{
    // The bar belongs to the main window once installed there; should that
    // window go, the next use builds the bar anew.
    if (!g_menuBar) {
        g_menuBar = new MenuBar1;
        if (g_binder)
            g_binder(g_menuBar);
    }
    return g_menuBar;
}

void MenuBar1::setCommandBinder(std::function<void(MenuBar1 *)> binder)
{
    g_binder = std::move(binder);
    // Runs at once on an existing bar; clearing the binder leaves connections already made in
    // place.
    if (g_menuBar && g_binder)
        g_binder(g_menuBar);
}

MenuBar1::MenuBar1()
{
    // The call order fixes the menu order: File, Edit, Help.
    Untitled0();
    Untitled1();
    Untitled2();
}

QAction *MenuBar1::item(const QString &name) const
{
    // Searches every descendant action, menu entries included, because each menu is a child of the
    // bar. The first match wins, so names must be unique; null when none matches.
    for (QAction *action : findChildren<QAction *>()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

QMenu *MenuBar1::addNamedMenu(const QString &name, const QString &caption)
{
    QMenu *menu = addMenu(caption);
    // The menu and its menu action share the name: findChild<QMenu *> finds the menu and item()
    // finds its entry in the bar.
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    return menu;
}

QAction *MenuBar1::addItem(const QString &menuName, const QString &name, const QString &caption,
                           const QKeySequence &shortcut, QAction::MenuRole role)
{
    // menuName must name a menu already added by addNamedMenu.
    QMenu *menu = findChild<QMenu *>(menuName);
    // The caption "-" makes a separator instead of an entry.
    QAction *action = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    // Makes the menu the action's parent, so it is deleted with its menu and item() finds it below
    // the bar.
    action->setParent(menu);
    action->setObjectName(name);
    // Preferences and quit roles let platforms that keep such entries in an application menu move
    // them there.
    action->setMenuRole(role);
    // An empty key sequence leaves the entry without a shortcut.
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

void MenuBar1::Untitled0()
{
    addNamedMenu(QStringLiteral("FileMenu"), QStringLiteral("ファイル"));
    addItem(QStringLiteral("FileMenu"), QStringLiteral("Preference"), QStringLiteral("環境設定…"),
            QKeySequence(Qt::CTRL | Qt::Key_Comma), QAction::PreferencesRole);
    addItem(QStringLiteral("FileMenu"), QStringLiteral("UntitledSeparator0"), QStringLiteral("-"));
    QAction *quit = addItem(QStringLiteral("FileMenu"), QStringLiteral("FileQuit"), QStringLiteral("終了"),
                            QKeySequence(Qt::CTRL | Qt::Key_Q), QAction::QuitRole);
    // Quitting closes the windows first, so the main window saves as on any close.
    connect(quit, &QAction::triggered, this, [] {
        // Each top-level window gets a close request, so it runs its own close handling.
        QApplication::closeAllWindows();
    });
}

void MenuBar1::Untitled1()
{
    const QString menu = QStringLiteral("EditMenu");
    addNamedMenu(menu, QStringLiteral("編集"));
    struct Entry
    {
        const char *name;
        const char *caption;
        QKeySequence shortcut;
    };
    // Name, caption and shortcut for each entry in menu order; "-" rows become separators and get
    // no handler.
    const Entry entries[] = {
        {"EditUndo", "元に戻す", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"UntitledMenu1", "-", {}},
        {"EditCut", "カット", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"EditCopy", "コピー", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"EditPaste", "貼り付け", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"EditClear", "削除", {}},
        {"UntitledMenu0", "-", {}},
        {"EditSelectAll", "すべてを選択", QKeySequence(Qt::CTRL | Qt::Key_A)},
    };
    for (const Entry &entry : entries) {
        const QString name = QString::fromLatin1(entry.name);
        QAction *action = addItem(menu, name, QString::fromUtf8(entry.caption), entry.shortcut);
        // The name is captured by value, so each handler sends its own entry's name.
        if (!action->isSeparator())
            connect(action, &QAction::triggered, this, [this, name] { editCommand(name); });
    }
}

void MenuBar1::Untitled2()
{
    const QString menu = QStringLiteral("HelpMenu");
    addNamedMenu(menu, QStringLiteral("Help"));
    // No handlers here: App attaches the About and site commands through the binder.
    addItem(menu, QStringLiteral("ExtraAbout"), QStringLiteral("Yomikagoについて"), {}, QAction::ApplicationSpecificRole);
    addItem(menu, QStringLiteral("ExtraSite"), QStringLiteral("Yomikagoサイトへ"), {}, QAction::ApplicationSpecificRole);
    addItem(menu, QStringLiteral("UntitledSeparator"), QStringLiteral("-"));
}

// The edit commands act on the text field or text area that has the focus.
void MenuBar1::editCommand(const QString &name)
{
    // With no focus, or any other kind of widget focused, the command does nothing.
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        if (name == QLatin1String("EditUndo")) line->undo();
        else if (name == QLatin1String("EditCut")) line->cut();
        else if (name == QLatin1String("EditCopy")) line->copy();
        else if (name == QLatin1String("EditPaste")) line->paste();
        else if (name == QLatin1String("EditClear") && line->hasSelectedText()) line->del();
        else if (name == QLatin1String("EditSelectAll")) line->selectAll();
    } else if (auto *text = qobject_cast<QTextEdit *>(focus)) {
        if (name == QLatin1String("EditUndo")) text->undo();
        else if (name == QLatin1String("EditCut")) text->cut();
        else if (name == QLatin1String("EditCopy")) text->copy();
        else if (name == QLatin1String("EditPaste")) text->paste();
        else if (name == QLatin1String("EditClear")) text->textCursor().removeSelectedText();
        else if (name == QLatin1String("EditSelectAll")) text->selectAll();
    }
}
