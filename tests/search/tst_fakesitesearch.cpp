// The search tab of a real window against the fake novel site: the API's
// keyword search with its options and the mark of novels already saved, the
// second site's search with its filters, and "詳細" on a second-site result.

#include "SiteWindow.h"
#include "Waits.h"

#include "mainwindow/ColorListBox.h"
#include "mainwindow/TabPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

const QByteArray kUserAgent = "Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko / ja-JP";

FakeSite::Novel novel(const QString &ncode, const QString &title, qint64 points)
{
    FakeSite::Novel n = FakeSite::sampleNovel(ncode, 0, 3);
    n.title = title;
    n.globalPoint = points;
    return n;
}

FakeSite::Novel work(const QString &id, const QString &title, const QString &genre, int end, qint64 points,
                     qint64 length)
{
    FakeSite::Novel w;
    w.workId = id;
    w.title = title;
    w.writer = QStringLiteral("書き手") + id.right(1);
    w.writerId = QStringLiteral("user") + id.right(1);
    w.story = title + QStringLiteral("をめぐる話。");
    w.keyword = QStringLiteral("冒険 ドラゴン");
    w.secondGenre = genre;
    w.end = end;
    w.globalPoint = points;
    w.length = length;
    w.episodes = {{QStringLiteral("第一話"), QStringLiteral("本文\n"), QString(), QString()},
                  {QStringLiteral("第二話"), QStringLiteral("本文\n"), QString(), QString()}};
    return w;
}

// Pixels of the row drawn in the green of novels already saved.
int greenPixels(const QImage &image, const QRect &row)
{
    int count = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.green() > 110 && c.red() < 80 && c.blue() < 80;
        }
    return count;
}

} // namespace

class FakeSiteSearchTest : public QObject, public SiteWindowTest
{
    Q_OBJECT

    // Presses "検索" and waits for its answer to be handled.
    bool search(const QString &word)
    {
        window->TextField6->setText(word);
        window->PushButton12->click();
        return QTest::qWaitFor([this] { return window->PushButton12->isEnabled(); }, MustComeMs);
    }

    // The one request of a search: over TLS, with the User-Agent and no
    // cookie, to the target given.
    void checkOnlyRequest(FakeSite::Role role, const QString &target)
    {
        QCOMPARE(site->log.size(), 1);
        const FakeSite::Request &request = site->log.first();
        QCOMPARE(request.role, role);
        QVERIFY(request.tls);
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.target, target);
        QCOMPARE(request.header("User-Agent"), kUserAgent);
        QVERIFY(!request.hasHeader("Cookie"));
    }

    void clickRow(int row)
    {
        const QPoint at = window->Listbox3->visualItemRect(window->Listbox3->topLevelItem(row)).center();
        QTest::mouseClick(window->Listbox3->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // The hidden command switches the hidden mode on; "K" turns the tab to
    // the second site.
    void secondSiteMode()
    {
        window->TextField2->setText(QStringLiteral("/cmd vwq"));
        window->PushButton2->click();
        QVERIFY(window->p_WanpakuCheck);
        QVERIFY(!window->CheckBox11->isHidden());
        window->CheckBox11->click();
        QVERIFY(!window->PushButton25->isHidden());
        desktop->shown.clear();
    }

    // Works of the second site: two pass every filter below, each other one
    // fails exactly one of them; a site novel holding the word is never
    // listed.
    void addWorks()
    {
        site->addNovel(work(QStringLiteral("1177354054880000001"), QStringLiteral("竜の海"), QStringLiteral("sf"), 0,
                            150, 90000));
        site->addNovel(work(QStringLiteral("1177354054880000002"), QStringLiteral("竜の島"), QStringLiteral("sf"), 0,
                            2000, 300000));
        site->addNovel(work(QStringLiteral("1177354054880000003"), QStringLiteral("竜の森"), QStringLiteral("fantasy"),
                            0, 900, 100000));
        site->addNovel(work(QStringLiteral("1177354054880000004"), QStringLiteral("竜の空"), QStringLiteral("sf"), 1,
                            900, 100000));
        site->addNovel(work(QStringLiteral("1177354054880000005"), QStringLiteral("竜の星"), QStringLiteral("sf"), 0,
                            99, 100000));
        site->addNovel(work(QStringLiteral("1177354054880000006"), QStringLiteral("竜の谷"), QStringLiteral("sf"), 0,
                            900, 500001));
        site->addNovel(work(QStringLiteral("1177354054880000007"), QStringLiteral("竜と海賊"), QStringLiteral("sf"), 0,
                            900, 100000));
        site->addNovel(work(QStringLiteral("1177354054880000008"), QStringLiteral("猫の話"), QStringLiteral("sf"), 0,
                            900, 100000));
        site->addNovel(novel(QStringLiteral("n1111aa"), QStringLiteral("竜の国"), 5000));
    }

    // Turns the tab to the second site and searches its works with every
    // filter on and the exclusion.
    void filteredSecondSiteSearch()
    {
        addWorks();
        secondSiteMode();
        if (QTest::currentTestFailed())
            return;
        window->TextField8->setText(QStringLiteral("海賊"));
        window->PopupMenu5->setCurrentIndex(3); // SF
        window->PopupMenu6->setCurrentIndex(2); // 完結済
        window->PopupMenu7->setCurrentIndex(3); // ★100〜
        window->PopupMenu8->setCurrentIndex(3); // 長編（8万文字〜）
        window->CheckBox2->setChecked(true);    // not read in this mode
        QVERIFY(search(QStringLiteral("竜")));
    }

private slots:
    void init()
    {
        QVERIFY(startSiteWindow());
        window->resize(600, 760);
        window->TabPanel1->setValue(1);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, MustComeMs));
    }

    void cleanup() { endSiteWindow(); }

    // The API search with options: the query exactly, the gzip answer in the
    // result rows, and the green mark of the novel whose folder the download
    // folder holds.
    void apiSearch()
    {
        FakeSite::Novel saved = novel(QStringLiteral("n1111aa"), QStringLiteral("星の剣"), 2500);
        saved.story = QStringLiteral("剣を拾った。\n&amp;その後");
        saved.length = 98765;
        site->addNovel(saved);
        FakeSite::Novel top = novel(QStringLiteral("n2222bb"), QStringLiteral("剣と盾"), 12345);
        top.writer = QStringLiteral("作者B");
        top.genre = 102;
        top.end = 0;
        top.length = 1234567;
        top.keyword = QStringLiteral("恋愛 R15");
        top.updatedAt = QStringLiteral("2024-05-06 07:08:09");
        site->addNovel(top);
        site->addNovel(novel(QStringLiteral("n3333cc"), QStringLiteral("魔王の剣"), 9000)); // excluded
        FakeSite::Novel adult = novel(QStringLiteral("n4444dd"), QStringLiteral("夜の剣"), 9000);
        adult.adult = true;
        site->addNovel(adult); // on the adult API only
        site->addNovel(novel(QStringLiteral("n5555ee"), QStringLiteral("花の詩"), 9000));

        // The download folder holds the first novel, saved under its code.
        const QString folder = downloads->filePath(QStringLiteral("作者A/星の剣"));
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/n1111aa-00001.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        file.close();
        window->PushButton18->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window->folderWalkRunning(), MustComeMs);
        QCOMPARE(window->Listbox4->rowCount(), 1);

        window->TextField8->setText(QStringLiteral("魔王"));
        window->CheckBox5->setChecked(true); // あらすじ
        window->CheckBox6->setChecked(true); // キーワード
        QVERIFY(search(QStringLiteral("剣")));
        QCOMPARE(desktop->shown, QStringList());

        checkOnlyRequest(FakeSite::Role::Api,
                         QStringLiteral("/novelapi/api/?gzip=5&out=json&order=hyoka"
                                        "&of=t-n-w-s-bg-g-k-gf-gl-nt-e-ga-l-gp-nu"
                                        "&word=%E5%89%A3&title=1&ex=1&keyword=1&notword=%E9%AD%94%E7%8E%8B"));
        if (QTest::currentTestFailed())
            return;

        const QString general = QStringLiteral("https://") + site->host(FakeSite::Role::General);
        ColorListBox *results = window->Listbox3;
        QCOMPARE(results->rowCount(), 2);
        QCOMPARE(results->rowCells(0),
                 (QStringList{"剣と盾", "作者B", "N2222BB", "3", "1,234,567",
                              "【サイト】小説家になろう\n【タイトル】剣と盾\n【最終更新日】2024-05-06 07:08:09\n"
                              "【ジャンル】現実世界〔恋愛〕\n【キーワード】恋愛 R15\n【ポイント】12,345pt\n【状態】完結済\n"
                              "【全掲載部分数】全3部分\n【文字数】1,234,567文字\n\n【あらすじ】\n一行目のあらすじ\n二行目のあらすじ",
                              general + "/N2222BB/", "", ""}));
        QCOMPARE(results->rowCells(1).mid(0, 5), (QStringList{"星の剣", "作者A", "N1111AA", "3", "98,765"}));
        QVERIFY(results->cell(1, 5).startsWith(QStringLiteral("【サイト】小説家になろう\n【タイトル】星の剣\n【最終更新日】")));
        QVERIFY(results->cell(1, 5).endsWith(
            QStringLiteral("\n【ポイント】2,500pt\n【状態】連載中\n【全掲載部分数】全3部分\n【文字数】98,765文字\n\n"
                           "【あらすじ】\n剣を拾った。\n&その後")));
        QCOMPARE(results->cell(1, 6), general + "/N1111AA/");
        QCOMPARE(results->cell(1, 8), QStringLiteral("1"));

        // The saved novel's row is drawn green, the other one is not.
        const QImage shown = results->viewport()->grab().toImage();
        const qreal scale = shown.devicePixelRatio();
        auto rowRect = [&](int row) {
            const QRect r = results->visualItemRect(results->topLevelItem(row));
            return QRect(r.topLeft() * scale, r.size() * scale);
        };
        QVERIFY(greenPixels(shown, rowRect(1)) > 0);
        QCOMPARE(greenPixels(shown, rowRect(0)), 0);
    }

    // The second site's search with its filters: the query exactly, and rows
    // of the works that pass every filter, most popular first.
    void secondSiteSearch()
    {
        filteredSecondSiteSearch();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(desktop->shown, QStringList());

        checkOnlyRequest(FakeSite::Role::Second,
                         QStringLiteral("/search?q=%E7%AB%9C&ex_q=%E6%B5%B7%E8%B3%8A&genre_name=sf"
                                        "&serial_status=completed&total_review_point_range=100-"
                                        "&total_character_count_range=80000-500000&order=popular"));
        if (QTest::currentTestFailed())
            return;

        const QString works = QStringLiteral("https://") + site->host(FakeSite::Role::Second) + "/works/";
        ColorListBox *results = window->Listbox3;
        QCOMPARE(results->rowCount(), 2);
        QCOMPARE(results->rowCells(0),
                 (QStringList{"竜の島", "書き手2", "1177354054880000002", "2話", "300,000文字",
                              "【サイト】カクヨム\n【タイトル】竜の島\n【作者】書き手2\n【最終更新日】2025年1月1日\n"
                              "【ジャンル】SF\n【ポイント】★2,000\n【状態】完結済\n【エピソード】2話\n【文字数】300,000文字\n\n"
                              "【あらすじ】\n竜の島をめぐる話。",
                              works + "1177354054880000002", "", ""}));
        QCOMPARE(results->rowCells(1).mid(0, 5),
                 (QStringList{"竜の海", "書き手1", "1177354054880000001", "2話", "90,000文字"}));
        QCOMPARE(results->cell(1, 6), works + "1177354054880000001");
        QTreeWidgetItem *item = results->topLevelItem(1);
        QVERIFY(item->textAlignment(3) & Qt::AlignRight);
        QVERIFY(item->textAlignment(4) & Qt::AlignRight);

        // A search that finds nothing lists nothing and can be repeated.
        QVERIFY(search(QStringLiteral("見つからない言葉")));
        QCOMPARE(results->rowCount(), 0);
        QCOMPARE(desktop->shown, QStringList());
    }

    // "詳細" on a second-site result puts the block of the work's own page
    // into the row and the text area; the row's other cells stay.
    void secondSiteDetail()
    {
        filteredSecondSiteSearch();
        if (QTest::currentTestFailed())
            return;
        ColorListBox *results = window->Listbox3;
        QCOMPARE(results->rowCount(), 2);
        const QStringList before = results->rowCells(1);

        clickRow(1);
        QCOMPARE(window->TextArea2->toPlainText(), before.at(5));
        window->PushButton25->click();
        QVERIFY(!window->PushButton25->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(window->PushButton25->isEnabled(), MustComeMs);
        QCOMPARE(desktop->shown, QStringList());
        QVERIFY(!window->p_kakuyomuInfoCheck);

        const FakeSite::Request &request = site->log.last();
        QCOMPARE(request.role, FakeSite::Role::Second);
        QCOMPARE(request.target, QStringLiteral("/works/1177354054880000001"));
        QCOMPARE(request.header("User-Agent"), kUserAgent);
        QVERIFY(!request.hasHeader("Cookie"));

        const QString block = QStringLiteral(
            "【サイト】カクヨム\n【タイトル】竜の海\n【作者】書き手1\n【最終更新日】2016年3月3日 18:00\n【ジャンル】SF\n"
            "【セルフレイティング】残酷描写有り / 暴力描写有り \n【キーワード】冒険 / ドラゴン \n【ポイント】★150\n"
            "【状態】完結済\n【エピソード】2話\n【文字数】90000文字\n\n【あらすじ】\n竜の海をめぐる話。");
        QCOMPARE(results->cell(1, 5), block);
        QCOMPARE(window->TextArea2->toPlainText(), block);
        QStringList expected = before;
        expected[5] = block;
        QCOMPARE(results->rowCells(1), expected);
        QVERIFY(results->cell(0, 5).startsWith(QStringLiteral("【サイト】カクヨム\n【タイトル】竜の島\n")));
        QVERIFY(!results->cell(0, 5).contains(QStringLiteral("【セルフレイティング】")));
    }
};

QTEST_MAIN(FakeSiteSearchTest)
#include "tst_fakesitesearch.moc"
