#include "RelayScript.h"
#include "ScriptedDesktop.h"
#include "TestServer.h"
#include "TestWindow.h"

#include "app/Hosts.h"
#include "mainwindow/TCPSocket.h"
#include "mainwindow/URLConnection.h"
#include "relay/RelayClient.h"
#include "relay/RelayCodec.h"

#include <QCheckBox>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Two copies of the program in two processes: this one in the client role,
// a helper program linking the same library in the server role, and a fake
// site that only the server copy is told to fetch from.
class TwoCopiesTest : public QObject
{
    Q_OBJECT

private slots:
    void theClientGetsPagesAndFilesThroughTheServerCopy()
    {
        const QByteArray page = "<html><p class=\"novel_title\">題名</p><a href=\"/txtdownload/top/ncode/9/\">TXT</a></html>";
        const QByteArray episode = "第一話\r\n　本文《ルビ》です。\r\n";
        QByteArray pdf = "%PDF-1.4\n";
        for (int i = 0; i < 2 * 1024 * 1024 / 4; ++i)
            pdf += QByteArray::number(QRandomGenerator::global()->generate(), 16).left(4);
        pdf.insert(1000, Relay::endMark()); // the end mark inside the body
        pdf += Relay::endMark();            // and at its very end

        TestServer site;
        QVERIFY(site.listen());
        site.setHandler([&](const QByteArray &request) {
            const QByteArray path = request.split(' ').value(1);
            QByteArray body = "<html>404</html>";
            QByteArray status = "HTTP/1.1 404 Not Found";
            if (path == "/n1234ab/")
                body = page, status = "HTTP/1.1 200 OK";
            else if (path.startsWith("/txtdownload/dlstart/"))
                body = episode, status = "HTTP/1.1 200 OK";
            else if (path == "/n1234ab/main.pdf")
                body = pdf, status = "HTTP/1.1 200 OK";
            return TestServer::Reply{{TestServer::answer(status, {}, body)}};
        });
        const QString base = QStringLiteral("http://") + site.hostPort();

        QProcess peer;
        peer.setProcessChannelMode(QProcess::SeparateChannels);
        peer.start(QStringLiteral(YK_RELAY_PEER), {site.hostPort(), site.hostPort()});
        QVERIFY(peer.waitForStarted(10000));
        QVERIFY(QTest::qWaitFor([&] { return peer.canReadLine() || peer.state() != QProcess::Running; }, 20000));
        const QByteArray line = peer.readLine().trimmed();
        QVERIFY2(line.startsWith("listening "), line.constData());
        const int port = line.mid(10).toInt();

        ScriptedDesktop desktop;
        TestWindow client;
        client.TCPSocket2->Address = QStringLiteral("127.0.0.1");
        client.TCPSocket2->Port = port;
        client.CheckBox12->setVisible(true);
        client.CheckBox12->setChecked(true);
        client.TCPSocket2->Connect();
        QTRY_COMPARE_WITH_TIMEOUT(client.p_Ton, 2, 10000);
        QCOMPARE(client.CheckBox12->text(), QStringLiteral("クライアントモード"));

        QSignalSpy pages(client.relayClient(), &RelayClient::pageArrived);
        QVERIFY(client.MP_TonSendPageFetch(QStringLiteral("userl=abc; over18=yes"), base + QStringLiteral("/n1234ab/")));
        QTRY_COMPARE_WITH_TIMEOUT(pages.count(), 1, 10000);
        QCOMPARE(pages.at(0).at(0).toByteArray(), page);

        // The relayed files match a direct download of the same addresses.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        client.p_DownloadStartCheck = true;
        const QList<QPair<QString, QString>> files = {
            {base + QStringLiteral("/txtdownload/dlstart/ncode/9/?no=1&code=utf-8"), QStringLiteral("N1234AB_1.txt")},
            {base + QStringLiteral("/n1234ab/main.pdf"), QStringLiteral("N1234AB.pdf")},
        };
        for (const auto &[url, name] : files) {
            const QString relayed = dir.filePath(QStringLiteral("relayed_") + name);
            // Each fetch stands for a run of its own: the chain that the
            // previous file continued has ended that run.
            client.p_DownloadStartCheck = true;
            QVERIFY(client.MP_TonSendTextFetch(url, QStringLiteral("userl=abc"), relayed));
            QTRY_VERIFY_WITH_TIMEOUT(client.p_TonDLFile.isEmpty(), 20000);

            URLConnection direct;
            QSignalSpy received(&direct, &URLConnection::FileReceived);
            const QString local = dir.filePath(QStringLiteral("direct_") + name);
            direct.SendToFile("GET", url, local, 10);
            QVERIFY(received.wait(10000));
            client.MP_AozoraHenkan(local); // as every received episode is rewritten
            QCOMPARE(RelayScript::readFile(relayed), RelayScript::readFile(local));
        }
        QCOMPARE(RelayScript::readFile(dir.filePath(QStringLiteral("relayed_N1234AB.pdf"))), pdf);
        QVERIFY(desktop.shown.isEmpty());

        // Every relayed fetch carried the client's cookie.
        int relayedFetches = 0;
        for (const QByteArray &request : site.requests)
            relayedFetches += request.contains("\r\nCookie: userl=abc") ? 1 : 0;
        QCOMPARE(relayedFetches, 3);

        peer.terminate();
        QVERIFY(peer.waitForFinished(10000));
        QTRY_COMPARE_WITH_TIMEOUT(client.CheckBox12->text(), QStringLiteral("待機モード"), 10000);
    }
};

QTEST_MAIN(TwoCopiesTest)
#include "tst_twocopies.moc"
