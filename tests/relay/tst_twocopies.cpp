#include "FakeSite.h"
#include "PrefSandbox.h"
#include "RelayScript.h"
#include "ScriptedDesktop.h"
#include "TestServer.h"
#include "TestWindow.h"
#include "Waits.h"

#include "app/Hosts.h"
#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"
#include "mainwindow/TCPSocket.h"
#include "mainwindow/URLConnection.h"
#include "relay/RelayClient.h"
#include "relay/RelayCodec.h"
#include "relay/RelayTiming.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every file under the folder: its path inside it and its bytes.
QMap<QString, QByteArray> filesUnder(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), RelayScript::readFile(path));
    }
    return files;
}

// Drives a window through "リスト取得" and "ダウンロード" of the novel at the
// address, in Shift_JIS with CR+LF, into the folder.
bool downloadNovel(TestWindow &window, const QString &address, int episodes, const QString &folder)
{
    Pref->DLFolder = folder;
    window.p_Condition = 1;
    window.CheckBox1->setChecked(true);
    window.RadioButton4->setChecked(true);
    window.RadioButton3->setChecked(true);
    window.PopupMenu4->setCurrentIndex(1);
    window.TextField2->setText(address);
    window.PushButton2->click();
    if (!QTest::qWaitFor([&] { return window.Listbox1->rowCount() == episodes && window.PushButton1->isEnabled(); },
                         MustComeMs))
        return false;
    window.PopupMenu2->setCurrentIndex(2);
    window.PopupMenu3->setCurrentIndex(0);
    window.PushButton1->click();
    return QTest::qWaitFor([&] { return window.Label7->text() == QStringLiteral("ダウンロード終了"); }, MustComeMs);
}

} // namespace

// Two copies of the program in two processes: this one in the client role,
// a helper program linking the same library in the server role, and a fake
// site that only the server copy is told to fetch from.
class TwoCopiesTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // This copy is the client: no answer it waits for races its answer
        // time-out, which is longer than any wait here. The server copy keeps
        // its own time-outs as long (relaypeer_main.cpp).
        Relay::timing() = Relay::Timing();
        Relay::timing().answerTimeoutMs = 4 * MustComeMs;
    }

    void cleanup()
    {
        Relay::timing() = Relay::Timing();
    }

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
        QVERIFY(peer.waitForStarted(MustComeMs));
        QVERIFY(QTest::qWaitFor([&] { return peer.canReadLine() || peer.state() != QProcess::Running; }, MustComeMs));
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
        QTRY_COMPARE_WITH_TIMEOUT(client.p_Ton, 2, MustComeMs);
        QCOMPARE(client.CheckBox12->text(), QStringLiteral("クライアントモード"));

        QSignalSpy pages(client.relayClient(), &RelayClient::pageArrived);
        QVERIFY(client.MP_TonSendPageFetch(QStringLiteral("userl=abc; over18=yes"), base + QStringLiteral("/n1234ab/")));
        QTRY_COMPARE_WITH_TIMEOUT(pages.count(), 1, MustComeMs);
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
            // Each fetch stands for a run of its own. A received file goes on
            // with the episode chain (NextTimer, then the pause); this test has
            // no chain, so what the previous file set going is switched off.
            client.NextTimer->setMode(ModeTimer::Off);
            client.DownloadTimer1->setMode(ModeTimer::Off);
            client.p_DownloadStartCheck = true;
            QVERIFY(client.MP_TonSendTextFetch(url, QStringLiteral("userl=abc"), relayed));
            QTRY_VERIFY_WITH_TIMEOUT(client.p_TonDLFile.isEmpty(), MustComeMs);

            URLConnection direct;
            QSignalSpy received(&direct, &URLConnection::FileReceived);
            const QString local = dir.filePath(QStringLiteral("direct_") + name);
            direct.SendToFile("GET", url, local, MustComeSeconds);
            QVERIFY(received.wait(MustComeMs));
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
        QVERIFY(peer.waitForFinished(MustComeMs));
        QTRY_COMPARE_WITH_TIMEOUT(client.CheckBox12->text(), QStringLiteral("待機モード"), MustComeMs);
    }

    // The user's road in both copies: the server copy switched on with
    // "/cmd zqh", the client copy connected with "/cmd xjb", an adult-host
    // novel looked up and downloaded in the client copy, its pages and
    // episodes fetched by the server copy; the files are those a copy
    // without the relay writes.
    void anAdultNovelDownloadedThroughTheServerCopy()
    {
        PrefSandbox sandbox;
        QVERIFY(sandbox.isValid());
        FakeSite site;
        QVERIFY(site.start());
        site.useAsHosts();
        FakeSite::Novel novel = FakeSite::sampleNovel(QStringLiteral("n0002bb"), 502, 3);
        novel.adult = true;
        novel.title = QStringLiteral("夜の席");
        novel.writer = QStringLiteral("佐藤");
        site.addNovel(novel);
        const QString address = site.url(FakeSite::Role::Adult, QStringLiteral("/n0002bb/"));
        Pref->NarouCookie = QStringLiteral("userl=abc");
        Pref->TimeOut = MustComeSeconds; // the fetches' time-out, which no fetch here races
        ModeTimer::setSpeedUpForTesting(50);
        ScriptedDesktop desktop;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        // A copy without the relay.
        {
            TestWindow direct;
            QVERIFY2(downloadNovel(direct, address, 3, dir.filePath(QStringLiteral("direct"))),
                     qPrintable(direct.Label7->text()));
        }
        const QMap<QString, QByteArray> expected = filesUnder(dir.filePath(QStringLiteral("direct")));
        QCOMPARE(expected.size(), 4); // the synopsis and three episodes
        const qsizetype directRequests = site.log.size();

        QFile pem(dir.filePath(QStringLiteral("site.pem")));
        QVERIFY(pem.open(QIODevice::WriteOnly));
        pem.write(site.certificate().certificate.toPem());
        pem.close();
        QProcess peer;
        peer.start(QStringLiteral(YK_RELAY_PEER),
                   {QStringLiteral("--window"), pem.fileName(), site.host(FakeSite::Role::General),
                    site.host(FakeSite::Role::Adult), Hosts::current().domain, site.host(FakeSite::Role::Api),
                    site.host(FakeSite::Role::Pdf)});
        QVERIFY(peer.waitForStarted(MustComeMs));
        QVERIFY(QTest::qWaitFor([&] { return peer.canReadLine() || peer.state() != QProcess::Running; }, MustComeMs));
        const QByteArray line = peer.readLine().trimmed();
        QVERIFY2(line.startsWith("listening "), line.constData());
        Relay::timing().listenPort = line.mid(10).toInt();

        TestWindow client;
        client.p_Condition = 1;
        client.TextField2->setText(QStringLiteral("/cmd xjb 127.0.0.1"));
        client.PushButton2->click();
        QCOMPARE(desktop.shown, QStringList{QStringLiteral("OK")});
        QTRY_COMPARE_WITH_TIMEOUT(client.p_Ton, 2, MustComeMs);
        QCOMPARE(client.CheckBox12->text(), QStringLiteral("クライアントモード"));

        QSignalSpy pages(client.relayClient(), &RelayClient::pageArrived);
        QSignalSpy texts(client.relayClient(), &RelayClient::textArrived);
        const bool done = downloadNovel(client, address, 3, dir.filePath(QStringLiteral("relayed")));
        Relay::timing().listenPort = -1;
        QVERIFY2(done, qPrintable(client.Label7->text()));
        QCOMPARE(pages.count(), 2);  // the main page and the text-download form
        QCOMPARE(texts.count(), 3);  // the episodes
        QCOMPARE(filesUnder(dir.filePath(QStringLiteral("relayed"))), expected);
        QCOMPARE(desktop.shown, QStringList{QStringLiteral("OK")});

        // The client asked the API itself; the adult host heard only the
        // server copy, with the client's login.
        const QList<FakeSite::Request> relayed = site.log.mid(directRequests);
        QCOMPARE(relayed.size(), 6);
        QCOMPARE(relayed.first().role, FakeSite::Role::Api);
        for (const FakeSite::Request &r : relayed.mid(1)) {
            QCOMPARE(r.role, FakeSite::Role::Adult);
            QVERIFY(r.header("Cookie").startsWith("userl=abc"));
        }

        peer.terminate();
        QVERIFY(peer.waitForFinished(MustComeMs));
    }
};

QTEST_MAIN(TwoCopiesTest)
#include "tst_twocopies.moc"
