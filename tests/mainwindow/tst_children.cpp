/*
 * Exercises the main window's helper objects one at a time: ModeTimer in its Single, Off and
 * Multiple modes, the default values of the window's child sockets, URLConnection fetching text,
 * timing out and writing files against a local CannedServer, and a TCPSocket listener paired with
 * a client. Each check waits on a QSignalSpy bounded by MustComeMs, so a signal that never comes
 * fails the test instead of hanging it. CannedServer collects a client's bytes until the blank
 * line that ends the headers, then writes its fixed response and closes the socket, unless silent
 * is set.
 */
#include "TestWindow.h"
#include "Waits.h"

#include "filedownload/DownloadSocket.h"
#include "mainwindow/ModeTimer.h"
#include "mainwindow/TCPSocket.h"
#include "mainwindow/URLConnection.h"

#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Answers every request on 127.0.0.1 with one canned response (or never).
class CannedServer : public QTcpServer
{
public:
    // Written unchanged to each client once its request headers are complete.
    QByteArray response;
    // When true the server reads but never answers, so a request can be left hanging until the
    // client's time-out.
    bool silent = false;
    // Appended across every readyRead and every client, so a request that arrives in pieces is
    // still seen whole.
    QByteArray lastRequest;

    CannedServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several queued clients, so the loop drains
            // them all.
            while (QTcpSocket *client = nextPendingConnection()) {
                // The client is the lambda's context object, so the connection ends when that
                // socket is destroyed.
                connect(client, &QTcpSocket::readyRead, client, [this, client] {
                    lastRequest += client->readAll();
                    // Replying only after "\r\n\r\n" means the client has finished sending its
                    // headers before the answer arrives.
                    if (silent || !lastRequest.contains("\r\n\r\n"))
                        return;
                    client->write(response);
                    client->disconnectFromHost();
                });
            }
        });
        // With no port given, listen() takes any free port; url() reads it back through
        // serverPort().
        listen(QHostAddress::LocalHost);
    }

    QString url(const QString &path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
};

// Content-Length is the body's size, so answer(404, "missing") gives "HTTP/1.1 404 X" with
// Content-Length 7; "Connection: close" matches the server closing after one answer.
QByteArray answer(int status, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " + QByteArray::number(body.size())
           + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

class ChildrenTest : public QObject
{
    Q_OBJECT

private slots:
    void singleTimerFiresOnceThenIsOff()
    {
        ModeTimer timer(20, ModeTimer::Single);
        QSignalSpy fired(&timer, &ModeTimer::action);
        QVERIFY(fired.wait(MustComeMs));
        QCOMPARE(timer.mode(), int(ModeTimer::Off));
        // A further 100 ms without a signal shows the Single timer stayed off after its one
        // firing.
        QVERIFY(!fired.wait(100));
        QCOMPARE(fired.count(), 1);
    }

    void resetOfAnOffTimerRunsOneCountdown()
    {
        ModeTimer timer(20, ModeTimer::Off);
        QSignalSpy fired(&timer, &ModeTimer::action);
        // An Off timer must stay silent until reset() starts a countdown.
        QVERIFY(!fired.wait(80));
        timer.reset();
        QVERIFY(fired.wait(MustComeMs));
        QVERIFY(!fired.wait(100));
        QCOMPARE(fired.count(), 1);
        QCOMPARE(timer.mode(), int(ModeTimer::Off));
    }

    void multipleTimerRepeatsUntilSwitchedOff()
    {
        ModeTimer timer(10, ModeTimer::Multiple);
        QSignalSpy fired(&timer, &ModeTimer::action);
        // Polling avoids predicting the exact tick count at 10 ms; three ticks prove it repeats.
        QTRY_VERIFY_WITH_TIMEOUT(fired.count() >= 3, MustComeMs);
        timer.setMode(ModeTimer::Off);
        // The count is taken after switching off, so the next 60 ms, six periods, must add
        // nothing.
        const int count = fired.count();
        QVERIFY(!fired.wait(60));
        QCOMPARE(fired.count(), count);
    }

    void windowChildrenAtCreation()
    {
        TestWindow window;
        QCOMPARE(window.DownloadSocket1->TimeOut, 0.0);
        // TimeOut starts at 0.0 even though its timer already has a 10000 ms period.
        QCOMPARE(window.DownloadSocket1->TimeOutTimer->period(), 10000);
        QCOMPARE(window.TCPSocket1->Port, 0);
        QCOMPARE(window.TCPSocket2->Port, 0);
        QVERIFY(window.TCPSocket2->Address.isEmpty());
        QVERIFY(window.InfoDownloadSocket3 != window.InfoDownloadSocket4);
    }

    void connectionDeliversAnswersOfAnyStatus()
    {
        CannedServer server;
        server.response = answer(404, "missing");
        URLConnection connection;
        // The server's lastRequest must later contain this header exactly as given.
        connection.RequestHeader("User-Agent", "test-agent");
        QSignalSpy received(&connection, &URLConnection::ContentReceived);
        connection.Send("GET", server.url(QStringLiteral("/a")), MustComeSeconds);
        QVERIFY(received.wait(MustComeMs));
        // Arguments 1 and 2 of ContentReceived are the status and the body; a 404 arrives here and
        // not through Error.
        QCOMPARE(received.at(0).at(1).toInt(), 404);
        QCOMPARE(received.at(0).at(2).toByteArray(), QByteArray("missing"));
        QVERIFY(server.lastRequest.contains("User-Agent: test-agent\r\n"));
    }

    // The caller's time-out, or the default where it passes 0.
    void connectionTimesOutOnASilentServer_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::newRow("its own") << 1;
        // A seconds value of 0 makes Send fall back to defaultTimeoutSeconds().
        QTest::newRow("the default") << 0;
    }
    void connectionTimesOutOnASilentServer()
    {
        QFETCH(int, seconds);
        CannedServer server;
        server.silent = true;
        URLConnection connection;
        QSignalSpy errors(&connection, &URLConnection::Error);
        QSignalSpy received(&connection, &URLConnection::ContentReceived);
        // The guard restores the process-wide default at scope exit, even when a failed check
        // returns early.
        const auto restore = qScopeGuard([seconds = URLConnection::defaultTimeoutSeconds()] {
            URLConnection::defaultTimeoutSeconds() = seconds;
        });
        // Both rows expect a 1-second time-out: with 0 the default of 1 applies; with 1 the
        // default is MustComeSeconds, so a 1000 ms result proves the caller's value won.
        URLConnection::defaultTimeoutSeconds() = seconds == 0 ? 1 : MustComeSeconds;
        connection.Send("GET", server.url(), seconds);
        // Send must have created exactly one QNetworkReply as a child of the connection by the
        // time it returns.
        const QList<QNetworkReply *> replies = connection.findChildren<QNetworkReply *>();
        QCOMPARE(replies.size(), 1);
        QCOMPARE(replies.first()->request().transferTimeout(), 1000);
        QVERIFY(errors.wait(MustComeMs));
        QCOMPARE(received.count(), 0);
        // After the error the connection is idle again and can take another send.
        QVERIFY(!connection.isBusy());
    }

    void fileIsWrittenWholeOrNotAtAll()
    {
        QTemporaryDir dir;
        CannedServer server;
        server.response = answer(200, "episode text");
        URLConnection connection;
        QSignalSpy files(&connection, &URLConnection::FileReceived);
        const QString target = dir.filePath(QStringLiteral("00001.txt"));
        connection.SendToFile("GET", server.url(), target, MustComeSeconds);
        QVERIFY(files.wait(MustComeMs));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("episode text"));

        // A server that stops mid-body leaves no file behind.
        CannedServer broken;
        // Content-Length promises 100 bytes but only the 9 of "only part" are sent before the
        // server closes.
        broken.response = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part";
        // The same connection is reused after the successful download.
        QSignalSpy errors(&connection, &URLConnection::Error);
        const QString partial = dir.filePath(QStringLiteral("00002.txt"));
        connection.SendToFile("GET", broken.url(), partial, MustComeSeconds);
        QVERIFY(errors.wait(MustComeMs));
        QVERIFY(!QFile::exists(partial));
    }

    void listeningSocketTakesOneClient()
    {
        TCPSocket listener;
        // Port 0 lets the listener take any free port, read back through localPort().
        listener.Port = 0;
        listener.Listen();
        QVERIFY(listener.IsListening());
        QSignalSpy connected(&listener, &TCPSocket::Connected);
        QSignalSpy data(&listener, &TCPSocket::DataAvailable);

        TCPSocket client;
        client.Address = QStringLiteral("127.0.0.1");
        client.Port = listener.localPort();
        QSignalSpy clientConnected(&client, &TCPSocket::Connected);
        client.Connect();
        QVERIFY(clientConnected.wait(MustComeMs));
        // The listener's Connected is polled separately because its accept can come in a later
        // event-loop turn than the client's.
        QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, MustComeMs);
        client.Write("YMK");
        QTRY_VERIFY_WITH_TIMEOUT(data.count() >= 1, MustComeMs);
        // Several DataAvailable signals may come, but ReadAll must return all three bytes.
        QCOMPARE(listener.ReadAll(), QByteArray("YMK"));

        // Created after the exchange, so it records only the loss caused by the close.
        QSignalSpy lost(&listener, &TCPSocket::Error);
        client.Close();
        QVERIFY(lost.wait(MustComeMs));
        QCOMPARE(lost.at(0).at(0).toInt(), int(TCPSocket::LostConnection));
    }
};

QTEST_MAIN(ChildrenTest)
#include "tst_children.moc"
