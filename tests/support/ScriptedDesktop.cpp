/*
 * Stands in for the desktop while it lives: the constructor makes it the Desktop responder and the
 * destructor clears the responder. Each override records the request in shown and the lists it
 * belongs to, and answers from the queues without opening any window.
 */
#include "ScriptedDesktop.h"

ScriptedDesktop::ScriptedDesktop() { Desktop::setResponder(this); }
ScriptedDesktop::~ScriptedDesktop() { Desktop::setResponder(nullptr); }

void ScriptedDesktop::messageBox(const QString &text) { shown << text; }

Desktop::Choice ScriptedDesktop::messageDialog(const Desktop::MessageDialog &dialog)
{
    shown << dialog.message + QLatin1Char('|') + dialog.explanation;
    dialogs << dialog;
    // An empty queue answers Cancel, so a test that queues nothing sees every dialog declined.
    return choices.isEmpty() ? Desktop::Choice::Cancel : choices.dequeue();
}

QString ScriptedDesktop::chooseFolder(const QString &title, const QString &, const QString &, const QString &)
{
    shown << QStringLiteral("folder:") + title;
    // All three choosers draw from the one paths queue, so queued paths go to them in the order
    // they are called.
    return paths.isEmpty() ? QString() : paths.dequeue();
}

QString ScriptedDesktop::openFile(const QString &, const QString &startFolder)
{
    shown << QStringLiteral("open:");
    chooserFolders << startFolder;
    return paths.isEmpty() ? QString() : paths.dequeue();
}

QString ScriptedDesktop::saveFile(const QString &, const QString &defaultName, const QString &startFolder)
{
    shown << QStringLiteral("save:") + defaultName;
    chooserFolders << startFolder;
    return paths.isEmpty() ? QString() : paths.dequeue();
}

bool ScriptedDesktop::openUrl(const QString &url)
{
    // Records the request and reports success without opening anything.
    openedUrls << url;
    return true;
}

bool ScriptedDesktop::openFolder(const QString &path)
{
    openedFolders << path;
    return true;
}
