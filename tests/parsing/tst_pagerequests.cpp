// The page road in the window: the main page and the text-download form are
// requested from the fake site, read into the window, and every way a request
// can come to nothing ends in a message and a reset.

#include "FakeSite.h"
#include "ScriptedDesktop.h"
#include "TestWindow.h"
#include "Waits.h"

#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"
#include "mainwindow/URLConnection.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>

using Role = FakeSite::Role;

// Drives a TestWindow against FakeSite through the page requests. The site is started once and its
// novels persist across tests, while init builds a fresh window and ScriptedDesktop before each
// test function and cleanup deletes them after it, so no window state carries from one test to the
// next.
class TestPageRequests : public QObject
{
    Q_OBJECT

    FakeSite site;
    // Made in init and deleted in cleanup. It is null between tests.
    TestWindow *window = nullptr;
    ScriptedDesktop *desktop = nullptr;

    // Builds the main-page address on the host the novel lives on, e.g. "n1234ab" gives
    // site.url(General, "/n1234ab/").
    QString mainUrl(const QString &ncode, bool adult = false) const
    {
        return site.url(adult ? Role::Adult : Role::General, QLatin1Char('/') + ncode + QLatin1Char('/'));
    }

    // Sets the window up as the lookup leaves it and requests the main page.
    void load(const QString &ncode, bool adult = false, const QString &addressField = QString())
    {
        // The code and main URL are set before MP_import because the window reads them as it would
        // after a lookup, not from the request itself.
        window->p_ncode = ncode;
        window->p_MainURL = mainUrl(ncode, adult);
        // A null addressField puts the full URL in the address box. The "bare code" row passes
        // "n1234ab" instead, and the road must still reach the same pages.
        window->TextField2->setText(addressField.isNull() ? window->p_MainURL : addressField);
        window->MP_import(window->p_MainURL);
    }

    // True once the road has ended: rows read, or a message on the status line.
    bool waitForEnd()
    {
        // Either result ends the wait, so a failure does not cost the whole MustComeMs. A timeout
        // returns false and the caller's QVERIFY fails.
        return QTest::qWaitFor([this] { return window->Listbox1->rowCount() > 0 || !window->Label7->text().isEmpty(); },
                               MustComeMs);
    }

    QStringList targetsTo(Role role) const
    {
        // Targets are kept in logged order, so a comparison checks both which pages were asked for
        // and their sequence.
        QStringList targets;
        for (const FakeSite::Request &r : site.requestsTo(role))
            targets << r.target;
        return targets;
    }

private slots:
    void initTestCase()
    {
        // Set once for the whole run, before init makes any window.
        ModeTimer::setSpeedUpForTesting(50);
        // The site must be up before any test. A failure here stops every test function.
        QVERIFY(site.start());
        // The general novel has text id 815110 and three episodes. Its title holds a plain "&"
        // that must reach TextField3 as written.
        FakeSite::Novel general = FakeSite::sampleNovel(QStringLiteral("n1234ab"), 815110, 3);
        general.title = QStringLiteral("剣と&魔法");
        general.writer = QStringLiteral("山田太郎");
        site.addNovel(general);
        // Marked adult, for the row that loads from the adult host.
        FakeSite::Novel adult = FakeSite::sampleNovel(QStringLiteral("n9999zz"), 900001, 2);
        adult.adult = true;
        site.addNovel(adult);
    }

    void init()
    {
        // The log and faults are reset so each test sees only its own requests and starts with no
        // injected failures.
        site.useAsHosts();
        site.log.clear();
        site.clearFaults();
        window = new TestWindow;
        desktop = new ScriptedDesktop;
        *Pref = prefa();
        // Preferences were just reset to their defaults, so every test starts with this stored
        // login cookie. withoutStoredCookieOnlyConsent removes it again.
        Pref->NarouCookie = QStringLiteral("userl=abc");
    }

    void cleanup()
    {
        delete window;
        window = nullptr;
        delete desktop;
        desktop = nullptr;
    }

    void roadFillsTheWindow_data()
    {
        QTest::addColumn<bool>("withRecord");
        QTest::addColumn<bool>("adult");
        QTest::addColumn<QString>("addressField");
        QTest::newRow("page markers") << false << false << QString();
        QTest::newRow("lookup record") << true << false << QString();
        QTest::newRow("adult host") << false << true << QString();
        QTest::newRow("bare code in the address field") << false << false << QStringLiteral("n1234ab");
    }
    // One road per row, then checks the fields, the exact requests, the derived download host, the
    // episode rows and the option lists read from the form.
    void roadFillsTheWindow()
    {
        QFETCH(bool, withRecord);
        QFETCH(bool, adult);
        QFETCH(QString, addressField);
        const QString ncode = adult ? QStringLiteral("n9999zz") : QStringLiteral("n1234ab");
        if (withRecord) {
            // The record's code in capitals still matches; the first match wins.
            window->p_NovelData = {QJsonObject{{"ncode", "N0000AA"}, {"title", "別"}},
                                   QJsonObject{{"ncode", "N1234AB"}, {"title", "記録の題"}, {"writer", "記録の作者"},
                                               {"story", "記録の&amp;あらすじ"}},
                                   QJsonObject{{"ncode", "n1234ab"}, {"title", "後の記録"}}};
        }
        // With the record set, the lookup data rather than the page markers must supply title,
        // writer and synopsis.
        load(ncode, adult, addressField);
        QVERIFY(waitForEnd());
        // An empty status line means no error message was posted on the way.
        QCOMPARE(window->Label7->text(), QString());

        const FakeSite::Novel &novel = *site.novel(ncode);
        // The record "N1234AB" matches in spite of its case and wins over the later "n1234ab"
        // entry, because the first match is used.
        QCOMPARE(window->TextField3->text(), withRecord ? QStringLiteral("記録の題") : novel.title);
        QCOMPARE(window->TextField4->text(), withRecord ? QStringLiteral("記録の作者") : novel.writer);
        QCOMPARE(window->p_NovelTitle, window->TextField3->text());
        // The record's synopsis keeps "&amp;" undecoded. Without a record, the synopsis read from
        // the page keeps its CRLF line break.
        QCOMPARE(window->p_arasuji, withRecord ? QStringLiteral("記録の&amp;あらすじ")
                                               : QStringLiteral("一行目のあらすじ\r\n二行目のあらすじ"));

        const Role host = adult ? Role::Adult : Role::General;
        const QString form = QStringLiteral("/txtdownload/top/ncode/%1/").arg(novel.textId);
        // Exactly two requests go out: the main page, then the form page built from the text id,
        // e.g. 815110 gives "/txtdownload/top/ncode/815110/".
        QCOMPARE(targetsTo(host), (QStringList{QLatin1Char('/') + ncode + QLatin1Char('/'), form}));
        QCOMPARE(window->p_DownloadPageURL, site.url(host, form));
        QVERIFY(window->p_DownloadPageCheck);
        // The download target is the dlstart path on the same host with the same text id.
        QCOMPARE(window->p_DownloadHost, site.url(host, QStringLiteral("/txtdownload/dlstart/ncode/%1/").arg(novel.textId)));

        QCOMPARE(window->Listbox1->rowCount(), int(novel.episodes.size()));
        // Row 1 is the second episode: empty first and last cells, its number, and its title.
        QCOMPARE(window->Listbox1->rowCells(1), (QStringList{"", "2", "第2話", ""}));
        QCOMPARE(window->PopupMenu2->count(), 5);
        // The list shows "SHIFT_JIS" while p_code keeps the form's value "sjis" at the same index.
        QCOMPARE(window->PopupMenu2->itemText(2), QStringLiteral("SHIFT_JIS"));
        QCOMPARE(window->p_code, (QStringList{"utf-8", "utf-16", "sjis", "euc", "jis"}));
        QCOMPARE(window->p_hankaku.size(), 4);
        QCOMPARE(window->p_kaigyou, (QStringList{"crlf", "cr", "lf"}));
        // The button is enabled only after a successful read. The failure tests check that it
        // stays disabled.
        QVERIFY(window->PushButton1->isEnabled());
    }

    void requestHeaders()
    {
        load(QStringLiteral("n1234ab"));
        QVERIFY(waitForEnd());
        // Both the main page and the form request must carry the same headers.
        const QList<FakeSite::Request> sent = site.requestsTo(Role::General);
        QCOMPARE(sent.size(), 2);
        for (const FakeSite::Request &r : sent) {
            QVERIFY(r.tls);
            QCOMPARE(r.method, QByteArray("GET"));
            QCOMPARE(r.header("User-Agent"),
                     QByteArray("Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko / ja-JP"));
            // The stored login cookie comes first, followed by the fixed consent cookie.
            QCOMPARE(r.header("Cookie"), QByteArray("userl=abc; over18=yes"));
            QVERIFY(!r.hasHeader("Referer"));
        }
    }

    void loginCookieOnlyToTheSiteOverHttps_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("secure");
        QTest::addColumn<QByteArray>("cookie");
        // Only the general and adult hosts over HTTPS get the login cookie. Plain HTTP, the second
        // site, and the PDF and API hosts get the consent cookie alone.
        QTest::newRow("general, https") << int(Role::General) << true << QByteArray("userl=abc; over18=yes");
        QTest::newRow("adult, https") << int(Role::Adult) << true << QByteArray("userl=abc; over18=yes");
        QTest::newRow("general, plain") << int(Role::General) << false << QByteArray("over18=yes");
        QTest::newRow("second site") << int(Role::Second) << true << QByteArray("over18=yes");
        QTest::newRow("PDF host") << int(Role::Pdf) << true << QByteArray("over18=yes");
        QTest::newRow("API host") << int(Role::Api) << true << QByteArray("over18=yes");
    }
    void loginCookieOnlyToTheSiteOverHttps()
    {
        QFETCH(int, role);
        QFETCH(bool, secure);
        QFETCH(QByteArray, cookie);
        // The third argument chooses https or http. Only the first logged request is looked at, so
        // the test does not wait for the road to end.
        window->MP_import(site.url(Role(role), QStringLiteral("/n1234ab/"), secure));
        QVERIFY(QTest::qWaitFor([this] { return !site.log.isEmpty(); }, MustComeMs));
        QCOMPARE(site.log.first().header("Cookie"), cookie);
    }

    void withoutStoredCookieOnlyConsent()
    {
        Pref->NarouCookie.clear();
        window->MP_import(mainUrl(QStringLiteral("n1234ab")));
        QVERIFY(QTest::qWaitFor([this] { return !site.log.isEmpty(); }, MustComeMs));
        QCOMPARE(site.log.first().header("Cookie"), QByteArray("over18=yes"));
    }

    void downloadPageFlag_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("flag");
        QTest::newRow("general form page") << "GENERAL/txtdownload/top/ncode/1/" << true;
        QTest::newRow("adult form page") << "ADULT/txtdownload/top/ncode/1/" << true;
        QTest::newRow("plain scheme") << "PLAIN/txtdownload/top/ncode/1/" << false;
        QTest::newRow("main page") << "GENERAL/n1234ab/" << false;
    }
    void downloadPageFlag()
    {
        QFETCH(QString, url);
        QFETCH(bool, flag);
        url.replace(QLatin1String("GENERAL"), site.url(Role::General, QString()));
        url.replace(QLatin1String("ADULT"), site.url(Role::Adult, QString()));
        url.replace(QLatin1String("PLAIN"), site.url(Role::General, QString(), false));
        // Both values are seeded opposite to the expected result, so the checks show that
        // MP_import itself sets them or leaves them.
        window->p_DownloadPageURL = QStringLiteral("before");
        window->p_DownloadPageCheck = !flag;
        window->MP_import(url);
        // Checked right after MP_import returns, before any reply can arrive.
        QCOMPARE(window->p_DownloadPageCheck, flag);
        QCOMPARE(window->p_DownloadPageURL, flag ? url : QStringLiteral("before"));
        // Ends the pending request before cleanup deletes the window.
        window->MP_CancelPageRequest();
    }

    void storedOptionRows()
    {
        // Index 3 is within the form's four rows and is kept. 9 is past the five codes and -1 is
        // negative, and both fall back to row 0.
        Pref->Moji_Hankaku = 3;
        Pref->Moji_Code = 9;    // the form has five: the first is chosen
        Pref->Moji_Kaigyou = -1;
        load(QStringLiteral("n1234ab"));
        QVERIFY(waitForEnd());
        QCOMPARE(window->PopupMenu1->currentIndex(), 3);
        QCOMPARE(window->PopupMenu2->currentIndex(), 0);
        QCOMPARE(window->PopupMenu3->currentIndex(), 0);
    }

    void failedRequestsEndWithAMessage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<QString>("statusLine");
        // Status faults must show the exact code. Cut-short bodies only have to show a message
        // starting with "エラー ".
        QTest::newRow("main page 404") << "/n1234ab/" << int(FakeSite::Fault::Status) << 404 << false << "エラー 404";
        QTest::newRow("form page 503 in a batch")
            << "/txtdownload/" << int(FakeSite::Fault::Status) << 503 << true << "エラー 503";
        QTest::newRow("main page cut short") << "/n1234ab/" << int(FakeSite::Fault::CloseMidBody) << 0 << false << "";
        QTest::newRow("form page cut short in a batch")
            << "/txtdownload/" << int(FakeSite::Fault::CloseMidBody) << 0 << true << "";
    }
    void failedRequestsEndWithAMessage()
    {
        QFETCH(QString, path);
        QFETCH(int, fault);
        QFETCH(int, status);
        QFETCH(bool, batch);
        QFETCH(QString, statusLine);
        // A path prefix, so "/txtdownload/" hits the form page while the main page is still
        // served.
        site.setFault(path, {FakeSite::Fault::Kind(fault), status, -1});
        window->p_AutoDownloadCheck = batch;
        load(QStringLiteral("n1234ab"));
        QVERIFY(waitForEnd());
        if (statusLine.isEmpty())
            QVERIFY2(window->Label7->text().startsWith(QStringLiteral("エラー ")), qPrintable(window->Label7->text()));
        else
            QCOMPARE(window->Label7->text(), statusLine);
        QCOMPARE(window->Listbox1->rowCount(), 0);
        QVERIFY(!window->PushButton1->isEnabled());
        QVERIFY(!window->DownloadPageTimer1->isRunning());
        // The failure sets p_DownloadCompleteCheck only in a batch run, and leaves it false
        // outside one.
        QCOMPARE(window->p_DownloadCompleteCheck, batch);
        // Gives a wrongly continued road time to show up as a dlstart request.
        QTest::qWait(100);
        QVERIFY(!targetsTo(Role::General).join(' ').contains(QLatin1String("dlstart")));
    }

    void unreachableHost()
    {
        // Binding port 0 gets a free port. Closing the server at once leaves nothing listening on
        // it, so the request is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        window->MP_import(QStringLiteral("https://127.0.0.1:%1/n1234ab/").arg(port));
        QVERIFY(QTest::qWaitFor([this] { return !window->Label7->text().isEmpty(); }, MustComeMs));
        QVERIFY(window->Label7->text().startsWith(QStringLiteral("エラー ")));
    }

    void formPageWithoutFormIsNoForm()
    {
        // The replacement page has a select but no form. The window must report the missing form
        // rather than read the stray options.
        site.setRoute(QStringLiteral("/txtdownload/top/"), [](const FakeSite::Request &) {
            return FakeSite::Response::html(QStringLiteral(
                "<html><body><p>ログインが必要です</p><select name=\"no\"><option value=\"1\">x</option></select>"
                "</body></html>"));
        });
        load(QStringLiteral("n1234ab"));
        QVERIFY(waitForEnd());
        QCOMPARE(window->Label7->text(), QStringLiteral("エラー テキストダウンロードのフォームが見つかりません"));
        QCOMPARE(window->Listbox1->rowCount(), 0);
        QVERIFY(!window->PushButton1->isEnabled());
        // Restores the default route so later tests get the normal form page.
        site.setRoute(QStringLiteral("/txtdownload/top/"), nullptr);
    }

    void cancelAbandonsThePageRequest()
    {
        // While the form page is pending: its answer never lands.
        site.setFault(QStringLiteral("/txtdownload/"), {FakeSite::Fault::Stall, 0, -1});
        load(QStringLiteral("n1234ab"));
        // Two logged targets show the form request is out and stalled when the cancel comes.
        QVERIFY(QTest::qWaitFor([this] { return targetsTo(Role::General).size() == 2; }, MustComeMs));
        window->MP_CancelPageRequest();
        // The stall is lifted after the cancel, so any late answer would arrive within the 200 ms
        // wait and show as rows or a message.
        site.clearFaults();
        QTest::qWait(200);
        QCOMPARE(window->Listbox1->rowCount(), 0);
        QCOMPARE(window->Label7->text(), QString());

        // Between the main page and the timer: the form is never asked for.
        // The cancel comes as the main page has been read, the timer running,
        // however soon the timer would fire.
        site.log.clear();
        bool read = false;
        bool timerRunning = false;
        // Owning the connection, scope disconnects the handler when the test returns, before its
        // captured locals go away.
        QObject scope;
        connect(window->Info1URLConnection, &URLConnection::ContentReceived, &scope, [&] {
            read = true;
            timerRunning = window->DownloadPageTimer1->isRunning();
            // Cancelling inside the handler places the cancel after the main page is read but
            // before the timer can fire.
            window->MP_CancelPageRequest();
        });
        load(QStringLiteral("n1234ab"));
        QVERIFY(QTest::qWaitFor([&] { return read; }, MustComeMs));
        QVERIFY(timerRunning);
        QTest::qWait(200); // many of the timer's periods, for a form request that must not come
        QCOMPARE(targetsTo(Role::General), QStringList{QStringLiteral("/n1234ab/")});
    }

    void relayRoles()
    {
        // Client with an adult novel: the relay gets it, nothing goes out
        // here; the flag still follows the address. With the relay down the
        // road ends with a message instead of waiting for ever.
        window->p_Ton = 2;
        // Client mode with an adult novel hands the form page to the relay. Here that relay is
        // down, so a message must appear and no request may reach the site.
        window->p_Novel18check = true;
        window->MP_import(site.url(Role::Adult, QStringLiteral("/txtdownload/top/ncode/900001/")));
        QVERIFY(window->p_DownloadPageCheck);
        QCOMPARE(window->Label7->text(), QStringLiteral("エラー 中継サーバーに接続していません"));
        QTest::qWait(200);
        QVERIFY(site.log.isEmpty());

        // Client with a general novel, and server: fetched and read here.
        for (int role : {2, 1}) {
            window->p_Ton = role;
            window->p_Novel18check = false;
            window->Listbox1->deleteAllRows();
            window->Label7->clear();
            site.log.clear();
            load(QStringLiteral("n1234ab"));
            QVERIFY(waitForEnd());
            // On failure, the status line is printed to explain the missing rows.
            QVERIFY2(window->Listbox1->rowCount() == 3, qPrintable(window->Label7->text()));
        }
    }

    void pageClientAnswersAreRoutedByTheFlag()
    {
        window->p_MainURL = mainUrl(QStringLiteral("n1234ab"));
        window->p_DownloadPageCheck = true;
        const QString form = site.downloadFormPage(*site.novel(QStringLiteral("n1234ab")));
        // With the flag set, the answer, headers included, is read as the form page and fills the
        // rows.
        window->InfoDownloadSocket1_Soce("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n" + form.toUtf8());
        QCOMPARE(window->Listbox1->rowCount(), 3);
        window->p_DownloadPageCheck = false;
        // With the flag cleared, a bare main page body is read for the title instead.
        window->InfoDownloadSocket1_Soce(site.mainPage(*site.novel(QStringLiteral("n1234ab"))).toUtf8());
        QCOMPARE(window->TextField3->text(), QStringLiteral("剣と&魔法"));
        // Ends anything the simulated answers started before cleanup deletes the window.
        window->MP_CancelPageRequest();
    }
};

QTEST_MAIN(TestPageRequests)
#include "tst_pagerequests.moc"
