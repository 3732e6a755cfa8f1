/*
 * Routes every modal message, chooser and desktop hand-off through one replaceable responder. The
 * static Desktop functions forward to g_responder, which starts as RealResponder: real Qt dialogs
 * parented to the set parent or else the active window. setResponder swaps in another responder,
 * as a tool or test that must not block does, and nullptr brings back the real one. A message
 * asked for while its window is still being built is held until the event loop runs.
 */
#include "app/Desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {

// A QPointer, so a deleted parent falls back to the active window.
QPointer<QWidget> g_parent;

QWidget *dialogParent()
{
    if (g_parent)
        return g_parent;
    return QApplication::activeWindow();
}

class RealResponder : public Desktop::Responder
{
public:
    void messageBox(const QString &text) override
    {
        // A message asked for while its window is still being built (never
        // shown yet) waits until the window is on screen, so it never stands
        // there alone.
        if (QWidget *parent = dialogParent();
            parent && !parent->isVisible() && !parent->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            static QStringList waiting;
            waiting << text;
            // Only the first message in an empty list arms the timer; later ones join the list and
            // are shown by the same loop.
            if (waiting.size() == 1) {
                // A zero-delay timer fires once control is back in the event loop; tied to the
                // parent, it is dropped if the parent is deleted first.
                QTimer::singleShot(0, parent, [] {
                    // Shown one after the other, first asked first; the
                    // list empties only after its last box.
                    while (!waiting.isEmpty()) {
                        showBox(waiting.constFirst());
                        waiting.removeFirst();
                    }
                });
            }
            return;
        }
        showBox(text);
    }

    static void showBox(const QString &text)
    {
        // No icon, an empty title and one OK button; plain text, so the message is never read as
        // markup.
        QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, dialogParent());
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    Desktop::Choice messageDialog(const Desktop::MessageDialog &dialog) override
    {
        QMessageBox box(dialogParent());
        box.setTextFormat(Qt::PlainText);
        box.setText(dialog.message);
        box.setInformativeText(dialog.explanation);
        // The explanation may come from a server: never let it render as markup.
        if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
        // The action button is both the accept button and the default. Any way of closing other
        // than clicking it, including the cancel button, Escape or the close box, yields Cancel.
        QPushButton *action = box.addButton(dialog.actionCaption, QMessageBox::AcceptRole);
        if (!dialog.cancelCaption.isEmpty())
            box.addButton(dialog.cancelCaption, QMessageBox::RejectRole);
        box.setDefaultButton(action);
        box.exec();
        return box.clickedButton() == action ? Desktop::Choice::Action : Desktop::Choice::Cancel;
    }

    QString chooseFolder(const QString &title, const QString &actionCaption, const QString &prompt,
                         const QString &startFolder) override
    {
        QFileDialog dialog(dialogParent(), title, startFolder);
        // Folders only; the accept button and the look-in label take the caller's captions.
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        dialog.setLabelText(QFileDialog::Accept, actionCaption);
        dialog.setLabelText(QFileDialog::LookIn, prompt);
        // Rejected, or accepted with nothing selected, gives an empty path; otherwise the first
        // selection.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().first();
    }

    QString openFile(const QString &filter, const QString &startFolder) override
    {
        return QFileDialog::getOpenFileName(dialogParent(), QString(), startFolder, filter);
    }

    QString saveFile(const QString &filter, const QString &defaultName, const QString &startFolder) override
    {
        // For example, start folder "/home/u/Books" and name "list.txt" propose
        // "/home/u/Books/list.txt"; an empty start folder proposes the bare name.
        const QString proposed = startFolder.isEmpty() ? defaultName : QDir(startFolder).filePath(defaultName);
        return QFileDialog::getSaveFileName(dialogParent(), QString(), proposed, filter);
    }

    bool openUrl(const QString &url) override
    {
        // The text is parsed as a URL as it stands; the result tells whether the desktop accepted
        // it.
        return QDesktopServices::openUrl(QUrl(url));
    }

    bool openFolder(const QString &path) override
    {
        // A local file URL, so the desktop opens the folder rather than treating the path as a web
        // address.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

RealResponder g_real;
// The current responder is a plain pointer, so an installed responder must outlive its use or be
// reset first.
Desktop::Responder *g_responder = &g_real;

} // namespace

void Desktop::messageBox(const QString &text) { g_responder->messageBox(text); }
Desktop::Choice Desktop::messageDialog(const MessageDialog &dialog) { return g_responder->messageDialog(dialog); }
QString Desktop::chooseFolder(const QString &title, const QString &actionCaption, const QString &prompt,
                              const QString &startFolder)
{
    return g_responder->chooseFolder(title, actionCaption, prompt, startFolder);
}
QString Desktop::openFile(const QString &filter, const QString &startFolder)
{
    return g_responder->openFile(filter, startFolder);
}
QString Desktop::saveFile(const QString &filter, const QString &defaultName, const QString &startFolder)
{
    return g_responder->saveFile(filter, defaultName, startFolder);
}
bool Desktop::openUrl(const QString &url) { return g_responder->openUrl(url); }
bool Desktop::openFolder(const QString &path) { return g_responder->openFolder(path); }
// Null falls back to the real dialogs, so g_responder is never null.
void Desktop::setResponder(Responder *responder) { g_responder = responder ? responder : &g_real; }
void Desktop::setDialogParent(QWidget *parent) { g_parent = parent; }
