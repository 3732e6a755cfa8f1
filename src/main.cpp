#include "app/App.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Yomikago"));
    QApplication::setApplicationVersion(QStringLiteral("2.2.0"));
    // Closing the main window ends the run through its own close handler.
    QApplication::setQuitOnLastWindowClosed(false);

    App app;
    QTimer::singleShot(0, &app, &App::Event_Open);
    return application.exec();
}
