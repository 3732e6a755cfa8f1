// The main window's handlers of the download-to-file client's events, and
// the texts they make.

#include "ScriptedDesktop.h"
#include "TestWindow.h"

#include "filedownload/DownloadSocket.h"
#include "filedownload/TransferProgress.h"
#include "mainwindow/ModeTimer.h"

#include <QtTest>

// Runs the main window's download handlers on a TestWindow and reads back what they leave behind:
// the status text in m_fileDownloadText and the modes of RetryTimer and NextTimer. The error rows
// pair each failure code, and for some codes a server status line, with the exact text that is
// shown. A separate case calls the time-out handler again and again to see when a retry is armed,
// and how a finished transfer starts that count again. The remaining cases call TransferProgress's
// formatters directly, with sizes in bytes and speeds in KB/s, so each expected string can be
// traced by hand.
class HandlersTest : public QObject
{
    Q_OBJECT

private slots:
    // Codes 5 and 9 show the status line they are given, so code 5 with no status leaves the text
    // empty. Code 6 shows its own text and ignores the 416 status it receives. Codes 7 and 8 have
    // no row.
    void errorCodesShowTheirTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << QString() << "Content-Length不明";
        QTest::newRow("1") << 1 << QString() << "Content-Lengthサイズ異常";
        QTest::newRow("2") << 2 << QString() << "URL異常";
        QTest::newRow("3") << 3 << QString() << "ダウンロードフォルダ不明";
        QTest::newRow("4") << 4 << QString() << "ダウンロードファイル不明";
        QTest::newRow("5 without status") << 5 << QString() << "";
        QTest::newRow("5 with 500") << 5 << "500 Internal Server Error" << "500 Internal Server Error";
        QTest::newRow("6") << 6 << "416 Requested Range Not Satisfiable" << "同一ファイル存在";
        QTest::newRow("9") << 9 << "404 Not Found" << "404 Not Found";
        QTest::newRow("10") << 10 << QString() << "プロキシ不正";
        QTest::newRow("11") << 11 << QString() << "タイムアウト";
        QTest::newRow("12") << 12 << QString() << "サイズ制限で制限されました";
        QTest::newRow("13") << 13 << QString() << "リダイレクト制限で制限されました";
        QTest::newRow("14") << 14 << QString() << "BASIC認証エラー";
        QTest::newRow("15") << 15 << QString() << "CRC/MD5不一致";
        QTest::newRow("16") << 16 << QString() << "リダイレクト数制限";
        QTest::newRow("17") << 17 << QString() << "Socket Error";
    }

    void errorCodesShowTheirTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, status);
        TestWindow window;
        // The file and address arguments appear in none of the expected texts.
        window.DownloadSocket1_DownloadError(code, QStringLiteral("f"), QStringLiteral("u"), status);
        QTEST(window.m_fileDownloadText, "text");
        // Only a time-out retries the episode; nothing goes on by itself.
        QCOMPARE(window.RetryTimer->mode(), code == 11 ? int(ModeTimer::Single) : int(ModeTimer::Off));
        // No code arms NextTimer, so no error moves on to a next transfer by itself.
        QCOMPARE(window.NextTimer->mode(), int(ModeTimer::Off));
    }

    void timeOutRetriesAreBounded()
    {
        TestWindow window;
        QList<int> armed;
        for (int i = 0; i < 5; ++i) {
            // The timer is set to Off before every call, so the recorded mode is the one this call
            // set and not one left over from the call before.
            window.RetryTimer->setMode(ModeTimer::Off);
            window.DownloadSocket1_DownloadError(DownloadSocket::TimedOut, QString(), QString(), QString());
            armed << window.RetryTimer->mode();
        }
        // These are raw mode values. The first three time-outs arm a retry, the fourth is refused,
        // and the fifth arms one again.
        QCOMPARE(armed, (QList<int>{1, 1, 1, 0, 1}));
        // A finished transfer starts the count again.
        window.DownloadSocket1_Error();
        // The completion handler arms NextTimer as a single shot.
        QCOMPARE(window.NextTimer->mode(), int(ModeTimer::Single));
        // After the finish, three time-outs in a row each arm a retry, so the count the first loop
        // built up is gone.
        for (int i = 0; i < 3; ++i) {
            window.RetryTimer->setMode(ModeTimer::Off);
            window.DownloadSocket1_DownloadError(DownloadSocket::TimedOut, QString(), QString(), QString());
            QCOMPARE(window.RetryTimer->mode(), int(ModeTimer::Single));
        }
    }

    void progressLine()
    {
        TestWindow window;
        // Before any start there is no speed, so no remaining time either.
        window.DownloadSocket1_I_FileSize(2048 * 1024, 1024 * 1024);
        // Sizes go in as bytes and come out in KB with thousands separators: 2,097,152 / 1024 =
        // 2,048 and 1,048,576 / 1024 = 1,024. The speed slot before " KB/s" stays empty.
        QCOMPARE(window.m_fileDownloadText, QStringLiteral("残：---     KB/s    1,024 KB / 2,048 KB"));
        // A total of -1 means the size is unknown. The remaining-time part is dropped and the
        // total slot shows the unknown-size text, while 3000 bytes rounds to 3 KB.
        window.DownloadSocket1_I_FileSize(-1, 3000);
        QCOMPARE(window.m_fileDownloadText, QStringLiteral(" KB/s    3 KB / サイズ不明"));
        // Starting with 1000 bytes already saved records them as the resume size and stores a
        // start tick above zero. A start of 0 is what speedText treats as not started.
        window.DownloadSocket1_I_DownloadStart(5000, 1000, QStringLiteral("f"));
        QVERIFY(window.p_SpeedTicks > 0);
        QCOMPARE(window.p_AllSpeedResumeSize, 1000.0);
    }

    void speed()
    {
        using TransferProgress::speedText;
        QCOMPARE(speedText(600, 0, 0, 1e6), QString());              // no start yet
        QCOMPARE(speedText(600, 600, 0, 1e6), QString());            // no time has passed
        // Here 600 ticks between start and now make 10 s, so 10,485,760 bytes beyond a resume size
        // of 0 give 10,485,760 / 10 / 1024 = 1024 KB/s.
        QCOMPARE(speedText(660, 60, 0, 10 * 1024 * 1024), QStringLiteral("1024")); // 10 MB in 10 s
        QCOMPARE(speedText(660, 60, 1024 * 1024, 1024 * 1024), QString()); // nothing new since the resume point
    }

    void remainingTime_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("saved");
        QTest::addColumn<qint64>("speed");
        QTest::addColumn<QString>("text");
        QTest::newRow("no speed") << 1e6 << 0.0 << qint64(0) << "残：---";
        // Once saved reaches the total, the result is zero seconds, whatever the speed.
        QTest::newRow("done") << 1e6 << 1e6 << qint64(5) << "残：0秒";
        // Total and saved are in bytes and speed is in KB/s. So 90 × 1024 bytes at 1 KB/s is 90 s,
        // split into 1 minute and 30 seconds. 3700 s is 1 h 1 min 40 s, and that row keeps only
        // the hours and minutes.
        QTest::newRow("90 seconds") << 90.0 * 1024 << 0.0 << qint64(1) << "残：1分30秒";
        QTest::newRow("3700 seconds") << 3700.0 * 1024 << 0.0 << qint64(1) << "残：1時間1分";
        // A saved size above the total, and a time past 10000 hours, both give the same
        // placeholder as having no speed.
        QTest::newRow("saved well beyond the total") << 0.0 << 10.0 * 1024 << qint64(1) << "残：---";
        QTest::newRow("beyond 10000 hours") << 10001.0 * 3600 * 1024 << 0.0 << qint64(1) << "残：---";
    }

    void remainingTime()
    {
        QFETCH(double, total);
        QFETCH(double, saved);
        QFETCH(qint64, speed);
        QTEST(TransferProgress::remainTime(total, saved, speed), "text");
    }

    void kilobytes()
    {
        QCOMPARE(TransferProgress::kilobytes(0), QStringLiteral("0"));
        // 1536 bytes is 1.5 KB and shows as 2, so the value is rounded rather than cut off.
        QCOMPARE(TransferProgress::kilobytes(1536), QStringLiteral("2"));
        QCOMPARE(TransferProgress::kilobytes(1234567.0 * 1024), QStringLiteral("1,234,567"));
    }
};

QTEST_MAIN(HandlersTest)
#include "tst_handlers.moc"
