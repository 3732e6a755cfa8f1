/*
 * Checks the download controller's widget-free rules (pauses between files, waits between novels,
 * row marking, file-name choice, episode numbers, stored options, what the lookup accepts) and the
 * episode connection's address building, cookie scoping, referer, file names and reset. Each slot
 * feeds literal inputs to static functions of DownloadPlan or DownloadURL and compares the
 * results, so no window or network is involved. Only one test changes the global Hosts table, and
 * cleanup restores a default one after each test.
 */
#include "app/Hosts.h"
#include "download/DownloadPlan.h"
#include "download/DownloadURL.h"

#include <QtTest>

// The controller's widget-free decisions and the episode connection's
// addresses and headers.
class DownloadPlanTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test, so hosts set by loginCookieOnTestHosts do not carry over into the
    // tests that follow.
    void cleanup() { Hosts::set(Hosts()); }

    void pauses_data()
    {
        QTest::addColumn<bool>("hidden");
        // Twelve entries, one per row 0 to 11; rows 8 and 10 wait 5000 ms and the rest the
        // ordinary pause.
        QTest::addColumn<QList<int>>("expected"); // after rows 0 to 11
        QTest::newRow("normal") << false
                                << QList<int>{1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 5000, 1000, 5000, 1000};
        // The hidden mode cuts the ordinary pause to 10 ms but leaves the 5000 ms pauses at rows 8
        // and 10 unchanged.
        QTest::newRow("hidden") << true << QList<int>{10, 10, 10, 10, 10, 10, 10, 10, 5000, 10, 5000, 10};
    }
    void pauses()
    {
        QFETCH(bool, hidden);
        QFETCH(QList<int>, expected);
        QList<int> pauses;
        for (int row = 0; row < 12; ++row)
            pauses << DownloadPlan::pauseAfterRow(row, false, hidden);
        QCOMPARE(pauses, expected);
        // Every later multiple of ten waits long; a skipped file never waits.
        QCOMPARE(DownloadPlan::pauseAfterRow(30, false, hidden), 5000);
        QCOMPARE(DownloadPlan::pauseAfterRow(31, false, hidden), hidden ? 10 : 1000);
        // A skipped file waits 10 ms in both modes, even on rows 8, 10 and 20 that would otherwise
        // wait 5000 ms.
        for (int row : {0, 8, 10, 20})
            QCOMPARE(DownloadPlan::pauseAfterRow(row, true, hidden), 10);
    }

    void waitBetweenNovels()
    {
        // The first argument is scaled by 60 seconds (3 gives 180, 1 gives 60); either flag set
        // replaces the result with 10 seconds.
        QCOMPARE(DownloadPlan::secondsBeforeNextNovel(3, false, false), 180);
        QCOMPARE(DownloadPlan::secondsBeforeNextNovel(1, false, false), 60);
        QCOMPARE(DownloadPlan::secondsBeforeNextNovel(3, true, false), 10);
        QCOMPARE(DownloadPlan::secondsBeforeNextNovel(7, false, true), 10);
    }

    // Adapts a column of marks to DownloadPlan::nextUnmarked: the row count is the list size, and
    // a row counts as done when its cell is not empty.
    static int nextUnmarked(int from, const QStringList &marks)
    {
        return DownloadPlan::nextUnmarked(from, int(marks.size()), [&marks](int row) { return !marks.at(row).isEmpty(); });
    }

    void rowMarking()
    {
        QStringList marks{QString(), QString(), QStringLiteral("✓"), QString(), QString(), QString(), QString()};
        QCOMPARE(nextUnmarked(0, marks), 0);
        // A selection of -1 marks nothing and returns 0, so the search still starts at row 0.
        QCOMPARE(DownloadPlan::markAbove(marks, -1, QStringLiteral("✓")), 0);
        QCOMPARE(nextUnmarked(0, marks), 0);
        // Selecting row 5 marks rows 0 to 4, including row 2, which was already marked, and
        // returns 5.
        QCOMPARE(DownloadPlan::markAbove(marks, 5, QStringLiteral("✓")), 5);
        QCOMPARE(marks.mid(0, 5), QStringList(5, QStringLiteral("✓")));
        QCOMPARE(marks.at(5), QString()); // the selected row itself stays to be fetched
        QCOMPARE(nextUnmarked(0, marks), 5);
    }

    // Marks as text: x done, . not yet.
    void nextUnmarkedFromTheLastRow_data()
    {
        // The start row, for example the row the previous search returned.
        QTest::addColumn<QString>("marks");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expected");
        QTest::newRow("from the top") << "..x...." << 0 << 0;
        QTest::newRow("a gap further down is found") << "x.x" << 0 << 1;
        QTest::newRow("the last row found, still open") << "xxx...." << 3 << 3;
        QTest::newRow("the last row found, now done") << "xxxx..." << 3 << 4;
        QTest::newRow("several done since") << "xxxxxx." << 3 << 6;
        // The rows above the start are not read again...
        QTest::newRow("rows above the start taken as done") << ".xxx..." << 3 << 4;
        // ...unless the row just above says the list is another one.
        QTest::newRow("list read again") << "......." << 3 << 0;
        // A start of 5 past a three-row list restarts from the top and finds row 1, the first open
        // row.
        QTest::newRow("start beyond a shorter list") << "x.." << 5 << 1;
        // A negative start is read as the top of the list.
        QTest::newRow("negative start") << ".x" << -1 << 0;
        // -1 means no open row is left, including for an empty list.
        QTest::newRow("all done") << "xxx" << 3 << -1;
        QTest::newRow("every row done") << "xx" << 0 << -1;
        QTest::newRow("no rows") << "" << 0 << -1;
    }
    void nextUnmarkedFromTheLastRow()
    {
        QFETCH(QString, marks);
        QFETCH(int, from);
        QFETCH(int, expected);
        QStringList cells;
        // Each character becomes one cell: 'x' gives the check mark and any other character an
        // empty cell.
        for (const QChar mark : marks)
            cells << (mark == QLatin1Char('x') ? QStringLiteral("✓") : QString());
        QCOMPARE(nextUnmarked(from, cells), expected);
    }

    void nameChoice_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("emptyTitle");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("withTitle");
        // Row 0 keeps the name as is; rows 1, 2 and 3 map to modes 3, 2 and 1 with the part title,
        // and row 4 uses the template mode 4.
        QTest::newRow("as is") << 0 << false << 0 << false;
        QTest::newRow("title after") << 1 << false << 3 << true;
        QTest::newRow("title before") << 2 << false << 2 << true;
        QTest::newRow("title only") << 3 << false << 1 << true;
        QTest::newRow("template") << 4 << false << 4 << true;
        // For rows 1 to 3, an empty title falls back to mode 0 with no part title; the template
        // row 4 keeps its mode.
        for (int row : {1, 2, 3})
            QTest::addRow("row %d, empty title", row) << row << true << 0 << false;
        QTest::newRow("template, empty title") << 4 << true << 4 << true;
        // A row outside 0 to 4, here -1 or 7, falls back to mode 0 with no part title.
        QTest::newRow("none chosen") << -1 << false << 0 << false;
        QTest::newRow("unknown row") << 7 << false << 0 << false;
    }
    void nameChoice()
    {
        QFETCH(int, row);
        QFETCH(bool, emptyTitle);
        const DownloadPlan::NameChoice choice = DownloadPlan::nameChoice(row, emptyTitle);
        QTEST(choice.mode, "mode");
        QTEST(choice.withPartTitle, "withTitle");
    }

    void episodeNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("five");
        // Numbers shorter than five digits are padded with leading zeros, longer ones are kept
        // whole, and empty or non-numeric text gives 00000.
        QTest::newRow("two digits") << "13" << "00013";
        QTest::newRow("one digit") << "7" << "00007";
        QTest::newRow("six digits") << "123456" << "123456";
        QTest::newRow("not a number") << "abc" << "00000";
        QTest::newRow("empty") << "" << "00000";
    }
    void episodeNumbers()
    {
        QFETCH(QString, number);
        QTEST(DownloadPlan::fiveDigits(number), "five");
    }

    void optionValues()
    {
        const QStringList values{QStringLiteral("a"), QStringLiteral("b")};
        QCOMPARE(DownloadPlan::optionValue(values, 1), QStringLiteral("b"));
        // A stored index beyond the options (or none) takes the first.
        QCOMPARE(DownloadPlan::optionValue(values, 5), QStringLiteral("a"));
        QCOMPARE(DownloadPlan::optionValue(values, -1), QStringLiteral("a"));
        // With no options at all, the result is an empty string whatever the index.
        QCOMPARE(DownloadPlan::optionValue({}, 0), QString());
    }

    void lookupCanUse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("usable");
        // A bare code is accepted in either case at six or seven characters; nine characters,
        // another first letter or a non-alphanumeric character is refused.
        QTest::newRow("n-code") << "n0001aa" << false << true;
        QTest::newRow("short n-code") << "N1234A" << false << true;
        QTest::newRow("too long") << "n0001aaaa" << false << false;
        QTest::newRow("other letter") << "x0001aa" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("not letters or digits") << "n0-01a" << false << false;
        QTest::newRow("general host") << "https://ncode.syosetu.com/n0001aa/" << false << true;
        QTest::newRow("general host, http") << "http://ncode.syosetu.com/n0001aa/2/" << false << true;
        QTest::newRow("adult host") << "https://novel18.syosetu.com/n0001aa/" << false << true;
        QTest::newRow("no code in the path") << "https://ncode.syosetu.com/novelview/" << false << false;
        // Only the general and adult hosts of the site count; an API host with the same path is
        // refused.
        QTest::newRow("other host of the site") << "https://api.syosetu.com/n0001aa/" << false << false;
        QTest::newRow("other site") << "https://example.com/n0001aa/" << false << false;
        // The host must match exactly, so a domain that merely starts with the site's host is
        // refused.
        QTest::newRow("look-alike") << "https://syosetu.com.example.com/n0001aa/" << false << false;
        QTest::newRow("second site, plain") << "https://kakuyomu.jp/works/123" << false << false;
        // A second-site work address is accepted only in the hidden mode.
        QTest::newRow("second site, hidden") << "https://kakuyomu.jp/works/123" << true << true;
    }
    void lookupCanUse()
    {
        QFETCH(QString, text);
        QFETCH(bool, hidden);
        QTEST(DownloadPlan::lookupCanUse(text, hidden), "usable");
    }

    void episodeAddress()
    {
        // The four values follow the base address as no, hankaku, code and kaigyo in that order;
        // empty values still appear as empty parameters.
        QCOMPARE(DownloadURL::episodeAddress(QStringLiteral("https://h/txtdownload/dlstart/ncode/12/"),
                                             QStringLiteral("13"), QStringLiteral("0"), QStringLiteral("utf-8"),
                                             QStringLiteral("crlf")),
                 QStringLiteral("https://h/txtdownload/dlstart/ncode/12/?no=13&hankaku=0&code=utf-8&kaigyo=crlf"));
        // Values are form-encoded, so none can add a parameter of its own.
        QCOMPARE(DownloadURL::episodeAddress(QStringLiteral("https://h/a/"), QStringLiteral("1&x=2"),
                                             QStringLiteral("a b"), QString(), QString()),
                 QStringLiteral("https://h/a/?no=1%26x%3D2&hankaku=a+b&code=&kaigyo="));
        // The code keeps its case in the PDF address.
        QCOMPARE(DownloadURL::pdfAddress(QStringLiteral("N0001Aa")),
                 QStringLiteral("https://pdfnovels.net/N0001Aa/main.pdf"));
    }

    void loginCookieOnlyToTheSite_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("carries");
        // The cookie goes only over https to the general or adult host; plain http, the PDF host,
        // the second site, look-alikes and text without a scheme get none.
        QTest::newRow("general, https") << "https://ncode.syosetu.com/txtdownload/dlstart/ncode/1/?no=1" << true;
        QTest::newRow("adult, https") << "https://novel18.syosetu.com/txtdownload/x" << true;
        QTest::newRow("general, http") << "http://ncode.syosetu.com/txtdownload/x" << false;
        QTest::newRow("pdf host") << "https://pdfnovels.net/n0001aa/main.pdf" << false;
        QTest::newRow("second site") << "https://kakuyomu.jp/works/1/episodes/2" << false;
        QTest::newRow("look-alike") << "https://ncode.syosetu.com.example.net/x" << false;
        QTest::newRow("not an address") << "ncode.syosetu.com/x" << false;
    }
    void loginCookieOnlyToTheSite()
    {
        QFETCH(QString, url);
        QTEST(DownloadURL::carriesLoginCookie(url), "carries");
    }

    void loginCookieOnTestHosts()
    {
        // With test hosts on one address, the port alone tells the general host, which gets the
        // cookie, from the PDF host, which does not.
        Hosts hosts;
        hosts.general = QStringLiteral("127.0.0.1:4001");
        hosts.pdf = QStringLiteral("127.0.0.1:4002");
        Hosts::set(hosts);
        QVERIFY(DownloadURL::carriesLoginCookie(QStringLiteral("https://127.0.0.1:4001/x")));
        QVERIFY(!DownloadURL::carriesLoginCookie(QStringLiteral("https://127.0.0.1:4002/x")));
    }

    void referer()
    {
        const QString url = QStringLiteral("https://h/a/b/?no=1&c=2");
        // An empty third argument gives no referer; "server" gives the address up to its last
        // slash, with the query dropped.
        QCOMPARE(DownloadURL::refererFor(url, 0, QString()), QString());
        QCOMPARE(DownloadURL::refererFor(url, 0, QStringLiteral("server")), QStringLiteral("https://h/a/b/"));
        // Any other name is appended to that same directory.
        QCOMPARE(DownloadURL::refererFor(url, 0, QStringLiteral("index.html")),
                 QStringLiteral("https://h/a/b/index.html"));
        // A nonzero second argument, or an address with no slash, gives no referer.
        QCOMPARE(DownloadURL::refererFor(url, 1, QStringLiteral("Server")), QString());
        QCOMPARE(DownloadURL::refererFor(QStringLiteral("noslash"), 0, QStringLiteral("Server")), QString());
    }

    void connectionFileName()
    {
        const QString name = QStringLiteral("a.txt");
        const QString addition = QStringLiteral("b");
        // Kind 0 keeps the name, 1 uses the addition alone, 2 puts it before the name and 3 after
        // it.
        QCOMPARE(DownloadURL::MP_FileName(name, addition, 0), QStringLiteral("a.txt"));
        QCOMPARE(DownloadURL::MP_FileName(name, addition, 1), QStringLiteral("b"));
        QCOMPARE(DownloadURL::MP_FileName(name, addition, 2), QStringLiteral("ba.txt"));
        QCOMPARE(DownloadURL::MP_FileName(name, addition, 3), QStringLiteral("ab"));
        // An empty addition leaves the name unchanged for every kind from 0 to 4.
        for (int kind = 0; kind < 5; ++kind)
            QCOMPARE(DownloadURL::MP_FileName(name, QString(), kind), name);
    }

    void resetForgetsHeaders()
    {
        DownloadURL connection;
        connection.RequestHeader("Cookie", "userl=secret");
        connection.DownloadFile = QStringLiteral("/tmp/x");
        connection.FilenameType = 3;
        // The reset drops the headers set earlier, including the cookie, and the target file, but
        // keeps FilenameType at 3.
        connection.MP_Initialize();
        QVERIFY(connection.requestHeaders().isEmpty());
        QVERIFY(connection.DownloadFile.isEmpty());
        QCOMPARE(connection.FilenameType, 3);
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(DownloadPlanTest)
#include "tst_downloadplan.moc"
