// The novel lookup, the queue registration, the "情報" button and the work
// information, through the main window against the API model on 127.0.0.1.

#include "ApiFixture.h"
#include "ScriptedDesktop.h"
#include "TestWindow.h"
#include "Waits.h"

#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"
#include "mainwindow/URLConnection.h"
#include "search/SakuhinInfoURLConnection.h"
#include "search/Window2.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Request-target prefix for a lookup on the general API. The rows append the code exactly as
// typed, for example "N5678CD" in capitals, so the expected list shows the case that actually went
// out.
const QByteArray kGeneralLookup = "/novelapi/api/?out=json&ncode=";
// Request-target prefix for the adult API. In the rows that give a bare code, this API is asked
// only after the general API found nothing.
const QByteArray kAdultLookup = "/novel18api/api/?out=json&ncode=";

} // namespace

// Each test uses the window, fake site, scripted desktop and Pref that startHarness provides.
// Boxes the window would show land in desktop->shown, and opened pages land in
// desktop->openedUrls.
class LookupTest : public QObject, public ApiFixture::HarnessTest
{
    Q_OBJECT


private slots:
    // QVERIFY here skips the test function when the harness cannot start.
    void init()
    {
        QVERIFY(startHarness());
    }

    void cleanup()
    {
        // The information window is shared and outlives a single test, so it is deleted here. The
        // next test then starts with Window2::sharedIfOpen() returning null, which infoButton's
        // first step depends on.
        if (Window2 *shared = Window2::sharedIfOpen())
            delete shared;
        endHarness();
    }

    // Columns: the text passed to MP_GetAPI_DATA, every request target in arrival order, the
    // address field afterwards, whether the adult record was chosen, and whether anything was
    // found.
    void chains_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<QByteArray>>("requests");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("adult");
        QTest::addColumn<bool>("found");
        // The spaces around the code must be trimmed. The field is then rewritten to the general
        // host's novel address, with a trailing slash.
        QTest::newRow("bare code") << "  n1234ab " << QList<QByteArray>{kGeneralLookup + "n1234ab"}
                                   << "https://ncode.test/n1234ab/" << false << true;
        // An episode address is kept in the field as typed, "/3/" included. Only the code reaches
        // the API.
        QTest::newRow("general address") << "https://ncode.test/n1234ab/3/" << QList<QByteArray>{kGeneralLookup + "n1234ab"}
                                         << "https://ncode.test/n1234ab/3/" << false << true;
        // The field comes out as https even though the address was typed with http.
        QTest::newRow("general address over http") << "http://ncode.test/n1234ab/" << QList<QByteArray>{kGeneralLookup + "n1234ab"}
                                                   << "https://ncode.test/n1234ab/" << false << true;
        QTest::newRow("adult address") << "https://novel18.test/n5678cd/" << QList<QByteArray>{kAdultLookup + "n5678cd"}
                                       << "https://novel18.test/n5678cd/" << true << true;
        // A code alone goes to the general API first. When that finds nothing, it goes to the
        // adult API, and the field then points at the adult host with the code in its typed case.
        QTest::newRow("code of an adult novel")
            << "N5678CD" << QList<QByteArray>{kGeneralLookup + "N5678CD", kAdultLookup + "N5678CD"}
            << "https://novel18.test/N5678CD/" << true << true;
        // Both APIs are asked and the field is still rewritten to the adult host, but no record is
        // kept.
        QTest::newRow("unknown code") << "n9999zz" << QList<QByteArray>{kGeneralLookup + "n9999zz", kAdultLookup + "n9999zz"}
                                      << "https://novel18.test/n9999zz/" << true << false;
    }
    void chains()
    {
        QFETCH(QString, typed);
        QFETCH(QList<QByteArray>, requests);
        QFETCH(QString, field);
        QFETCH(bool, adult);
        QFETCH(bool, found);

        // A retry count of 5 and a stale "OLD" record are planted first. The later checks can then
        // show that the chain resets p_Retry to 0 and replaces the record list instead of adding
        // to it.
        window->p_Retry = 5;
        window->p_NovelData = {QJsonObject{{QStringLiteral("ncode"), QStringLiteral("OLD")}}};
        window->MP_GetAPI_DATA(typed);
        QVERIFY(settle());
        // The whole list is compared, so an extra request or a different order fails the row.
        QCOMPARE(site->targets(), requests);
        QCOMPARE(window->TextField2->text(), field);
        QCOMPARE(window->p_Retry, 0);
        // None of these inputs is a second-site address, so the second-site flag stays off in
        // every row.
        QCOMPARE(window->p_KakuyomuCheck, false);
        if (found) {
            QCOMPARE(window->p_Novel18check, adult);
            QCOMPARE(window->p_NovelData.size(), 1);
            // The API answers the code in capitals, whatever case was typed.
            QCOMPARE(window->p_NovelData.first().value(QStringLiteral("ncode")).toString(),
                     adult ? QStringLiteral("N5678CD") : QStringLiteral("N1234AB"));
            QCOMPARE(desktop->shown, QStringList());
        } else {
            QVERIFY(window->p_NovelData.isEmpty());
            // The message quotes the code as it was typed, in small letters.
            QCOMPARE(desktop->shown, QStringList{QStringLiteral("小説が見つかりませんでした（n9999zz）")});
        }
    }

    // Answers that are not what was asked for end the chain with a message,
    // the flags reset.
    void badAnswers_data()
    {
        // Each fault replaces the general API's answer, whatever the code is. Only the message box
        // and the reset state are checked.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("not an array") << ApiFixture::reply("<html>busy</html>")
                                      << "小説情報を読み取れませんでした：応答が JSON の配列ではありません";
        // A record without "ncode" and a record for a different novel give the same message: both
        // fail the same match against the code asked for.
        QTest::newRow("no ncode") << ApiFixture::reply(ApiFixture::answer({"{\"title\":\"x\"}"}))
                                  << "小説情報を読み取れませんでした：応答の Nコードが n1234ab と一致しません";
        QTest::newRow("another novel") << ApiFixture::reply(ApiFixture::answer({ApiFixture::adultRecord()}))
                                       << "小説情報を読み取れませんでした：応答の Nコードが n1234ab と一致しません";
        // A 503 status reports the status number, not the body.
        QTest::newRow("error status") << ApiFixture::reply("[]", "HTTP/1.1 503 Service Unavailable")
                                      << "小説情報を取得できませんでした：エラー 503";
    }
    void badAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        site->faults.insert("/novelapi/", answer);
        window->MP_GetAPI_DATA(QStringLiteral("n1234ab"));
        QVERIFY(settle());
        QCOMPARE(desktop->shown, QStringList{message});
        QCOMPARE(window->p_Retry, 0);
        QVERIFY(window->p_NovelData.isEmpty());
        // A single request means an unusable general answer ends the chain. It does not fall
        // through to the adult API the way an empty answer does in chains.
        QCOMPARE(site->server.requests.size(), 1);
    }

    void noClassSendsNothing()
    {
        // An address on a host the lookup does not know is refused on the spot. The message is
        // already in desktop->shown before any waiting.
        window->MP_GetAPI_DATA(QStringLiteral("https://elsewhere.example/n1234ab/"));
        QCOMPARE(desktop->shown, QStringList{QStringLiteral("Nコードまたは小説のアドレスを入力してください")});
        QVERIFY(!window->m_lookup.active);
        // The short wait gives any stray request time to reach the server before the count is
        // checked.
        QTest::qWait(50);
        QCOMPARE(site->server.requests.size(), 0);
    }

    // A new lookup supersedes the one under way: only the second one's answer
    // counts.
    void supersededLookupIsDropped()
    {
        // An empty fault makes the server hold this request unanswered.
        site->faults.insert("/novelapi/api/?out=json&ncode=n1111aa", QByteArray()); // never answers
        window->MP_GetAPI_DATA(QStringLiteral("n1111aa"));
        // The test waits until the held request is at the server, so the second lookup really
        // overlaps the first.
        QTRY_COMPARE_WITH_TIMEOUT(site->server.requests.size(), 1, MustComeMs);
        window->MP_GetAPI_DATA(QStringLiteral("https://novel18.test/n5678cd/"));
        // Only the adult answer may fill the record. The abandoned first lookup must not add a box
        // later.
        QVERIFY(settle());
        QCOMPARE(window->p_Novel18check, true);
        QCOMPARE(window->p_NovelData.first().value(QStringLiteral("ncode")).toString(), QStringLiteral("N5678CD"));
        QCOMPARE(desktop->shown, QStringList());
    }

    // In a batch a novel the lookup cannot find is skipped, without a box:
    // the batch waits for the next queued novel, or ends with the failure
    // still on the status line when none is left.
    void failedLookupInABatchSkipsTheNovel_data()
    {
        QTest::addColumn<bool>("moreQueued");
        QTest::newRow("more queued") << true;
        QTest::newRow("last novel") << false;
    }
    void failedLookupInABatchSkipsTheNovel()
    {
        QFETCH(bool, moreQueued);
        // A queued row whose column 6 holds the novel's address. It gives the batch a next novel,
        // and it stays queued while the timer runs.
        if (moreQueued)
            window->Listbox2->addRow({QStringLiteral("題"), QStringLiteral("作者"), QStringLiteral("N1234AB"),
                                      QStringLiteral("1"), QStringLiteral("1"), QString(),
                                      QStringLiteral("https://ncode.test/n1234ab/")});
        // With the batch flag on, a failure goes to Label7 with an "エラー " prefix instead of
        // opening a box.
        window->p_AutoDownloadCheck = true;
        window->MP_GetAPI_DATA(QStringLiteral("n9999zz"));
        QVERIFY(settle());
        QCOMPARE(desktop->shown, QStringList());
        const QString failure = QStringLiteral("エラー 小説が見つかりませんでした（n9999zz）");
        QCOMPARE(window->Label7->text(), failure);
        // The batch flag stays on and AutoNextTimer runs only when a row is still queued.
        // Otherwise the batch ends and the list is empty.
        QCOMPARE(window->p_AutoDownloadCheck, moreQueued);
        QCOMPARE(window->AutoNextTimer->isRunning(), moreQueued);
        QCOMPARE(window->Listbox2->rowCount(), moreQueued ? 1 : 0);
        // A registration's failure during a batch is still a box of its own.
        if (moreQueued) {
            window->TextField7->setText(QStringLiteral("n9999zz"));
            // The registration flag takes precedence even inside a batch. The failure gets a box
            // with the "登録できませんでした：" prefix, and the batch flag is left alone.
            window->p_ListTorokuCheck = true;
            window->MP_GetAPI_DATA(window->TextField7->text());
            QVERIFY(settle());
            QCOMPARE(desktop->shown,
                     QStringList{QStringLiteral("登録できませんでした：小説が見つかりませんでした（n9999zz）")});
            QVERIFY(window->p_AutoDownloadCheck);
        }
    }

    // Cancelling the batch abandons its lookup: a late answer starts nothing.
    void batchCancelAbandonsTheLookup()
    {
        Pref->NarouCookie = QStringLiteral("userl=abc");
        // The held lookup keeps the batch inside its lookup when the cancel arrives.
        site->faults.insert("/novelapi/api/?out=json&ncode=n1234ab", QByteArray()); // never answers
        window->Listbox2->addRow({QStringLiteral("題"), QStringLiteral("作者"), QStringLiteral("N1234AB"),
                                  QStringLiteral("1"), QStringLiteral("1"), QString(), QStringLiteral("n1234ab")});
        // The first call starts the batch. The lookup is already active when the call returns.
        window->PushButton10_Action();
        QVERIFY(window->p_AutoDownloadCheck);
        QVERIFY(window->m_lookup.active);
        QTRY_COMPARE_WITH_TIMEOUT(site->server.requests.size(), 1, MustComeMs);
        // The second call cancels the batch. The checks that follow run without waiting, so the
        // flag, the lookup and Info2URLConnection must all be reset synchronously.
        window->PushButton10_Action();
        QVERIFY(!window->p_AutoDownloadCheck);
        QVERIFY(!window->m_lookup.active);
        QVERIFY(!window->Info2URLConnection->isBusy());
        QCOMPARE(window->Label7->text(), QStringLiteral("一括ダウンロードキャンセル"));
    }

    void registration()
    {
        // Four rows already queued make the registered novel the fifth. Five is the limit that
        // registrationAtTheLimit reaches.
        for (int i = 0; i < 4; ++i)
            window->Listbox2->addRow({QStringLiteral("row %1").arg(i)});
        window->p_MainURL = QStringLiteral("https://ncode.test/n0000aa/");
        window->TextField2->setText(window->p_MainURL);
        window->TextField7->setText(QStringLiteral("https://novel18.test/n5678cd/"));
        window->p_ListTorokuCheck = true;
        window->MP_GetAPI_DATA(window->TextField7->text());
        // The registration flag is cleared as soon as the lookup starts, before any answer
        // arrives. The answer is still routed to the queue.
        QCOMPARE(window->p_ListTorokuCheck, false);
        QVERIFY(settle());

        QCOMPARE(desktop->shown, QStringList());
        QCOMPARE(window->Listbox2->rowCount(), 5);
        const QStringList row = window->Listbox2->rowCells(4);
        // Columns: title, writer, code in capitals, episode count, and length with thousands
        // separators. For example, 34567 is shown as "34,567".
        QCOMPARE(row.mid(0, 5), (QStringList{QStringLiteral("夜の席"), QStringLiteral("佐藤"), QStringLiteral("N5678CD"),
                                              QStringLiteral("12"), QStringLiteral("34,567")}));
        QCOMPARE(row.value(5),
                 QStringLiteral("【サイト】小説家になろう\n【タイトル】夜の席\n【作者】佐藤\n【最終更新日】2023-01-01 00:00:00\n"
                                "【ジャンル】ムーンライトノベルズ（女性向け）\n【キーワード】大人\n【ポイント】98,765pt\n【状態】完結済\n"
                                "【全掲載部分数】全12部分\n【文字数】34,567文字\n\n【あらすじ】\n夜"));
        // Column 6 is the adult host's address with the capital code. Column 7 is left empty.
        QCOMPARE(row.value(6), QStringLiteral("https://novel18.test/N5678CD/"));
        QCOMPARE(row.value(7), QString());
        // A successful registration empties the registration field.
        QCOMPARE(window->TextField7->text(), QString());
        // The current novel of the download tab is left alone.
        QCOMPARE(window->p_MainURL, QStringLiteral("https://ncode.test/n0000aa/"));
        QCOMPARE(window->TextField2->text(), QStringLiteral("https://ncode.test/n0000aa/"));
        QCOMPARE(window->p_Novel18check, false);
    }

    // The limit is tested again when the answer arrives.
    void registrationAtTheLimit()
    {
        for (int i = 0; i < 4; ++i)
            window->Listbox2->addRow({QStringLiteral("row %1").arg(i)});
        window->TextField7->setText(QStringLiteral("n1234ab"));
        window->p_ListTorokuCheck = true;
        window->MP_GetAPI_DATA(window->TextField7->text());
        // The fifth row is added after the request is sent but before its answer. Only the check
        // made when the answer arrives can refuse it.
        window->Listbox2->addRow({QStringLiteral("row 4")});
        QVERIFY(settle());
        QCOMPARE(desktop->shown, QStringList{QStringLiteral("最大登録数 5 に達しています")});
        QCOMPARE(window->Listbox2->rowCount(), 5);
        QCOMPARE(window->TextField7->text(), QStringLiteral("n1234ab"));

        // MP_SaidaiToroku returns true at the limit and shows a second box. With p_WanpakuCheck
        // set it returns false and shows none, so the box count stays at 2.
        QVERIFY(window->MP_SaidaiToroku());
        window->p_WanpakuCheck = true;
        QVERIFY(!window->MP_SaidaiToroku());
        QCOMPARE(desktop->shown.size(), 2);
    }

    // "リスト登録" with a text no lookup can use: the lookup's message,
    // nothing sent, the field kept, and a registration under way goes on.
    void registrationOfUnusableText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("word") << "abc";
        QTest::newRow("code too long") << "n1234abc";
        QTest::newRow("another host") << "https://elsewhere.example/n1234ab/";
        QTest::newRow("second-site work, normal mode") << "https://{second}/works/1177354054880000001";
    }
    void registrationOfUnusableText()
    {
        QFETCH(QString, text);
        // The placeholder becomes the second host of the current Hosts, so the address points at a
        // real second-site work.
        text.replace(QStringLiteral("{second}"), Hosts::current().second);
        // Holding the general API keeps the first registration active during the rest of the test.
        site->faults.insert("/novelapi/", QByteArray()); // the first registration waits
        window->TextField7->setText(QStringLiteral("n1234ab"));
        window->PushButton9->click();
        QTRY_COMPARE_WITH_TIMEOUT(site->server.requests.size(), 1, MustComeMs);

        window->TextField7->setText(text);
        // The unusable text is refused synchronously. The box is already shown and
        // m_register.active still belongs to the first registration.
        window->PushButton9->click();
        QCOMPARE(desktop->shown,
                 QStringList{QStringLiteral("登録できませんでした：Nコードまたは小説のアドレスを入力してください")});
        QCOMPARE(window->TextField7->text(), text);
        QVERIFY(!window->p_ListTorokuCheck);
        QVERIFY(window->m_register.active);
        QTest::qWait(50);
        // After the wait, the only request at the server is still the first registration's.
        QCOMPARE(site->server.requests.size(), 1);
    }

    void registrationOfAnUnknownNovel()
    {
        window->TextField7->setText(QStringLiteral("n9999zz"));
        window->p_ListTorokuCheck = true;
        window->MP_GetAPI_DATA(window->TextField7->text());
        QVERIFY(settle());
        // An unknown code is asked of both APIs before registration gives up.
        QCOMPARE(site->targets(), (QList<QByteArray>{kGeneralLookup + "n9999zz", kAdultLookup + "n9999zz"}));
        QCOMPARE(desktop->shown, QStringList{QStringLiteral("登録できませんでした：小説が見つかりませんでした（n9999zz）")});
        QCOMPARE(window->Listbox2->rowCount(), 0);
        QCOMPARE(window->p_ListTorokuCheck, false);
    }

    void infoButton()
    {
        // Before any lookup: an empty window whose "サイトへ" does nothing.
        window->PushButton6_Action();
        Window2 *info = Window2::sharedIfOpen();
        QVERIFY(info);
        QCOMPARE(info->TextArea1()->toPlainText(), QString());
        // With no record and no address, pressing "サイトへ" opens nothing.
        info->PushButton2()->click();
        QCOMPARE(desktop->openedUrls, QStringList());

        window->MP_GetAPI_DATA(QStringLiteral("n1234ab"));
        QVERIFY(settle());
        // The page synopsis replaces the record's synopsis and is shown with its markup as it
        // stands. The title keeps "&amp;" exactly as the record holds it.
        window->p_arasuji = QStringLiteral("<b>ページ</b>のあらすじ");
        window->PushButton6_Action();
        // Pressing "情報" again refills the open shared window instead of creating a new one.
        QCOMPARE(Window2::sharedIfOpen(), info);
        QCOMPARE(info->TextArea1()->toPlainText(),
                 QStringLiteral("【サイト】小説家になろう\n【タイトル】青い空 &amp; 海\n【作者】山田\n【最終更新日】2024-05-06 07:08:09\n"
                                "【ジャンル】異世界〔恋愛〕\n【キーワード】恋愛 R15\n【ポイント】0pt\n【状態】連載中\n"
                                "【全掲載部分数】全1,234部分\n【文字数】1,234,567文字\n\n【あらすじ】\n<b>ページ</b>のあらすじ"));
        info->PushButton2()->click();
        QCOMPARE(desktop->openedUrls, QStringList{QStringLiteral("https://ncode.test/n1234ab/")});

        // Closed, it comes back fresh; without a record the synopsis alone.
        info->PushButton1()->click();
        // Closing is only checked once sharedIfOpen returns null, within MustComeMs.
        QTRY_VERIFY_WITH_TIMEOUT(!Window2::sharedIfOpen(), MustComeMs);
        // (The lookup's page request has failed meanwhile against this
        // API-only server and reset the run, synopsis included.)
        window->p_NovelData.clear();
        window->p_arasuji = QStringLiteral("<b>ページ</b>のあらすじ");
        window->PushButton6_Action();
        QVERIFY(Window2::sharedIfOpen());
        // With the record list empty, the block lines are left out and only the synopsis remains.
        QCOMPARE(Window2::sharedIfOpen()->TextArea1()->toPlainText(), QStringLiteral("<b>ページ</b>のあらすじ"));
    }

    // General API first, then the adult API after 100 ms; the window shows the
    // block and points at the adult host.
    void workInformation()
    {
        // The faster ModeTimer timing is only needed until the window opens, and it is set back to
        // 1 afterwards.
        ModeTimer::setSpeedUpForTesting(10);
        // AdultCheck false and RetryCount 0 start the chain at the general API. The one switch to
        // the adult API leaves RetryCount at 1.
        window->SakuhinInfoConnection->AdultCheck = false;
        window->SakuhinInfoConnection->RetryCount = 0;
        window->MP_SakuhinInfo(QStringLiteral("n5678cd"));
        QTRY_VERIFY_WITH_TIMEOUT(Window2::sharedIfOpen(), MustComeMs);
        ModeTimer::setSpeedUpForTesting(1);
        // This is the same query the search tab sends. The work-information lookup searches with
        // the code as its word.
        const QByteArray query = "?gzip=5&out=json&order=hyoka&of=t-n-w-s-";
        QCOMPARE(site->targets(),
                 (QList<QByteArray>{"/novelapi/api/" + query + "bg-g-k-gf-gl-nt-e-ga-l-gp-nu&word=n5678cd",
                                    "/novel18api/api/" + query + "ng-k-gf-gl-nt-e-ga-l-gp-nu&word=n5678cd"}));
        Window2 *info = Window2::sharedIfOpen();
        // The window's address uses the adult host and the code in capitals from the answer.
        QCOMPARE(info->SakuhinURL, QStringLiteral("https://novel18.test/N5678CD/"));
        QVERIFY(info->TextArea1()->toPlainText().startsWith(
            QStringLiteral("【最終更新日】2023-01-01 00:00:00\n【ジャンル】ムーンライトノベルズ（女性向け）\n")));
        QCOMPARE(window->SakuhinInfoConnection->RetryCount, 1);
        QCOMPARE(desktop->shown, QStringList());
    }

    void workInformationGivesUp()
    {
        ModeTimer::setSpeedUpForTesting(10);
        window->MP_SakuhinInfo(QStringLiteral("n9999zz"));
        QTRY_COMPARE_WITH_TIMEOUT(desktop->shown, QStringList{QStringLiteral("小説が見つかりませんでした（n9999zz）")}, MustComeMs);
        ModeTimer::setSpeedUpForTesting(1);
        // Three requests reach the server before the not-found box appears, and no information
        // window opens.
        QCOMPARE(site->server.requests.size(), 3);
        QVERIFY(!Window2::sharedIfOpen());

        // Garbage: a message, no retry.
        desktop->shown.clear();
        // A body that is not gzip is an unreadable answer. It gives a box, and RetryCount stays 0
        // because nothing is retried.
        site->faults.insert("/novelapi/", ApiFixture::reply("not gzip"));
        window->SakuhinInfoConnection->AdultCheck = false;
        window->SakuhinInfoConnection->RetryCount = 0;
        window->MP_SakuhinInfo(QStringLiteral("n1234ab"));
        QTRY_COMPARE_WITH_TIMEOUT(
            desktop->shown, QStringList{QStringLiteral("作品情報を読み取れませんでした：応答を gzip として展開できません")},
            MustComeMs);
        QCOMPARE(window->SakuhinInfoConnection->RetryCount, 0);
    }
};

QTEST_MAIN(LookupTest)
#include "tst_lookup.moc"
