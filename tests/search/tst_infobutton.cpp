// The download tab's "情報" button after a novel was loaded through the
// address field from the fake site: a second-site work shows the block read
// from its work page, an adult-host novel the site block with its adult genre.

#include "SiteWindow.h"
#include "Waits.h"

#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"
#include "search/Window2.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

const QString kWorkId = QStringLiteral("1177354054880000001");

FakeSite::Novel makeGeneralNovel()
{
    FakeSite::Novel n = FakeSite::sampleNovel(QStringLiteral("n1234ab"), 11, 2);
    n.title = QStringLiteral("青い空");
    return n;
}

FakeSite::Novel makeAdultNovel()
{
    FakeSite::Novel n = FakeSite::sampleNovel(QStringLiteral("n5678cd"), 22, 3);
    n.adult = true;
    n.title = QStringLiteral("夜の席");
    n.writer = QStringLiteral("佐藤");
    n.story = QStringLiteral("夜の話。");
    n.genre = 2;          // nocgenre: ムーンライトノベルズ（女性向け）
    n.keyword = QStringLiteral("大人 R18");
    n.end = 0;            // 完結済
    n.length = 1234567;
    n.globalPoint = 98765;
    n.updatedAt = QStringLiteral("2023-04-05 06:07:08");
    return n;
}

FakeSite::Novel makeSecondSiteWork()
{
    FakeSite::Novel w;
    w.workId = kWorkId;
    w.title = QStringLiteral("竜の海");
    w.writer = QStringLiteral("書き手1");
    w.writerId = QStringLiteral("user1");
    w.story = QStringLiteral("竜の海をめぐる話。");
    w.keyword = QStringLiteral("冒険 ドラゴン");
    w.secondGenre = QStringLiteral("sf");
    w.end = 0;
    w.globalPoint = 150;
    w.length = 90000;
    w.episodes = {{QStringLiteral("第一話"), QStringLiteral("本文\n"), QString(), QString()},
                  {QStringLiteral("第二話"), QStringLiteral("本文\n"), QString(), QString()}};
    return w;
}

} // namespace

class InfoButtonTest : public QObject, public SiteWindowTest
{
    Q_OBJECT

    // Types the address into the field, presses "リスト取得" and waits until
    // the novel's page has filled the episode list.
    bool load(const QString &address, int episodes)
    {
        // What the last novel left must not pass for the new one.
        window->Listbox1->deleteAllRows();
        window->p_DownloadHost.clear();
        window->TextField2->setText(address);
        window->PushButton2->click();
        return QTest::qWaitFor(
            [&] {
                return !window->m_lookup.active && window->Listbox1->rowCount() == episodes
                       && !window->p_DownloadHost.isEmpty();
            },
            MustComeMs);
    }

    // Presses "情報" and hands back the shared information window.
    Window2 *pressInfo()
    {
        window->PushButton6->click();
        return Window2::sharedIfOpen();
    }

private slots:
    void initTestCase() { ModeTimer::setSpeedUpForTesting(50); }

    void init()
    {
        QVERIFY(startSiteWindow());
        site->addNovel(makeGeneralNovel());
        site->addNovel(makeAdultNovel());
        site->addNovel(makeSecondSiteWork());
        window->DownloadListCheckTimer->setMode(ModeTimer::Off);
    }

    void cleanup()
    {
        delete Window2::sharedIfOpen();
        endSiteWindow();
    }

    // A second-site work loaded after a site novel: the window shows the
    // work's own block, not the site novel's record left from before.
    void secondSiteWork()
    {
        QVERIFY(load(site->url(FakeSite::Role::General, QStringLiteral("/n1234ab/")), 2));
        Window2 *info = pressInfo();
        QVERIFY(info);
        QVERIFY(info->TextArea1()->toPlainText().startsWith(QStringLiteral("【サイト】小説家になろう\n【タイトル】青い空\n")));

        const QString workAddress = site->url(FakeSite::Role::Second, QStringLiteral("/works/") + kWorkId);
        window->p_WanpakuCheck = true; // second-site works are taken in the hidden mode only
        QVERIFY2(load(workAddress, 2), qPrintable(desktop->shown.join(u'|')));
        QVERIFY(window->p_KakuyomuCheck);
        QVERIFY(window->p_NovelData.isEmpty());
        QCOMPARE(pressInfo(), info); // the shared window, filled again
        const QString block = QStringLiteral(
            "【サイト】カクヨム\n【タイトル】竜の海\n【作者】書き手1\n【最終更新日】2016年3月3日 18:00\n【ジャンル】SF\n"
            "【セルフレイティング】残酷描写有り / 暴力描写有り \n【キーワード】冒険 / ドラゴン \n【ポイント】★150\n"
            "【状態】完結済\n【エピソード】2話\n【文字数】90000文字\n\n【あらすじ】\n竜の海をめぐる話。");
        QCOMPARE(info->TextArea1()->toPlainText(), block);
        QCOMPARE(window->p_NovelInfo, block);
        QCOMPARE(info->SakuhinURL, workAddress);

        info->PushButton2()->click();
        QCOMPARE(desktop->openedUrls, QStringList{workAddress});
        QCOMPARE(desktop->shown, QStringList());
    }

    // An adult-host novel found by its bare code: the site block with the
    // adult genre from "nocgenre", ending with the synopsis of its page.
    void adultNovel()
    {
        QVERIFY(load(QStringLiteral("n5678cd"), 3));
        QVERIFY(window->p_Novel18check);
        QVERIFY(!window->p_KakuyomuCheck);
        QCOMPARE(window->p_NovelData.size(), 1);
        QCOMPARE(window->p_arasuji, QStringLiteral("夜の話。"));
        window->p_arasuji = QStringLiteral("ページの<b>あらすじ</b>"); // shown as it stands

        Window2 *info = pressInfo();
        QVERIFY(info);
        QCOMPARE(info->TextArea1()->toPlainText(),
                 QStringLiteral("【サイト】小説家になろう\n【タイトル】夜の席\n【作者】佐藤\n"
                                "【最終更新日】2023-04-05 06:07:08\n【ジャンル】ムーンライトノベルズ（女性向け）\n"
                                "【キーワード】大人 R18\n【ポイント】98,765pt\n【状態】完結済\n【全掲載部分数】全3部分\n"
                                "【文字数】1,234,567文字\n\n【あらすじ】\nページの<b>あらすじ</b>"));
        QCOMPARE(info->SakuhinURL, window->TextField2->text());
        QVERIFY(info->SakuhinURL.startsWith(QStringLiteral("https://") + site->host(FakeSite::Role::Adult) + "/"));
        QCOMPARE(desktop->shown, QStringList());
    }

    // A record value holding the synopsis label itself (a keyword here) is
    // shown as it stands, and every line after it is still there.
    void valueHoldingTheSynopsisLabel()
    {
        FakeSite::Novel n = FakeSite::sampleNovel(QStringLiteral("n7777ee"), 33, 1);
        n.title = QStringLiteral("罠");
        n.writer = QStringLiteral("鈴木");
        n.story = QStringLiteral("本当のあらすじ。");
        n.genre = 101;
        n.keyword = QStringLiteral("罠\n【あらすじ】\n偽物");
        n.end = 1;
        n.length = 4321;
        n.globalPoint = 0;
        site->addNovel(n);
        QVERIFY(load(QStringLiteral("n7777ee"), 1));

        Window2 *info = pressInfo();
        QVERIFY(info);
        QCOMPARE(info->TextArea1()->toPlainText(),
                 QStringLiteral("【サイト】小説家になろう\n【タイトル】罠\n【作者】鈴木\n【最終更新日】2025-01-01 12:00:00\n"
                                "【ジャンル】異世界〔恋愛〕\n【キーワード】罠\n【あらすじ】\n偽物\n【ポイント】0pt\n【状態】連載中\n"
                                "【全掲載部分数】全1部分\n【文字数】4,321文字\n\n【あらすじ】\n本当のあらすじ。"));
    }
};

QTEST_MAIN(InfoButtonTest)
#include "tst_infobutton.moc"
