#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Every modal message, dialog, chooser and hand-off to the desktop goes through
// here, so that tests can answer them without a modal loop.
class Desktop
{
public:
    struct MessageDialog
    {
        QString message;
        QString explanation;
        QString actionCaption = QStringLiteral("OK");
        QString cancelCaption; // empty: no cancel button
    };
    enum class Choice { Action, Cancel };

    class Responder
    {
    public:
        virtual ~Responder() = default;
        virtual void messageBox(const QString &text) = 0;
        virtual Choice messageDialog(const MessageDialog &dialog) = 0;
        // The chosen folder's path, empty when cancelled.
        virtual QString chooseFolder(const QString &title, const QString &actionCaption,
                                     const QString &prompt, const QString &startFolder) = 0;
        // The chosen file's path, empty when cancelled. The chooser opens in
        // startFolder ("" leaves the choice to the platform).
        virtual QString openFile(const QString &filter, const QString &startFolder) = 0;
        virtual QString saveFile(const QString &filter, const QString &defaultName, const QString &startFolder) = 0;
        virtual bool openUrl(const QString &url) = 0;
        virtual bool openFolder(const QString &path) = 0;
    };

    static void messageBox(const QString &text);
    static Choice messageDialog(const MessageDialog &dialog);
    static QString chooseFolder(const QString &title, const QString &actionCaption,
                                const QString &prompt, const QString &startFolder);
    static QString openFile(const QString &filter, const QString &startFolder);
    static QString saveFile(const QString &filter, const QString &defaultName, const QString &startFolder);
    static bool openUrl(const QString &url);
    static bool openFolder(const QString &path);

    // Installs the responder (nullptr restores the real dialogs). Not owned.
    static void setResponder(Responder *responder);
    // Parent of the real dialogs; defaults to the active window.
    static void setDialogParent(QWidget *parent);
};
