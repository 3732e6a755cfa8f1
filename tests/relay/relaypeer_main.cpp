// A second running copy for the two-process relay test: a main window in the
// server role only, listening on a free port and fetching from the hosts
// given on the command line.
//
//   relaypeer <adult host[:port]> <PDF host[:port]>
//
// Prints "listening <port>" once it listens and runs until it is terminated.

#include "ScriptedDesktop.h"
#include "TestWindow.h"

#include "app/Hosts.h"
#include "mainwindow/TCPSocket.h"
#include "relay/RelayTiming.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: relaypeer <adult host> <pdf host>\n");
        return 2;
    }
    Hosts hosts;
    hosts.adult = QString::fromLocal8Bit(argv[1]);
    hosts.pdf = QString::fromLocal8Bit(argv[2]);
    Hosts::set(hosts);
    Relay::timing().listenPort = 0;

    ScriptedDesktop desktop; // no modal dialog may wait for a user here
    TestWindow window;
    window.ServerTimer1_Run();
    if (!window.TCPSocket1->IsListening())
        return 1;
    std::printf("listening %d\n", window.TCPSocket1->localPort());
    std::fflush(stdout);
    return app.exec();
}
