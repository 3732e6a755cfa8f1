/*
 * Creates the one application object and wires it up: it registers itself, installs a binder that
 * attaches its menu commands to the menu bar, builds that bar, and writes preferences when the
 * application quits. Event_Open then reads the preferences and shows the main window at its stored
 * bounds.
 */
#include "app/App.h"

#include "app/MenuBar1.h"
#include "app/prefa.h"
#include "mainwindow/Window1.h"

#include <QAction>
#include <QCoreApplication>
#include <QMetaObject>

namespace {
App *g_app = nullptr;
}

App::App()
{
    g_app = this;
    // The binder runs either here for an existing bar or in instance() for a new one, so the bar
    // is bound once.
    MenuBar1::setCommandBinder([this](MenuBar1 *bar) { bindMenuCommands(bar); });
    MenuBar1::instance();
    connect(qApp, &QCoreApplication::aboutToQuit, this, &App::Event_Close);
}

App::~App()
{
    // Only the registered object unregisters and removes its binder, so later bars never bind to a
    // deleted App.
    if (g_app == this) {
        g_app = nullptr;
        MenuBar1::setCommandBinder({});
    }
}

App *App::instance()
{
    return g_app;
}

void App::bindMenuCommands(MenuBar1 *bar)
{
    connect(bar->item(QStringLiteral("ExtraAbout")), &QAction::triggered, this, &App::_ExtraAbout_Action);
    connect(bar->item(QStringLiteral("ExtraSite")), &QAction::triggered, this, &App::_ExtraSite_Action);
    connect(bar->item(QStringLiteral("Preference")), &QAction::triggered, this, &App::_Preference_Action);
}

void App::Event_Open()
{
    if (!Pref)
        Pref = new prefa;
    MP_PrefRead();

    Window1 *window = Window1::instance();
    window->show();
    // With no stored width above zero the window keeps its own size.
    if (Pref->MainWindowWidth > 0) {
        window->setContentBounds(QRect(int(Pref->MainWindowLeft), int(Pref->MainWindowTop),
                                       int(Pref->MainWindowWidth), int(Pref->MainWindowHeight)));
    }
}

void App::Event_Close()
{
    MP_PrefWrite();
}

void App::requestQuit()
{
    // Queued, so a quit asked for before the event loop runs takes effect once it does.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
