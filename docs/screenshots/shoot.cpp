// Renders the main window, one picture per tab, as a new user sees it on the
// first start, into the folder given as the only argument.
//   yk_screenshots <folder>
// Run it on the offscreen platform with a fresh home folder (scripts/screenshots
// does both).

#include "app/App.h"
#include "app/Desktop.h"
#include "mainwindow/TabPanel.h"
#include "mainwindow/Window1.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace {

// The start-up's modal messages are answered at once: the pictures show the
// window, not the message.
class Answerer : public Desktop::Responder
{
public:
    void messageBox(const QString &) override {}
    Desktop::Choice messageDialog(const Desktop::MessageDialog &) override { return Desktop::Choice::Cancel; }
    QString chooseFolder(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    QString openFile(const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &) override { return {}; }
    bool openUrl(const QString &) override { return false; }
    bool openFolder(const QString &) override { return false; }
};

const char *const kNames[] = {"tab-download.png", "tab-search.png", "tab-settings.png", "tab-folder-list.png"};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Yomikago"));
    QApplication::setApplicationVersion(QStringLiteral("2.2.0"));
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc != 2) {
        std::fprintf(stderr, "usage: yk_screenshots <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    Answerer answerer;
    Desktop::setResponder(&answerer);
    App app;
    app.Event_Open();
    Window1 *window = Window1::existing();
    if (!window) {
        std::fprintf(stderr, "the main window did not open\n");
        return 1;
    }

    int failures = 0;
    for (int tab = 0; tab < 4; ++tab) {
        window->TabPanel1->setValue(tab);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const QString path = folder.filePath(QString::fromLatin1(kNames[tab]));
        if (window->grab().save(path)) {
            std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
        } else {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    Desktop::setResponder(nullptr);
    return failures == 0 ? 0 : 1;
}
