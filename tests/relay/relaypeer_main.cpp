// A second running copy for the two-process relay tests, linking the same
// library as the application. Two ways to run it:
//
//   relaypeer <adult host[:port]> <PDF host[:port]>
//       a main window in the server role only, its listen started directly,
//       fetching from the hosts given;
//
//   relaypeer --window <certificate PEM> <general> <adult> <domain> <api> <pdf>
//       a main window switched into the server role the way a user does it:
//       "/cmd zqh" typed into the address field and "リスト取得" pressed; the
//       host table points at the fake site of the test process, whose
//       certificate it trusts.
//
// Either way it listens on a free port (the relay's test hook), prints
// "listening <port>" once it does and runs until it is terminated. Its fetch,
// handshake and idle time-outs are longer than any wait of the test that runs
// it, so that no relayed fetch and no handshake races them.

#include "ScriptedDesktop.h"
#include "TestServer.h"
#include "TestWindow.h"
#include "Waits.h"

#include "app/Hosts.h"
#include "mainwindow/ModeTimer.h"
#include "mainwindow/TCPSocket.h"
#include "relay/RelayTiming.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSslCertificate>
#include <QTest>

#include <cstdio>

namespace {

// The window as a user switches it to the server role.
bool serveLikeAUser(TestWindow &window)
{
    window.p_Condition = 1;
    window.TextField2->setText(QStringLiteral("/cmd zqh"));
    window.PushButton2->click();
    return QTest::qWaitFor([&] { return window.TCPSocket1->IsListening(); }, MustComeMs);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool asUser = argc == 8 && qstrcmp(argv[1], "--window") == 0;
    if (argc != 3 && !asUser) {
        std::fprintf(stderr, "usage: relaypeer <adult host> <pdf host>\n"
                             "       relaypeer --window <certificate> <general> <adult> <domain> <api> <pdf>\n");
        return 2;
    }
    Hosts hosts;
    if (asUser) {
        QFile pem(QString::fromLocal8Bit(argv[2]));
        if (!pem.open(QIODevice::ReadOnly))
            return 2;
        TestCertificate trusted;
        trusted.certificate = QSslCertificate(pem.readAll());
        trusted.trustByDefault();
        hosts.general = QString::fromLocal8Bit(argv[3]);
        hosts.adult = QString::fromLocal8Bit(argv[4]);
        hosts.domain = QString::fromLocal8Bit(argv[5]);
        hosts.api = QString::fromLocal8Bit(argv[6]);
        hosts.pdf = QString::fromLocal8Bit(argv[7]);
        ModeTimer::setSpeedUpForTesting(10); // the 3 s before the listen
    } else {
        hosts.adult = QString::fromLocal8Bit(argv[1]);
        hosts.pdf = QString::fromLocal8Bit(argv[2]);
    }
    Hosts::set(hosts);
    Relay::timing().listenPort = 0;
    Relay::timing().fetchTimeoutMs = 4 * MustComeMs;
    Relay::timing().handshakeTimeoutMs = 4 * MustComeMs;
    Relay::timing().idleTimeoutMs = 4 * MustComeMs;

    ScriptedDesktop desktop; // no modal dialog may wait for a user here
    TestWindow window;
    if (asUser) {
        if (!serveLikeAUser(window))
            return 1;
    } else {
        window.ServerTimer1_Run();
        if (!window.TCPSocket1->IsListening())
            return 1;
    }
    std::printf("listening %d\n", window.TCPSocket1->localPort());
    std::fflush(stdout);
    return app.exec();
}
