#pragma once

#include "app/Desktop.h"

#include <QQueue>
#include <QStringList>

// Answers every dialog without a modal loop and records what was asked.
// Install it for the lifetime of a test: it removes itself when destroyed.
class ScriptedDesktop : public Desktop::Responder
{
public:
    ScriptedDesktop();
    ~ScriptedDesktop() override;

    // Everything shown, in order: message boxes as their text, message dialogs
    // as "message|explanation", choosers as "folder:<title>", "open:", "save:<name>".
    QStringList shown;
    QStringList openedUrls;
    QStringList openedFolders;
    // The folder each file chooser ("open:", "save:") was to open in.
    QStringList chooserFolders;
    QList<Desktop::MessageDialog> dialogs;

    // Answers, taken in order; when empty, dialogs answer Cancel and choosers "".
    QQueue<Desktop::Choice> choices;
    QQueue<QString> paths;

    void messageBox(const QString &text) override;
    Desktop::Choice messageDialog(const Desktop::MessageDialog &dialog) override;
    QString chooseFolder(const QString &title, const QString &actionCaption, const QString &prompt,
                         const QString &startFolder) override;
    QString openFile(const QString &filter, const QString &startFolder) override;
    QString saveFile(const QString &filter, const QString &defaultName, const QString &startFolder) override;
    bool openUrl(const QString &url) override;
    bool openFolder(const QString &path) override;
};
