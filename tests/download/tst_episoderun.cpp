/*
 * Drives the download tab's episode run end to end and checks what it leaves behind. Each test
 * sets up the window, presses the download button or calls MP_Download, and waits for the status
 * label. It then compares the requests the site logged, the files in the novel folder, the list's
 * marks and the buttons' state. init starts a fresh site per test, installs a per-episode fault
 * hook that reads the faults table, and records the pause set on every NextTimer action; cleanup
 * ends the site. Batch tests cut the window's own reaction to its timers, so each novel is loaded
 * by hand and the pause before the next one is only observed.
 */
#include "EpisodeSite.h"
#include "RelayScript.h"
#include "Waits.h"

#include "download/DownloadPlan.h"
#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"
#include "mainwindow/TCPSocket.h"
#include "relay/RelayCodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// Wrapped in do/while(false) so the macro is one statement after an if; QSKIP leaves the calling
// test function, so it must be used inside a test slot, before anything that needs saved files.
#define REQUIRE_NAMES()                                                                                        \
    do {                                                                                                       \
        if (!namesBuilt())                                                                                     \
            QSKIP("episode file names are not built yet");                                                     \
    } while (false)

// The episode run of the download tab against a TLS server on 127.0.0.1: the
// window is set up as the page readers leave it (episode rows, the form's
// action and option values, the novel's fields), then driven by its buttons.
class EpisodeRunTest : public QObject, public EpisodeSiteTest
{
    Q_OBJECT

private:
    // Consulted by the fault hook set in init; an episode number with no entry gets the site's
    // normal answer. Cleared in init and by tests that let the site recover.
    QHash<int, TestServer::Reply> faults; // by episode number
    QList<int> pauses;                    // asked for after each completed episode; -1: none
    // Served by the PDF host; pdfEdition compares the saved file with these bytes exactly.
    const QByteArray pdfBytes = QByteArray("%PDF-1.4\n《ルビ》［＃x］&amp;\r\n\x00\xff\x01", 37);

    // What the page readers leave, with a second option in each of the
    // form's menus (the code menu on it) and a synopsis.
    void loadNovel(int episodes, const QString &ncode = Ncode, const QString &title = Title)
    {
        // The base loader fills the episode rows, form values and novel fields; the lines below
        // add a second value to each of the form's three value lists, matching the item added to
        // each menu.
        EpisodeSiteTest::loadNovel(partTitles(episodes), ncode, title);
        window->p_hankaku << QStringLiteral("1");
        window->p_code << QStringLiteral("sjis");
        window->p_kaigyou << QStringLiteral("lf");
        // Each menu gets a second item so that picking index 1 selects the second value appended
        // above.
        for (QComboBox *popup : {window->PopupMenu1, window->PopupMenu2, window->PopupMenu3})
            popup->addItem(QStringLiteral("b"));
        // Only the code menu moves to its second item. So in wholeNovel the request carries
        // code=sjis from the appended values, while hankaku and kaigyo keep each menu's first
        // value (hankaku=0, kaigyo=crlf).
        window->PopupMenu2->setCurrentIndex(1);
        window->p_arasuji = QStringLiteral("あらすじ 123");
    }

    // Returns the trimmed value of the first line whose text before its first colon equals name,
    // ignoring case, or an empty array when none does. For example, the line "Cookie: userl=abc\r"
    // gives "userl=abc", since trimming drops the '\r' left by splitting on '\n'.
    static QByteArray header(const QByteArray &request, const QByteArray &name)
    {
        // The request line is scanned too, but a header name is never matched against it because
        // its text before any colon is not a header name.
        for (const QByteArray &line : request.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            // colon > 0 skips lines with no colon or one that starts with a colon.
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        // An empty result cannot be told apart from a header sent with an empty value; the tests
        // compare with QByteArray() to mean "not sent".
        return {};
    }

    // The pause before a batch's next novel, held: when it ends the window
    // does not go on, and the test still sees that it was set going, however
    // soon the sped-up timer ends it.
    bool nextNovelPauseEnded = false;
    // Must be called before the run reaches the end of a novel, or the window's own handler may
    // already have started the next one.
    void holdTheNextNovel()
    {
        // Removes every connection from AutoNextTimer's action to the window, so the next novel is
        // never started automatically.
        disconnect(window->AutoNextTimer, &ModeTimer::action, window, nullptr);
        // The flag records that the pause ran out, so a check made after the sped-up timer stopped
        // still sees the pause.
        connect(window->AutoNextTimer, &ModeTimer::action, this, [this] { nextNovelPauseEnded = true; });
    }
    // True while the pause runs or after it ended; tests that expect more than one pause reset
    // nextNovelPauseEnded between novels.
    bool nextNovelPauseStarted() const { return window->AutoNextTimer->isRunning() || nextNovelPauseEnded; }

    // The file-name feature lives apart; without it no episode can be saved.
    bool namesBuilt() const { return !window->MP_FileName(QStringLiteral("00001"), QString(), 0, false).isEmpty(); }

private slots:
    // The speed-up is set once for the whole run. Periods read back stay the nominal ones (1000,
    // 5000, 10000 and so on), so only real waiting is shortened.
    void initTestCase()
    {
        ModeTimer::setSpeedUpForTesting(50);
    }

    // Runs before each test row, so state a test changes, such as a rewired fault hook or a
    // cleared host, does not leak into the next.
    void init()
    {
        // Cleared before the site starts, so the hook installed below never sees a previous test's
        // faults.
        faults.clear();
        // Reset here because holdTheNextNovel only sets the flag and never clears it.
        nextNovelPauseEnded = false;
        QVERIFY(startEpisodeSite());
        // Called with each requested episode number; a returned reply replaces the site's normal
        // answer for that request.
        episodeSite->fault = [this](int number) -> std::optional<TestServer::Reply> {
            if (faults.contains(number))
                return faults.value(number);
            return std::nullopt;
        };
        episodeSite->pdfBytes = pdfBytes;
        // Puts the fourth menu back on its first item before each test.
        window->PopupMenu4->setCurrentIndex(0);
        pauses.clear();
        // NextTimer's action fires after each completed episode. The entry is the period of
        // DownloadTimer1 at that moment, or -1 when it is not running. For a 12-episode run this
        // gives 12 entries, the last being -1 because nothing follows episode 12.
        connect(window->NextTimer, &ModeTimer::action, this, [this] {
            pauses << (window->DownloadTimer1->isRunning() ? window->DownloadTimer1->period() : -1);
        });
    }

    void cleanup() { endEpisodeSite(); }

    // The expected pauses differ only in the ordinary gap (1000 against 10 when hidden); both rows
    // expect 5000 after episodes 9 and 11.
    void wholeNovel_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QList<int>>("expectedPauses");
        QTest::newRow("normal") << false
                                << QList<int>{1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 5000, 1000, 5000, -1};
        QTest::newRow("hidden mode") << true << QList<int>{10, 10, 10, 10, 10, 10, 10, 10, 5000, 10, 5000, -1};
    }
    void wholeNovel()
    {
        QFETCH(bool, hidden);
        REQUIRE_NAMES();
        // Set before loadNovel and the click, so the run reads the hidden mode from its start.
        window->p_WanpakuCheck = hidden;
        window->CheckBox1->setChecked(true);
        window->RadioButton3->setChecked(true);
        loadNovel(12);
        QDir().mkpath(novelFolder());
        // A stale synopsis file of 500 bytes. The check below that the file equals the converted
        // synopsis proves it is overwritten, not extended.
        QFile oldSynopsis(QDir(novelFolder()).filePath(QStringLiteral("#あらすじ_n0001aa.txt")));
        QVERIFY(oldSynopsis.open(QIODevice::WriteOnly));
        oldSynopsis.write(QByteArray(500, 'x')); // replaced, not appended to
        oldSynopsis.close();

        window->PushButton1->click();
        // The flags and labels are set synchronously by the click, before any request completes.
        QCOMPARE(window->p_SingleDownloadCheck, true);
        QCOMPARE(window->PushButton1->text(), QStringLiteral("キャンセル"));
        QCOMPARE(window->Label7->text(), QStringLiteral("ダウンロード中"));
        waitForStatus(QStringLiteral("ダウンロード終了"));

        // QTEST compares against the current row's expectedPauses column.
        QTEST(pauses, "expectedPauses");
        QCOMPARE(requestedEpisodes(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        const QByteArray first = site->requests.first();
        // Only the first request's line is checked; the query starts at no=1, with the form values
        // chosen by the menus in loadNovel.
        QVERIFY(first.startsWith("GET /txtdownload/dlstart/ncode/1234/?no=1&hankaku=0&code=sjis&kaigyo=crlf HTTP/1.1"));
        QCOMPARE(header(first, "User-Agent"),
                 QByteArray("Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko / ja-JP"));
        QCOMPARE(header(first, "Cookie"), QByteArray("userl=abc"));
        // The empty result means no Referer header was sent.
        QCOMPARE(header(first, "Referer"), QByteArray());

        for (int number = 1; number <= 12; ++number) {
            QFile file(episodeFile(number));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            // The rewrite may change the rest.
            QVERIFY(file.readAll().startsWith(EpisodeSite::episodeBody(number).left(3)));
            // Row index is episode number minus one; the first column holds the done mark.
            QCOMPARE(window->Listbox1->cell(number - 1, 0), QStringLiteral("✓"));
        }
        // The synopsis file holds the converted copy; the field keeps the text as read.
        QFile synopsis(QDir(novelFolder()).filePath(QStringLiteral("#あらすじ_n0001aa.txt")));
        QVERIFY(synopsis.open(QIODevice::ReadOnly));
        QCOMPARE(synopsis.readAll(), window->MP_ConvertText(QStringLiteral("あらすじ 123")));
        QCOMPARE(window->p_arasuji, QStringLiteral("あらすじ 123"));

        // After the run the bar is hidden but keeps its last value, one step per episode (12
        // here).
        QVERIFY(window->ProgressBar1->isHidden());
        QCOMPARE(window->ProgressBar1->value(), 12);
        QCOMPARE(window->PushButton1->text(), QStringLiteral("ダウンロード"));
        QVERIFY(!window->p_SingleDownloadCheck);
        QVERIFY(!window->p_DownloadStartCheck);
        QVERIFY(window->p_DownloadCompleteCheck);
        // desktop->shown collects the messages shown to the user; a normal run shows none.
        QVERIFY(desktop->shown.isEmpty());
    }

    void differenceSkipsExistingFiles()
    {
        REQUIRE_NAMES();
        // Selects the difference download, which skips episodes whose file already exists.
        window->RadioButton1->setChecked(true);
        loadNovel(4);
        QDir().mkpath(novelFolder());
        // Episodes 1 and 2 get placeholder files, so only 3 and 4 are requested and the
        // placeholders must survive unchanged.
        for (int number : {1, 2}) {
            QFile existing(episodeFile(number));
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("kept");
        }
        window->PushButton1->click();
        waitForStatus(QStringLiteral("ダウンロード終了"));
        QCOMPARE(requestedEpisodes(), (QList<int>{3, 4}));
        // The two pauses belong to the two completed episodes: 1000 after episode 3, then -1 after
        // episode 4, since nothing follows.
        QCOMPARE(pauses, (QList<int>{1000, -1})); // the skips pause 10 ms without a completion
        QFile kept(episodeFile(1));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));

        // A second start over the complete folder requests nothing.
        site->requests.clear();
        // Without this the old "ダウンロード終了" would satisfy waitForStatus at once, before the second
        // run had finished.
        window->Label7->clear();
        // Reloading the rows clears the marks, so the mark on row 3 below must come from the
        // second run.
        loadNovel(4);
        window->PushButton1->click();
        waitForStatus(QStringLiteral("ダウンロード終了"));
        QVERIFY(site->requests.isEmpty());
        QCOMPARE(window->Listbox1->cell(3, 0), QStringLiteral("✓"));
    }

    // A form action without its trailing "/" still names each file by its
    // row's episode number (the request address is never read back).
    void actionWithoutTrailingSlash()
    {
        REQUIRE_NAMES();
        loadNovel(3);
        // Drops the trailing "/"; the request then reads "/ncode/1234?no=1&" with no slash before
        // the query, while files are still named by row.
        window->p_DownloadHost.chop(1);
        window->PushButton1->click();
        waitForStatus(QStringLiteral("ダウンロード終了"));
        QCOMPARE(requestedEpisodes(), (QList<int>{1, 2, 3}));
        QVERIFY(site->requests.at(0).contains("/ncode/1234?no=1&"));
        for (int number : {1, 2, 3}) {
            QFile file(episodeFile(number));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            // The whole body is compared here, unlike in wholeNovel.
            QCOMPARE(file.readAll(), EpisodeSite::episodeBody(number));
        }
    }

    void fromTheSelectedRow()
    {
        REQUIRE_NAMES();
        // Selects the run from the selected row onward.
        window->RadioButton2->setChecked(true);
        loadNovel(8);
        // Row index 5 is episode 6, so only episodes 6, 7 and 8 are requested.
        window->Listbox1->setListIndex(5);
        window->PushButton1->click();
        waitForStatus(QStringLiteral("ダウンロード終了"));
        QCOMPARE(requestedEpisodes(), (QList<int>{6, 7, 8}));
        // Rows 0 to 4 are marked too, although nothing was fetched for them.
        for (int row = 0; row < 8; ++row)
            QCOMPARE(window->Listbox1->cell(row, 0), QStringLiteral("✓"));
        // Episode 5 was before the selected row, so no file exists for it.
        QVERIFY(!QFile::exists(episodeFile(5)));
    }

    void cancelAndResume()
    {
        REQUIRE_NAMES();
        window->RadioButton1->setChecked(true);
        loadNovel(6);
        // Cancel in the pause after the third episode.
        connect(window->NextTimer, &ModeTimer::action, this, [this] {
            if (window->Listbox1->cell(2, 0) == QStringLiteral("✓") && window->Listbox1->cell(3, 0).isEmpty()
                && window->PushButton1->text() == QStringLiteral("キャンセル"))
                window->PushButton1->click();
        });
        window->PushButton1->click();
        waitForStatus(QStringLiteral("ダウンロード中断"));
        // Gives any late request time to reach the site before the requests are counted.
        QTest::qWait(100);
        QCOMPARE(requestedEpisodes(), (QList<int>{1, 2, 3}));
        QVERIFY(window->ProgressBar1->isHidden());
        QVERIFY(!window->p_SingleDownloadCheck);
        QCOMPARE(window->PushButton1->text(), QStringLiteral("ダウンロード"));

        // The difference mode set above makes the resumed run request only 4 to 6;
        // requestedEpisodes keeps the first run's numbers, hence 1 to 6 in total.
        window->PushButton1->click();
        waitForStatus(QStringLiteral("ダウンロード終了"));
        QCOMPARE(requestedEpisodes(), (QList<int>{1, 2, 3, 4, 5, 6}));
    }

    // Every fault is put on episode 2, so episode 1 always succeeds first and the status names
    // "No.2".
    void failedEpisodeEndsTheRun_data()
    {
        QTest::addColumn<TestServer::Reply>("reply");
        QTest::addColumn<QString>("status");
        QTest::newRow("500") << TestServer::Reply{{TestServer::answer("HTTP/1.1 500 Internal Server Error", {},
                                                                       "<html>error</html>")}}
                             << QStringLiteral("エラー 500 (No.2)");
        QTest::newRow("404") << TestServer::Reply{{TestServer::answer("HTTP/1.1 404 Not Found", {}, "missing")}}
                             << QStringLiteral("エラー 404 (No.2)");
        QTest::newRow("empty body") << TestServer::Reply{{TestServer::answer("HTTP/1.1 200 OK", {}, QByteArray())}}
                                    << QStringLiteral("エラー 空の応答 (No.2)");
        // The headers promise 1000 bytes, then the connection closes after a few.
        QTest::newRow("closed in the body")
            << TestServer::Reply{{QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npart of it")}}
            << QStringLiteral("エラー 通信失敗 (No.2)");
        // No pieces and no close: the site never answers, so only the time-out ends the fetch.
        QTest::newRow("stalled") << TestServer::Reply{{}, false} << QStringLiteral("エラー 通信失敗 (No.2)");
    }
    void failedEpisodeEndsTheRun()
    {
        QFETCH(TestServer::Reply, reply);
        QFETCH(QString, status);
        REQUIRE_NAMES();
        // The fetches' time-out is long, but for the stalled episode's fetch:
        // it is made short as episode 1 is asked for, so that no fetch that
        // must succeed races it.
        Pref->TimeOut = MustComeSeconds;
        // Matches only the "stalled" row, the one reply with no pieces that leaves the connection
        // open.
        if (reply.pieces.isEmpty() && !reply.close) {
            // Replaces init's hook for this row only; it still reads faults, so episode 2's stall
            // is served.
            episodeSite->fault = [this](int number) -> std::optional<TestServer::Reply> {
                if (number == 1)
                    Pref->TimeOut = 1;
                return faults.contains(number) ? std::optional<TestServer::Reply>(faults.value(number)) : std::nullopt;
            };
        }
        window->RadioButton1->setChecked(true);
        loadNovel(4);
        // Inserted after the hook is set, so episode 2 is the only faulty one.
        faults.insert(2, reply);

        window->PushButton1->click();
        // A prefix match, since the label may carry text after the status.
        QTRY_VERIFY_WITH_TIMEOUT(window->Label7->text().startsWith(status), MustComeMs);
        QTest::qWait(100);
        QCOMPARE(requestedEpisodes(), (QList<int>{1, 2}));
        QVERIFY(QFile::exists(episodeFile(1)));
        QVERIFY(!QFile::exists(episodeFile(2)));
        // Exactly one file in the folder: no partial file was left for the failed episode 2.
        QCOMPARE(QDir(novelFolder()).entryList(QDir::Files).size(), 1);
        QCOMPARE(window->Listbox1->cell(0, 0), QStringLiteral("✓"));
        QCOMPARE(window->Listbox1->cell(1, 0), QString());
        QVERIFY(!window->p_DownloadStartCheck);
        QVERIFY(!window->p_SingleDownloadCheck);
        QVERIFY(window->ProgressBar1->isHidden());
        QCOMPARE(window->PushButton1->text(), QStringLiteral("ダウンロード"));
        // The button must be usable again so the run can be restarted below.
        QVERIFY(window->PushButton1->isEnabled());

        // Once the site answers again the run resumes where it stopped.
        faults.clear();
        // Restored because the stalled row's hook set the time-out to 1 during the first run.
        Pref->TimeOut = MustComeSeconds;
        window->PushButton1->click();
        waitForStatus(QStringLiteral("ダウンロード終了"));
        // Episode 2 appears twice, once failed and once fetched; episode 1 is not fetched again
        // because its file exists under the difference mode.
        QCOMPARE(requestedEpisodes(), (QList<int>{1, 2, 2, 3, 4}));
        QFile second(episodeFile(2));
        QVERIFY(second.open(QIODevice::ReadOnly));
        QVERIFY(second.readAll().startsWith(EpisodeSite::episodeBody(2).left(3)));
    }

    void refusedConnection()
    {
        REQUIRE_NAMES();
        loadNovel(2);
        // Takes a port that a TestServer listened on. The server goes out of scope before the
        // click, so the connection is refused.
        quint16 deadPort = 0;
        {
            TestServer gone;
            QVERIFY(gone.listen());
            deadPort = gone.port();
        }
        // Points the form's action at the closed port; the first episode's fetch fails.
        window->p_DownloadHost = QStringLiteral("https://127.0.0.1:%1/txtdownload/").arg(deadPort);
        window->PushButton1->click();
        QTRY_VERIFY_WITH_TIMEOUT(window->Label7->text().startsWith(QStringLiteral("エラー 通信失敗 (No.1)")), MustComeMs);
        QVERIFY(!window->p_DownloadStartCheck);
        // Nothing was saved in the novel folder after a refused first episode.
        QVERIFY(QDir(novelFolder()).entryList(QDir::Files).isEmpty());
    }

    void setupFailuresEndWithAMessage()
    {
        REQUIRE_NAMES();
        // The relay route without a connected relay.
        loadNovel(2);
        // These two values, without a connected relay, send the run to the relay route, which
        // fails before any request.
        window->p_Ton = 2;
        window->p_Novel18check = true;
        window->PushButton1->click();
        // Each failure shows exactly one message; the count grows by one per case: 1, 2, then 3.
        QCOMPARE(desktop->shown.size(), 1);
        QVERIFY(window->Label7->text().startsWith(QStringLiteral("エラー 中継")));
        QVERIFY(!window->p_DownloadStartCheck);
        QVERIFY(!window->p_SingleDownloadCheck);
        QCOMPARE(window->PushButton1->text(), QStringLiteral("ダウンロード"));
        QVERIFY(site->requests.isEmpty());

        // No form read: nothing to request from.
        window->p_Ton = 0;
        window->p_DownloadHost.clear();
        window->PushButton1->click();
        QCOMPARE(desktop->shown.size(), 2);
        QVERIFY(!window->p_SingleDownloadCheck);

        // A download folder that cannot be made.
        loadNovel(2);
        // A plain file is made where a folder is needed, so a folder below it cannot be created.
        QFile blocker(QDir(downloads->path()).filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Pref->DLFolder = blocker.fileName() + QStringLiteral("/below");
        window->PushButton1->click();
        QCOMPARE(desktop->shown.size(), 3);
        QVERIFY(desktop->shown.last().contains(QStringLiteral("ダウンロードフォルダ")));
        QVERIFY(!window->p_SingleDownloadCheck);
        QVERIFY(site->requests.isEmpty());
    }

    // Needs no REQUIRE_NAMES, since no file is ever saved.
    void serviceStateBlocksTheButton()
    {
        loadNovel(2);
        // Both condition values must leave the run unstarted.
        for (int condition : {0, 2}) {
            window->p_Condition = condition;
            window->PushButton1->click();
            QVERIFY(!window->p_SingleDownloadCheck);
            QVERIFY(!window->p_DownloadStartCheck);
        }
        // Lets any stray request reach the site before the log is checked.
        QTest::qWait(50);
        QVERIFY(site->requests.isEmpty());
        // The author folder was not created, so nothing was touched on disk.
        QVERIFY(!QDir(downloads->path()).exists(QStringLiteral("作者Ａ")));
    }

    void secondSiteEpisodes()
    {
        REQUIRE_NAMES();
        loadNovel(2);
        window->p_KakuyomuCheck = true;
        // The second site's runs fetch each row's own address instead of using the form's action.
        window->p_DownloadHost = QStringLiteral("カクヨミホストダミー");
        window->p_hankaku.clear(); // never read for the second site
        for (int row = 0; row < 2; ++row)
            window->Listbox1->setCell(row, 3, QStringLiteral("https://%1/works/7/episodes/%2?no=%3")
                                                  .arg(site->hostPort()).arg(100 + row).arg(row + 1));
        window->PushButton1->click();
        // Only the first request is awaited; the test ends while the run is still going.
        QTRY_COMPARE_WITH_TIMEOUT(site->requests.size(), 1, MustComeMs);
        QVERIFY(site->requests.first().startsWith("GET /works/7/episodes/100?no=1 HTTP/1.1"));
        QCOMPARE(header(site->requests.first(), "Cookie"), QByteArray()); // the login stays with the site
        QCOMPARE(window->Label7->text(), QStringLiteral("ダウンロード中"));
        QVERIFY(desktop->shown.isEmpty());
    }

    void pdfEdition()
    {
        REQUIRE_NAMES();
        // Selects the PDF edition and the difference download; the text-only options do not apply.
        window->RadioButton5->setChecked(true);
        window->RadioButton1->setChecked(true);
        window->CheckBox1->setChecked(false);
        // A mixed-case ncode, which appears unchanged in the PDF path checked below.
        loadNovel(3, QStringLiteral("N0001Aa"));
        window->PushButton1->click();
        QVERIFY(window->p_PDF_DownloadCheck);
        // A maximum of 0 makes the bar show busy rather than a step count for the single PDF
        // fetch.
        QCOMPARE(window->ProgressBar1->maximum(), 0);
        waitForStatus(QStringLiteral("ダウンロード終了"));

        QCOMPARE(pdfHost->requests.size(), 1);
        QVERIFY(pdfHost->requests.first().startsWith("GET /N0001Aa/main.pdf HTTP/1.1"));
        QCOMPARE(header(pdfHost->requests.first(), "Cookie"), QByteArray()); // the login stays with the site
        // Only the PDF is fetched; no episode is requested.
        QVERIFY(site->requests.isEmpty());
        // The same file-name function with its last argument true gives the PDF's name.
        const QString name = window->MP_FileName(QStringLiteral("テスト小説"), QString(), 0, true);
        QVERIFY(name.endsWith(QStringLiteral(".pdf")));
        QFile pdf(QDir(novelFolder()).filePath(name));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QCOMPARE(pdf.readAll(), pdfBytes);
        // The PDF download leaves the episode rows unmarked.
        for (int row = 0; row < 3; ++row)
            QCOMPARE(window->Listbox1->cell(row, 0), QString());
        QVERIFY(!window->p_PDF_DownloadCheck);
        QVERIFY(window->ProgressBar1->isHidden());

        // In a batch the next novel follows after 10 seconds; an existing
        // file is not fetched again under the difference download.
        window->p_AutoDownloadCheck = true;
        holdTheNextNovel();
        // Set to a different value first, so the 10000 read below must have been set by this run.
        window->AutoNextTimer->setPeriod(180000);
        window->Listbox2->addRow({QStringLiteral("次"), QStringLiteral("w"), QStringLiteral("N0002BB"), QString(),
                                  QString(), QString(), QStringLiteral("n0002bb")});
        // Called directly, as the batch does, rather than through the button.
        window->MP_Download();
        waitForStatus(QStringLiteral("ダウンロード終了"));
        // Still one request: the existing PDF was not fetched again.
        QCOMPARE(pdfHost->requests.size(), 1);
        QVERIFY(nextNovelPauseStarted());
        QCOMPARE(window->AutoNextTimer->period(), 10000);
        // Both timers are stopped so nothing fires after the test ends.
        window->AutoNextTimer->setMode(ModeTimer::Off);
        window->CountDownTimer->setMode(ModeTimer::Off);
    }

    void pdfMenu()
    {
        const QList<QWidget *> textOnly{window->PopupMenu1, window->PopupMenu2, window->PopupMenu3,
                                        window->RadioButton1, window->RadioButton2, window->RadioButton3};
        // false disables every text-only control; true enables them all again.
        window->MP_PDF_Menu_Check(false);
        for (QWidget *control : textOnly)
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        window->MP_PDF_Menu_Check(true);
        for (QWidget *control : textOnly)
            QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
    }

    // The novels of a batch as the lookup and the form reader start them
    // (the batch start and the taking of queued novels are tested with the
    // queue): each novel's end leads to the pause, a failed one is skipped,
    // the last one ends the batch.
    void batchSkipsAFailedNovel()
    {
        REQUIRE_NAMES();
        window->RadioButton3->setChecked(true);
        // Two queued novels; column 2 holds the code in capitals and column 6 in lower case.
        for (const char *code : {"n0002bb", "n0003cc"})
            window->Listbox2->addRow({QStringLiteral("t"), QStringLiteral("w"), QString::fromLatin1(code).toUpper(),
                                      QString(), QString(), QString(), QString::fromLatin1(code)});
        window->p_AutoDownloadCheck = true;
        // The countdown's own display is tested with the queue; here it would
        // replace the status line before it is read.
        disconnect(window->CountDownTimer, &ModeTimer::action, window, nullptr);
        holdTheNextNovel();
        // Stands in for the queue: it checks the pause, resets the flag for the next novel, stops
        // both timers and drops the queue's first row.
        auto nextNovel = [this] {
            QVERIFY(nextNovelPauseStarted());
            nextNovelPauseEnded = false;
            window->AutoNextTimer->setMode(ModeTimer::Off);
            window->CountDownTimer->setMode(ModeTimer::Off);
            window->Listbox2->removeRow(0);
        };

        loadNovel(2, QStringLiteral("n0001aa"), QStringLiteral("一"));
        window->MP_Download();
        // The batch shows its own status and disables the single-download button.
        QCOMPARE(window->Label7->text(), QStringLiteral("一括ダウンロード中"));
        QVERIFY(!window->PushButton1->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(nextNovelPauseStarted(), MustComeMs);
        // After a successful novel the pause is two minutes; after a skipped one, one minute.
        QCOMPARE(window->AutoNextTimer->period(), 2 * 60 * 1000);
        QVERIFY(window->CountDownTimer->isRunning());
        QVERIFY(QFile::exists(episodeFile(2, QStringLiteral("一"))));
        nextNovel();

        // The second novel's first episode fails: the novel is skipped.
        faults.insert(1, TestServer::Reply{{TestServer::answer("HTTP/1.1 503 Service Unavailable", {}, "busy")}});
        loadNovel(2, QStringLiteral("n0002bb"), QStringLiteral("二"));
        window->MP_Download();
        QTRY_VERIFY_WITH_TIMEOUT(nextNovelPauseStarted(), MustComeMs);
        QCOMPARE(window->Label7->text(), QStringLiteral("エラー 503 (No.1)"));
        QCOMPARE(window->AutoNextTimer->period(), 60 * 1000);
        // The batch stays on after a failed novel.
        QVERIFY(window->p_AutoDownloadCheck);
        // Nothing was saved for the failed novel.
        QVERIFY(QDir(novelFolder(QStringLiteral("二"))).entryList(QDir::Files).isEmpty());
        faults.clear();
        nextNovel();

        loadNovel(2, QStringLiteral("n0003cc"), QStringLiteral("三"));
        window->MP_Download();
        // The last novel ends the batch: the flag is cleared, the batch button shows its label
        // again and the episode list is emptied.
        waitForStatus(QStringLiteral("一括ダウンロード完了"));
        QVERIFY(!window->p_AutoDownloadCheck);
        QVERIFY(QFile::exists(episodeFile(2, QStringLiteral("三"))));
        QCOMPARE(window->PushButton10->text(), QStringLiteral("一括ダウンロード"));
        QCOMPARE(window->Listbox1->rowCount(), 0);
    }

    // A second-site episode that cannot be written ends the run at once
    // (nothing written, the row unmarked, the buttons idle); in a batch the
    // novel is skipped instead.
    void secondSiteWriteFailureEndsTheRun_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::newRow("single run") << false;
        QTest::newRow("batch") << true;
    }
    void secondSiteWriteFailureEndsTheRun()
    {
        REQUIRE_NAMES();
        QFETCH(bool, batch);
        window->RadioButton3->setChecked(true);
        loadNovel(2);
        window->p_KakuyomuCheck = true;
        for (int row = 0; row < 2; ++row)
            window->Listbox1->setCell(row, 3, QStringLiteral("https://%1/works/7/episodes/%2?no=%3")
                                                  .arg(site->hostPort()).arg(100 + row).arg(row + 1));
        // A folder where the first episode's file belongs: it cannot be written.
        QVERIFY(QDir().mkpath(episodeFile(1)));
        if (batch) {
            // Only the batch row needs the timers held, since only a batch goes on to the pause.
            disconnect(window->CountDownTimer, &ModeTimer::action, window, nullptr);
            holdTheNextNovel();
            window->p_AutoDownloadCheck = true;
            window->Listbox2->addRow({QStringLiteral("t"), QStringLiteral("w"), QStringLiteral("N0002BB"), QString(),
                                      QString(), QString(), QStringLiteral("n0002bb")});
        }
        window->MP_Download();
        const QString failure = QStringLiteral("エラー ファイルを書き込めませんでした");
        waitForStatus(failure);
        QVERIFY(!window->p_DownloadStartCheck);
        QCOMPARE(window->Listbox1->cell(0, 0), QString());
        QVERIFY(QFileInfo(episodeFile(1)).isDir());
        if (batch) {
            // In a batch the failure shows no message; the novel is skipped and the pause begins.
            QVERIFY(desktop->shown.isEmpty());
            QVERIFY(window->p_AutoDownloadCheck);
            QVERIFY(nextNovelPauseStarted());
            window->AutoNextTimer->setMode(ModeTimer::Off);
        } else {
            QCOMPARE(desktop->shown.size(), 1);
            QVERIFY(desktop->shown.first().startsWith(QStringLiteral("ファイルを書き込めませんでした。\n")));
            QCOMPARE(window->PushButton1->text(), QStringLiteral("ダウンロード"));
            QVERIFY(window->PushButton1->isEnabled());
        }
        QTest::qWait(100);
        // Exactly one request: the run stopped after the first episode's write failed.
        QCOMPARE(site->requests.size(), 1);
    }

    // A relayed episode the other copy could not fetch skips the novel of a
    // batch; the batch goes on with the next queued novel.
    void relayFailureSkipsTheNovelOfABatch()
    {
        REQUIRE_NAMES();
        // RelayScript plays the relay's side of the connection.
        RelayScript relay;
        window->TCPSocket2->Address = QStringLiteral("127.0.0.1");
        window->TCPSocket2->Port = relay.listen();
        window->CheckBox12->setChecked(true);
        window->TCPSocket2->Connect();
        // The handshake must finish before the run: the hello is read, its bytes are taken, and
        // the answer is sent; p_Ton reaching 2 shows the window took it.
        QVERIFY(relay.waitForBytes(Relay::hello().size()));
        relay.take();
        relay.send(Relay::helloAnswer());
        QTRY_COMPARE_WITH_TIMEOUT(window->p_Ton, 2, MustComeMs);
        // Discards whatever the window sent after the handshake, so the next bytes waited for
        // belong to the episode request.
        relay.take();

        disconnect(window->CountDownTimer, &ModeTimer::action, window, nullptr);
        holdTheNextNovel();
        window->RadioButton3->setChecked(true);
        loadNovel(2);
        // Routes this novel's episodes through the relay.
        window->p_Novel18check = true;
        window->p_AutoDownloadCheck = true;
        window->Listbox2->addRow({QStringLiteral("t"), QStringLiteral("w"), QStringLiteral("N0002BB"), QString(),
                                  QString(), QString(), QStringLiteral("n0002bb")});
        window->MP_Download();
        QVERIFY(relay.waitForBytes(1));
        // Lets the whole request arrive before it is taken.
        QTest::qWait(50);
        relay.take();
        // An empty text answer means the relay could not fetch the episode.
        relay.send(Relay::textAnswer(QByteArray()));

        waitForStatus(QStringLiteral("エラー 中継サーバーが本文を取得できませんでした"));
        QVERIFY(desktop->shown.isEmpty());
        QVERIFY(window->p_AutoDownloadCheck);
        QVERIFY(nextNovelPauseStarted());
        // The queued row is still there, since the held pause never starts the next novel.
        QCOMPARE(window->Listbox2->rowCount(), 1);
        QCOMPARE(window->Listbox1->cell(0, 0), QString());
        QVERIFY(!QFile::exists(episodeFile(1)));
        // The failed relay fetch is not retried against the site directly.
        QVERIFY(site->requests.isEmpty()); // nothing fetched here instead
        window->AutoNextTimer->setMode(ModeTimer::Off);
    }

    void emptyEpisodeListEndsTheNovel()
    {
        // Batch mode with a queued novel, so ending the novel leads to the pause.
        window->p_AutoDownloadCheck = true;
        window->Listbox2->addRow({QStringLiteral("t"), QStringLiteral("w"), QStringLiteral("N0002BB"), QString(),
                                  QString(), QString(), QStringLiteral("n0002bb")});
        // Zero episodes: there is nothing to fetch.
        loadNovel(0);
        window->MP_Download();
        // Checked with no wait: with an empty list, MP_Download ends the novel and starts the
        // pause before it returns.
        QVERIFY(window->AutoNextTimer->isRunning());
        QCOMPARE(window->Label7->text(), QStringLiteral("ダウンロード終了"));
        // Both timers are stopped, because this test does not hold the next novel and their
        // handlers are still connected.
        window->AutoNextTimer->setMode(ModeTimer::Off);
        window->CountDownTimer->setMode(ModeTimer::Off);
        QVERIFY(site->requests.isEmpty());
    }
};

QTEST_MAIN(EpisodeRunTest)
#include "tst_episoderun.moc"
