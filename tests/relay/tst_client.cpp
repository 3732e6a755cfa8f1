#include "RelayScript.h"
#include "ScriptedDesktop.h"
#include "TestWindow.h"
#include "Waits.h"

#include "mainwindow/ModeTimer.h"
#include "mainwindow/TCPSocket.h"
#include "relay/RelayClient.h"
#include "relay/RelayCodec.h"
#include "relay/RelayTiming.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString Url = QStringLiteral("https://novel18.syosetu.com/txtdownload/dlstart/ncode/9/?no=3&hankaku=0&code=utf-8&kaigyo=crlf");

} // namespace

// The client role against a server played by the test.
class ClientTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedDesktop> desktop;
    std::unique_ptr<TestWindow> window;
    std::unique_ptr<RelayScript> server;
    std::unique_ptr<QTemporaryDir> dir;

    void connectWindow()
    {
        server = std::make_unique<RelayScript>();
        window->TCPSocket2->Address = QStringLiteral("127.0.0.1");
        window->TCPSocket2->Port = server->listen();
        window->CheckBox12->setVisible(true);
        window->CheckBox12->setChecked(true);
        window->TCPSocket2->Connect();
    }

    bool link()
    {
        connectWindow();
        if (!server->waitForBytes(Relay::hello().size()))
            return false;
        server->take();
        server->send(Relay::helloAnswer());
        return server->waitForBytes(Relay::modeConfirm().size()) && server->take() == Relay::modeConfirm()
            && window->p_Ton == 2;
    }

    // Sends a text request for a file of the temporary folder and checks its bytes.
    QString requestText(const QString &name)
    {
        const QString file = dir->filePath(name);
        const QByteArray expected = Relay::textFetchRequest(Url.toUtf8(), "userl=abc");
        if (!window->MP_TonSendTextFetch(Url, QStringLiteral("userl=abc"), file))
            return {};
        if (!server->waitForBytes(expected.size()) || server->take() != expected)
            return {};
        return file;
    }

private slots:
    void init()
    {
        // The answer time-out is longer than any wait here (a failing QTRY's
        // too), so that no pass races it and its end of a wait passes for no
        // answer read: only the tests about it shorten it, once the link is up.
        Relay::timing() = Relay::Timing();
        Relay::timing().quietMs = 30;
        Relay::timing().listenPort = 0;
        Relay::timing().answerTimeoutMs = 4 * MustComeMs;
        desktop = std::make_unique<ScriptedDesktop>();
        window = std::make_unique<TestWindow>();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    void cleanup()
    {
        server.reset();
        window.reset();
        desktop.reset();
        dir.reset();
        Relay::timing() = Relay::Timing();
    }

    void helloAndConfirmByteForByte()
    {
        connectWindow();
        QVERIFY(server->waitForClient());
        QVERIFY(server->waitForBytes(9));
        QCOMPARE(server->take(), QByteArray("YMK\x01\x02\x03" "1.0", 9));
        QCOMPARE(window->p_Ton, 0);

        // Any version is taken, and an answer in pieces is read whole.
        const QByteArray answer = QByteArray("YMK\x03\x02\x01" "2.5", 9) + Relay::endMark();
        server->sendInPieces({answer.left(4), answer.mid(4)});
        QVERIFY(server->waitForBytes(6));
        QCOMPARE(server->take(), QByteArray("YMK\x04\x03\x02", 6));
        QCOMPARE(window->p_Ton, 2);
        QCOMPARE(window->CheckBox12->text(), QStringLiteral("クライアントモード"));
    }

    void aPageAnswerInThreePieces()
    {
        QVERIFY(link());
        QSignalSpy pages(window->relayClient(), &RelayClient::pageArrived);
        const QString page = QStringLiteral("https://novel18.syosetu.com/n1234ab/");
        QVERIFY(window->MP_TonSendPageFetch(QStringLiteral("userl=abc; over18=yes"), page));
        const QByteArray request = Relay::pageFetchRequest("userl=abc; over18=yes", page.toUtf8());
        QVERIFY(server->waitForBytes(request.size()));
        QCOMPARE(server->take(), request);

        const QByteArray html = "<html><p class=\"novel_title\">題名</p></html>";
        const QByteArray answer = Relay::pageAnswer(html);
        server->sendInPieces({answer.left(3), answer.mid(3, 20), answer.mid(23)});
        QTRY_COMPARE_WITH_TIMEOUT(pages.count(), 1, MustComeMs);
        QCOMPARE(pages.at(0).at(0).toByteArray(), html);
        QVERIFY(desktop->shown.isEmpty());
    }

    // The answer replaces the file byte for byte (a PDF with the end mark in
    // it too) and the chain goes on through NextTimer.
    void anEpisodeAnswerIsWrittenWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("episode text") << QStringLiteral("N1234AB_3.txt") << QByteArray("第三話\r\n本文\r\n");
        QTest::newRow("PDF edition") << QStringLiteral("N1234AB.pdf")
                                     << QByteArray("%PDF-1.4\n") + Relay::endMark() + QByteArray("\x00\xff%%EOF", 7);
    }
    void anEpisodeAnswerIsWrittenWhole()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, body);
        QVERIFY(link());
        window->p_DownloadStartCheck = true;
        QSignalSpy next(window->NextTimer, &ModeTimer::action);
        const QString file = requestText(name);
        QVERIFY(!file.isEmpty());
        QCOMPARE(window->p_TonDLFile, file);
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older, longer file that must be replaced");
        }
        const QByteArray answer = Relay::textAnswer(body);
        server->sendInPieces({answer.left(7), answer.mid(7, 9), answer.mid(16)});
        QTRY_COMPARE_WITH_TIMEOUT(next.count(), 1, MustComeMs);
        QCOMPARE(RelayScript::readFile(file), body);
        QVERIFY(window->p_TonDLFile.isEmpty());
        QVERIFY(desktop->shown.isEmpty());
    }

    // No file, no next episode, a message; the row keeps no done mark.
    void anEmptyEpisodeAnswerIsAFailure()
    {
        QVERIFY(link());
        window->p_DownloadStartCheck = true;
        QSignalSpy next(window->NextTimer, &ModeTimer::action);
        const QString file = requestText(QStringLiteral("N1234AB_3.txt"));
        server->send(Relay::textAnswer({}));
        QTRY_COMPARE_WITH_TIMEOUT(desktop->shown.size(), 1, MustComeMs);
        QCOMPARE(desktop->shown.at(0), QStringLiteral("中継サーバーが本文を取得できませんでした"));
        QCOMPARE(window->Label7->text(), desktop->shown.at(0));
        QVERIFY(!QFile::exists(file));
        QTest::qWait(50);
        QCOMPARE(next.count(), 0);
        QVERIFY(window->p_TonDLFile.isEmpty());
    }

    // A late answer neither writes nor restarts a cancelled download, and the
    // answer of a request given up is not taken for the next one's.
    void lateAnswersChangeNothing()
    {
        QVERIFY(link());
        QSignalSpy next(window->NextTimer, &ModeTimer::action);
        window->p_DownloadStartCheck = true;
        const QString cancelled = requestText(QStringLiteral("a.txt"));
        window->p_DownloadStartCheck = false; // the user cancelled
        server->send(Relay::textAnswer("late"));
        QTRY_VERIFY_WITH_TIMEOUT(!window->relayClient()->isWaiting(), MustComeMs); // the answer is in
        QTest::qWait(150); // for a file or a next episode, which must not come
        QVERIFY(!QFile::exists(cancelled));
        QCOMPARE(next.count(), 0);

        window->p_DownloadStartCheck = true;
        const QString givenUp = requestText(QStringLiteral("b.txt"));
        const QString current = requestText(QStringLiteral("c.txt"));
        server->send(Relay::textAnswer("for b"));
        QTest::qWait(100);
        server->send(Relay::textAnswer("for c"));
        QTRY_COMPARE_WITH_TIMEOUT(next.count(), 1, MustComeMs);
        QVERIFY(!QFile::exists(givenUp));
        QCOMPARE(RelayScript::readFile(current), QByteArray("for c"));
    }

    void aServerThatNeverAnswers()
    {
        QVERIFY(link());
        Relay::timing().answerTimeoutMs = 300;
        window->p_DownloadStartCheck = true;
        const QString file = requestText(QStringLiteral("N1234AB_3.txt"));
        QTRY_COMPARE_WITH_TIMEOUT(desktop->shown.size(), 1, MustComeMs);
        QCOMPARE(desktop->shown.at(0), QStringLiteral("中継サーバーから応答がありません"));
        QVERIFY(window->p_TonDLFile.isEmpty());
        QVERIFY(!window->relayClient()->isWaiting());

        // Its answer, when it does come, is dropped.
        server->send(Relay::textAnswer("too late"));
        QTest::qWait(150);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(window->p_Ton, 2); // the link itself stays
    }

    // The answer time-out counts from the request, not from the last byte: a
    // server that trickles its answer ends the run, and what comes whole
    // later writes nothing.
    void aTricklingServerEndsTheRun()
    {
        QVERIFY(link());
        Relay::timing().answerTimeoutMs = 400;
        window->p_DownloadStartCheck = true;
        QSignalSpy next(window->NextTimer, &ModeTimer::action);
        const QString file = requestText(QStringLiteral("N1234AB_3.txt"));
        QVERIFY(!file.isEmpty());
        const QByteArray answer = Relay::textAnswer("第三話\r\n本文");
        QList<QByteArray> bytes;
        for (char c : answer)
            bytes.append(QByteArray(1, c));
        server->sendInPieces(bytes, 50);
        QCOMPARE(desktop->shown, QStringList{QStringLiteral("中継サーバーから応答がありません")});
        QTest::qWait(100);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(next.count(), 0);
        QVERIFY(!window->relayClient()->isWaiting());
    }

    // An answer that has come whole is delivered even when the server closes
    // at once, before the pause that would end it; one cut short is not.
    void anAnswerFollowedByAClose_data()
    {
        QTest::addColumn<bool>("page");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("whole");
        QByteArray big(1024 * 1024, '\0');
        for (qsizetype i = 0; i < big.size(); ++i)
            big[i] = char(i * 7 % 251);
        const QByteArray small = QByteArray("第三話\r\n").repeated(50).left(500);
        QTest::newRow("text, 500 bytes") << false << small << true;
        QTest::newRow("text, 1 MiB") << false << big << true;
        QTest::newRow("page, 500 bytes") << true << small << true;
        QTest::newRow("text, end mark missing") << false << small << false;
    }
    void anAnswerFollowedByAClose()
    {
        QFETCH(bool, page);
        QFETCH(QByteArray, body);
        QFETCH(bool, whole);
        Relay::timing().quietMs = MustComeMs; // the close comes well inside the pause
        QVERIFY(link());
        window->p_DownloadStartCheck = true;
        QSignalSpy next(window->NextTimer, &ModeTimer::action);
        QSignalSpy pages(window->relayClient(), &RelayClient::pageArrived);
        QString file;
        QByteArray answer;
        if (page) {
            QVERIFY(window->MP_TonSendPageFetch(QStringLiteral("over18=yes"), QStringLiteral("https://x/n1234ab/")));
            answer = Relay::pageAnswer(body);
        } else {
            file = requestText(QStringLiteral("N1234AB.pdf"));
            QVERIFY(!file.isEmpty());
            answer = Relay::textAnswer(body);
        }
        if (!whole)
            answer.chop(Relay::endMark().size());
        server->send(answer);
        server->close();
        QTRY_COMPARE_WITH_TIMEOUT(window->CheckBox12->text(), QStringLiteral("待機モード"), MustComeMs);
        QCOMPARE(window->p_Ton, 0);
        if (!whole) {
            QCOMPARE(desktop->shown, QStringList{QStringLiteral("中継サーバーとの接続が切れました")});
            QVERIFY(!QFile::exists(file));
            return;
        }
        QVERIFY(desktop->shown.isEmpty());
        if (page) {
            QCOMPARE(pages.count(), 1);
            QCOMPARE(pages.at(0).at(0).toByteArray(), body);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(next.count(), 1, MustComeMs);
            QCOMPARE(RelayScript::readFile(file), body);
        }
    }

    void aServerThatNeverAnswersTheHello()
    {
        Relay::timing().answerTimeoutMs = 300;
        connectWindow();
        QVERIFY(server->waitForBytes(9));
        QVERIFY(server->waitForClose());
        QCOMPARE(window->CheckBox12->text(), QStringLiteral("待機モード"));
        QCOMPARE(desktop->shown, QStringList{QStringLiteral("中継サーバーから応答がありません")});
        QCOMPARE(window->p_Ton, 0);
    }

    // Back to "待機モード"; requests are no longer sent over the relay, so the
    // callers fetch locally.
    void aClosedConnection()
    {
        QVERIFY(link());
        window->p_DownloadStartCheck = true;
        QVERIFY(!requestText(QStringLiteral("N1234AB_3.txt")).isEmpty());
        server->close();
        QTRY_COMPARE_WITH_TIMEOUT(window->CheckBox12->text(), QStringLiteral("待機モード"), MustComeMs);
        QCOMPARE(window->p_Ton, 0);
        QCOMPARE(desktop->shown, QStringList{QStringLiteral("中継サーバーとの接続が切れました")});
        QVERIFY(window->p_TonDLFile.isEmpty());
        QVERIFY(!window->MP_TonSendPageFetch(QStringLiteral("over18=yes"), QStringLiteral("https://x/")));
        QVERIFY(!window->MP_TonSendTextFetch(Url, QString(), dir->filePath(QStringLiteral("x.txt"))));
        QVERIFY(window->p_TonDLFile.isEmpty());
    }

    // The client command given again while an answer is awaited: the new
    // connection cannot answer it, so the run ends instead of waiting.
    void reconnectingWhileWaiting()
    {
        QVERIFY(link());
        window->p_DownloadStartCheck = true;
        QVERIFY(!requestText(QStringLiteral("N1234AB_3.txt")).isEmpty());
        RelayScript other;
        window->TCPSocket2->Close();
        window->TCPSocket2->Port = other.listen();
        window->TCPSocket2->Connect();
        QVERIFY(other.waitForBytes(9));
        QCOMPARE(other.take(), Relay::hello());
        QCOMPARE(desktop->shown, QStringList{QStringLiteral("中継サーバーとの接続が切れました")});
        QVERIFY(window->p_TonDLFile.isEmpty());
        QCOMPARE(window->p_Ton, 2); // until the new hello answer or an error
    }

    void somethingThatIsNotAnAnswerDropsTheConnection()
    {
        QVERIFY(link());
        server->send(QByteArray("HTTP/1.1 200 OK\r\n\r\n") + Relay::endMark());
        QVERIFY(server->waitForClose());
        QCOMPARE(window->CheckBox12->text(), QStringLiteral("待機モード"));
        QCOMPARE(window->p_Ton, 0);
        QVERIFY(desktop->shown.isEmpty());
    }
};

QTEST_MAIN(ClientTest)
#include "tst_client.moc"
