/*
 * Reads and writes the preference file on App's behalf and runs App's three menu commands. A file
 * that is there but cannot be read blocks every later write, so the unread settings are never
 * overwritten.
 */
#include "app/AboutWindow.h"
#include "app/App.h"
#include "app/Desktop.h"
#include "app/Hosts.h"
#include "app/PrefFile.h"
#include "app/PrefWindow.h"
#include "app/prefa.h"

#include <QDir>

void App::MP_PrefRead()
{
    if (!Pref)
        Pref = new prefa;
    // Cleared on each read, so a later successful read allows writing again.
    m_keepPrefFile = false;
    // Locked and Unreadable both tell the user and quit; only Unreadable also guards the file.
    // Read and NoFile carry on.
    switch (PrefFile::read(*Pref)) {
    case PrefFile::ReadOutcome::Locked:
        Desktop::messageBox(QStringLiteral("メディアがロックされています。初期設定を作れないため起動できませんでした"));
        requestQuit();
        break;
    case PrefFile::ReadOutcome::Unreadable:
        m_keepPrefFile = true;
        Desktop::messageBox(QStringLiteral("設定ファイルを読み込めないため起動できませんでした") + QLatin1Char('\n')
                            + QDir::toNativeSeparators(PrefFile::filePath()));
        requestQuit();
        break;
    case PrefFile::ReadOutcome::Read:
    case PrefFile::ReadOutcome::NoFile:
        break;
    }
}

bool App::MP_PrefWrite()
{
    // Nothing is written without a record or while the file is guarded; both report false.
    if (!Pref || m_keepPrefFile)
        return false;
    return PrefFile::write(*Pref);
}

bool App::_ExtraAbout_Action()
{
    // An open box is reused; raising and activating bring it to the front.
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
