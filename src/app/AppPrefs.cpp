#include "app/AboutWindow.h"
#include "app/App.h"
#include "app/Desktop.h"
#include "app/Hosts.h"
#include "app/PrefFile.h"
#include "app/PrefWindow.h"
#include "app/prefa.h"

void App::MP_PrefRead()
{
    if (!Pref)
        Pref = new prefa;
    if (PrefFile::read(*Pref) == PrefFile::ReadOutcome::Locked) {
        Desktop::messageBox(QStringLiteral("メディアがロックされています。初期設定を作れないため起動できませんでした"));
        requestQuit();
    }
}

bool App::MP_PrefWrite()
{
    if (!Pref)
        return false;
    return PrefFile::write(*Pref);
}

bool App::_ExtraAbout_Action()
{
    AboutWindow *box = AboutWindow::instance();
    box->show();
    box->raise();
    box->activateWindow();
    return true;
}

bool App::_ExtraSite_Action()
{
    Desktop::openUrl(Hosts::current().makerHome());
    return true;
}

bool App::_Preference_Action()
{
    PrefWindow *dialog = PrefWindow::instance();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return true;
}
