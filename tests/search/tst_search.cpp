// The search tab through the main window: the requests of every option, the
// answers in the result list, the list's clicks and buttons, the second
// site's mode and "詳細", against the API model on 127.0.0.1.

#include "ApiFixture.h"
#include "ScriptedDesktop.h"
#include "SecondSitePage.h"
#include "TestWindow.h"
#include "Waits.h"

#include "mainwindow/ColorListBox.h"
#include "search/Window2.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

namespace {

// Request-target prefix of a general search. The word is appended, then each option's parameter,
// in the fixed order that apiQueries compares byte for byte.
const QByteArray kGeneralSearch =
    "/novelapi/api/?gzip=5&out=json&order=hyoka&of=t-n-w-s-bg-g-k-gf-gl-nt-e-ga-l-gp-nu&word=";
// Adult search prefix. It goes to the adult API and asks for a different field list in "of".
const QByteArray kAdultSearch =
    "/novel18api/api/?gzip=5&out=json&order=hyoka&of=t-n-w-s-ng-k-gf-gl-nt-e-ga-l-gp-nu&word=";

// Collects every visible information window, including the separate ones opened by a Control
// double-click, not just the shared window. cleanup deletes them all.
QList<Window2 *> infoWindows()
{
    QList<Window2 *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // A hidden Window2 is neither counted nor deleted here.
        if (auto *window = qobject_cast<Window2 *>(widget); window && window->isVisible())
            windows << window;
    }
    return windows;
}

} // namespace

class SearchTest : public QObject, public ApiFixture::HarnessTest
{
    Q_OBJECT

    // Presses "検索" and waits for the answer to be handled.
    bool search(const QString &word)
    {
        window->TextField6->setText(word);
        window->PushButton12->click();
        // The search disables "検索" while its request is under way, and it is enabled again once
        // the answer has been handled. When a click sends nothing, the button never goes disabled,
        // so this returns at once.
        return QTest::qWaitFor([this] { return window->PushButton12->isEnabled(); }, MustComeMs);
    }

    void doubleClickResult(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTreeWidgetItem *item = window->Listbox3->topLevelItem(row);
        // A row with no item, such as -1, aims near the bottom of the viewport. With only a few
        // rows, that point is empty space.
        const QPoint point = item ? window->Listbox3->visualItemRect(item).center()
                                  : QPoint(10, window->Listbox3->viewport()->height() - 5);
        QTest::mouseDClick(window->Listbox3->viewport(), Qt::LeftButton, modifiers, point);
    }

private slots:
    void init()
    {
        QVERIFY(startHarness());
        // The double-clicks need a shown window whose items are laid out, because visualItemRect
        // and the mouse events depend on it.
        window->resize(600, 760);
        window->show();
    }

    void cleanup()
    {
        for (Window2 *info : infoWindows())
            delete info;
        endHarness();
    }

    void apiQueries_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("exclude");
        // Each flag maps to one box, in the order given in the column comment.
        QTest::addColumn<QList<bool>>("boxes"); // アダルト, タイトル, あらすじ, 作者, キーワード
        QTest::addColumn<QByteArray>("target");
        // Only "タイトル" is checked by default, so the only option sent is "&title=1".
        QTest::newRow("defaults") << "abc" << "" << QList<bool>{false, true, false, false, false}
                                  << kGeneralSearch + "abc&title=1";
        // Title gives title=1, synopsis gives ex=1, author gives wname=1 and keyword gives
        // keyword=1. The exclusion word goes last as notword. The adult box only changes the
        // prefix.
        QTest::newRow("adult, all four, exclusion") << "abc" << "xyz" << QList<bool>{true, true, true, true, true}
                                                    << kAdultSearch + "abc&title=1&ex=1&wname=1&keyword=1&notword=xyz";
        // The Japanese word is sent as percent-encoded UTF-8.
        QTest::newRow("synopsis and author, Japanese")
            << "魔法" << "" << QList<bool>{false, false, true, true, false}
            << kGeneralSearch + "%E9%AD%94%E6%B3%95&ex=1&wname=1";
    }
    void apiQueries()
    {
        QFETCH(QString, word);
        QFETCH(QString, exclude);
        QFETCH(QList<bool>, boxes);
        QFETCH(QByteArray, target);
        window->TextField8->setText(exclude);
        window->CheckBox2->setChecked(boxes[0]);
        window->CheckBox3->setChecked(boxes[1]);
        window->CheckBox5->setChecked(boxes[2]);
        window->CheckBox4->setChecked(boxes[3]);
        window->CheckBox6->setChecked(boxes[4]);
        window->PopupMenu5->setCurrentIndex(3); // ignored in this mode
        QVERIFY(search(word));
        QCOMPARE(site->targets(), QList<QByteArray>{target});
        QCOMPARE(desktop->shown, QStringList());
        // The fake API's answer holds one record, so one row is expected.
        QCOMPARE(window->Listbox3->rowCount(), 1);
    }

    // The word reaches the API as exactly that word, the options intact.
    void hostileWord()
    {
        // The word holds '+', '%', '?', '&', '=' and '#'. Each must be encoded, or it would split
        // or end the query.
        const QString word = QStringLiteral("C++ 100%?x&of=t#1");
        QVERIFY(search(word));
        QCOMPARE(site->server.requests.size(), 1);
        const QByteArray target = ApiFixture::target(site->server.requests.first());
        // The text after '?' is parsed back, so the test checks what the server would decode, not
        // the raw bytes.
        const QUrlQuery query(QString::fromLatin1(target.mid(target.indexOf('?') + 1)));
        QCOMPARE(query.queryItemValue(QStringLiteral("word"), QUrl::FullyDecoded), word);
        QStringList keys;
        // Only the six expected keys may appear, in order. An "of" smuggled in through the word
        // would add a key.
        for (const auto &item : query.queryItems())
            keys << item.first;
        QCOMPARE(keys, (QStringList{QStringLiteral("gzip"), QStringLiteral("out"), QStringLiteral("order"),
                                    QStringLiteral("of"), QStringLiteral("word"), QStringLiteral("title")}));
    }

    void resultRows()
    {
        // A download-folder row whose code differs in case from the answer. The result's column 8
        // still gets the mark "1", so the match ignores case.
        window->Listbox4->addRow({QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("n1234AB")});
        QVERIFY(search(QStringLiteral("abc")));
        QCOMPARE(window->Listbox3->rowCount(), 1);
        // Title as answered, "&amp;" untouched, followed by the writer, the code, and the
        // separated counts. The search block has no 【作者】 line. Then come the address, an empty
        // column 7 and the saved mark.
        QCOMPARE(window->Listbox3->rowCells(0),
                 (QStringList{QStringLiteral("青い空 &amp; 海"), QStringLiteral("山田"), QStringLiteral("N1234AB"),
                              QStringLiteral("1,234"), QStringLiteral("1,234,567"),
                              QStringLiteral("【サイト】小説家になろう\n【タイトル】青い空 &amp; 海\n【最終更新日】2024-05-06 07:08:09\n"
                                             "【ジャンル】異世界〔恋愛〕\n【キーワード】恋愛 R15\n【ポイント】0pt\n【状態】連載中\n"
                                             "【全掲載部分数】全1,234部分\n【文字数】1,234,567文字\n\n【あらすじ】\nあらすじ & その後\n二行目"),
                              QStringLiteral("https://ncode.test/N1234AB/"), QString(), QStringLiteral("1")}));
        QTreeWidgetItem *item = window->Listbox3->topLevelItem(0);
        QVERIFY(item->textAlignment(3) & Qt::AlignRight);
        QVERIFY(item->textAlignment(4) & Qt::AlignRight);

        // Marked rows are drawn in green.
        QImage image(200, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Listbox3_CellTextPaint returns true when it has drawn a marked cell itself. The image is
        // then searched for the exact green it uses.
        QVERIFY(window->Listbox3_CellTextPaint(&painter, 0, 0, 2, 15));
        painter.end();
        bool green = false;
        for (int x = 0; x < image.width() && !green; ++x)
            for (int y = 0; y < image.height() && !green; ++y)
                green = image.pixelColor(x, y) == QColor(10, 160, 0);
        QVERIFY(green);

        // Adult: the adult table and host.
        window->CheckBox2->setChecked(true);
        QVERIFY(search(QStringLiteral("abc")));
        QCOMPARE(window->Listbox3->rowCount(), 1);
        QVERIFY(window->Listbox3->cell(0, 5).contains(QStringLiteral("【ジャンル】ムーンライトノベルズ（女性向け）\n")));
        QCOMPARE(window->Listbox3->cell(0, 6), QStringLiteral("https://novel18.test/N5678CD/"));
        QCOMPARE(window->Listbox3->cell(0, 8), QString());
        // The adult result has no mark, so the function declines and returns false.
        QVERIFY(!window->Listbox3_CellTextPaint(&painter, 0, 0, 2, 15));
    }

    // Every failure enables "検索" again and says what happened.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        // Plain JSON without gzip counts as a failure. The answer must be compressed.
        QTest::newRow("not gzip") << ApiFixture::reply("[{\"allcount\":0}]")
                                  << "検索できませんでした：応答を gzip として展開できません";
        QTest::newRow("not JSON") << ApiFixture::reply(ApiFixture::gzip("<html>"))
                                  << "検索できませんでした：応答が JSON の配列ではありません";
        QTest::newRow("record without keys") << ApiFixture::reply(ApiFixture::gzip("[{\"allcount\":1},{\"ncode\":\"N1\"}]"))
                                             << "検索できませんでした：応答に \"title\" のない作品があります";
        QTest::newRow("error status") << ApiFixture::reply("", "HTTP/1.1 500 Internal Server Error")
                                      << "検索できませんでした：エラー 500";
        // Zero hits and an empty body are not errors, so no box appears, but the list stays empty.
        QTest::newRow("no hits") << ApiFixture::reply(ApiFixture::gzip("[{\"allcount\":0}]")) << "";
        QTest::newRow("empty") << ApiFixture::reply(ApiFixture::gzip("")) << "";
    }
    void failures()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        site->faults.insert("/novelapi/", answer);
        QVERIFY(search(QStringLiteral("abc")));
        QCOMPARE(desktop->shown, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(window->Listbox3->rowCount(), 0);
    }

    void unreachableServer()
    {
        Hosts hosts = Hosts::current();
        // Port 1 on the loopback address refuses the connection. Only the prefix is checked,
        // because the rest of the message comes from the network error.
        hosts.api = QStringLiteral("127.0.0.1:1");
        Hosts::set(hosts);
        QVERIFY(search(QStringLiteral("abc")));
        QCOMPARE(desktop->shown.size(), 1);
        QVERIFY(desktop->shown.first().startsWith(QStringLiteral("検索できませんでした：")));
    }

    // One search at a time; "クリア" abandons it; Return searches and goes no
    // further than the search field.
    void pendingSearch()
    {
        site->faults.insert("/novelapi/", QByteArray()); // never answers
        // Watches the batch button so the test can show that Return in the search field never
        // clicks it.
        QSignalSpy batch(window->PushButton10, &QPushButton::clicked);
        window->PushButton10->setEnabled(true);
        window->TextField6->setText(QStringLiteral("abc"));
        window->TextField8->setText(QStringLiteral("xyz"));
        window->TextField6->setFocus();
        // Return, Enter and a direct action call are three attempts while the first search is
        // held. After 100 ms exactly one request has arrived.
        QTest::keyClick(window->TextField6, Qt::Key_Return);
        QTest::keyClick(window->TextField6, Qt::Key_Enter);
        window->PushButton12_Action();
        QTRY_COMPARE_WITH_TIMEOUT(site->server.requests.size(), 1, MustComeMs);
        QTest::qWait(100);
        QCOMPARE(site->server.requests.size(), 1);
        QCOMPARE(batch.count(), 0);
        QVERIFY(!window->PushButton12->isEnabled());

        window->Listbox3->addRow({QStringLiteral("left over")});
        window->TextArea2->setPlainText(QStringLiteral("info"));
        // "クリア" abandons the held search and re-enables "検索". It empties the results, the text
        // area and the word, but keeps the exclusion word.
        window->PushButton14->click();
        QVERIFY(window->PushButton12->isEnabled());
        QCOMPARE(window->Listbox3->rowCount(), 0);
        QCOMPARE(window->TextArea2->toPlainText(), QString());
        QCOMPARE(window->TextField6->text(), QString());
        QCOMPARE(window->TextField8->text(), QStringLiteral("xyz"));

        // Service stopped, or no word: nothing is sent.
        window->TextField6->setText(QStringLiteral("abc"));
        // p_Condition 0 blocks sending. An empty word also sends nothing. In both cases "検索" stays
        // enabled.
        window->p_Condition = 0;
        window->PushButton12->click();
        window->p_Condition = 1;
        window->TextField6->clear();
        window->PushButton12->click();
        QTest::qWait(100);
        QCOMPARE(site->server.requests.size(), 1);
        QVERIFY(window->PushButton12->isEnabled());
    }

    void resultList()
    {
        QVERIFY(search(QStringLiteral("abc")));
        QCOMPARE(window->Listbox3->rowCount(), 1);
        ColorListBox *results = window->Listbox3;

        // Selecting a row shows its block as plain text.
        results->setCell(0, 5, QStringLiteral("<b>not bold</b>"));
        // Selecting a row copies its column 5 into TextArea2 as plain text, so the markup is shown
        // literally. Index -1 empties the area.
        results->setListIndex(0);
        QCOMPARE(window->TextArea2->toPlainText(), QStringLiteral("<b>not bold</b>"));
        results->setListIndex(-1);
        QCOMPARE(window->TextArea2->toPlainText(), QString());

        // A plain double-click registers the row (columns 0 to 7).
        doubleClickResult(0);
        QCOMPARE(window->Listbox2->rowCount(), 1);
        // Columns 0 to 7 are copied into the queue. Column 8, the saved mark, is not.
        QCOMPARE(window->Listbox2->rowCells(0).mid(0, 8), results->rowCells(0).mid(0, 8));
        // On empty space: nothing.
        doubleClickResult(-1);
        QCOMPARE(window->Listbox2->rowCount(), 1);
        // With Control: an information window of its own, which opens nothing.
        doubleClickResult(0, Qt::ControlModifier);
        // Each Control double-click opens a window of its own, so two presses give two windows
        // rather than one refilled window.
        doubleClickResult(0, Qt::ControlModifier);
        QCOMPARE(infoWindows().size(), 2);
        QCOMPARE(infoWindows().first()->TextArea1()->toPlainText(), QStringLiteral("<b>not bold</b>"));
        infoWindows().first()->PushButton2()->click();
        // With Alt: the page in the browser, nothing registered.
        doubleClickResult(0, Qt::AltModifier | Qt::ControlModifier);
        QCOMPARE(desktop->openedUrls, QStringList{QStringLiteral("https://ncode.test/N1234AB/")});
        QCOMPARE(window->Listbox2->rowCount(), 1);

        // "サイトへ": the selected row's page, else the top page.
        results->setListIndex(-1);
        // With nothing selected, the button opens the top page: the general one here, and the
        // adult one after CheckBox2 is ticked.
        window->PushButton22->click();
        window->CheckBox2->setChecked(true);
        window->PushButton22->click();
        results->setListIndex(0);
        window->PushButton22->click();
        // With a row address that is not a web page, the fourth press opens nothing, so the list
        // ends with three entries from the button.
        results->setCell(0, 6, QStringLiteral("file:///etc/passwd"));
        window->PushButton22->click();
        QCOMPARE(desktop->openedUrls, (QStringList{QStringLiteral("https://ncode.test/N1234AB/"),
                                                   QStringLiteral("https://top.test/"), QStringLiteral("https://adulttop.test/"),
                                                   QStringLiteral("https://ncode.test/N1234AB/")}));

        // "順番待ちリストへ登録": nothing without a selection; the limit first.
        results->setListIndex(-1);
        window->PushButton13->click();
        QCOMPARE(window->Listbox2->rowCount(), 1);
        results->setListIndex(0);
        window->PushButton13->click();
        QCOMPARE(window->Listbox2->rowCount(), 2);
        // The queue now holds five rows, the limit. The button and a double-click are each refused
        // with their own box.
        for (int i = 0; i < 3; ++i)
            window->Listbox2->addRow({QStringLiteral("x")});
        window->PushButton13->click();
        doubleClickResult(0);
        QCOMPARE(window->Listbox2->rowCount(), 5);
        QCOMPARE(desktop->shown, (QStringList{QStringLiteral("最大登録数 5 に達しています"),
                                              QStringLiteral("最大登録数 5 に達しています")}));
    }

    void secondSiteMode()
    {
        // Checking CheckBox11 switches to the second site's mode. This shows the genre popup and
        // "詳細", hides the title box, moves PopupMenu7 and renames two header columns.
        window->CheckBox11->show();
        window->CheckBox11->setChecked(true);
        QVERIFY(!window->PopupMenu5->isHidden() && !window->PushButton25->isHidden());
        QVERIFY(window->CheckBox3->isHidden());
        QCOMPARE(window->PopupMenu7->y(), 385);
        QCOMPARE(window->Listbox3->headerItem()->text(2), QStringLiteral("No"));
        QCOMPARE(window->Listbox3->headerItem()->text(3), QStringLiteral("エピソード"));

        // The fake site's search page lists two works, parsed from its HTML instead of from the
        // API.
        site->searchPage = SecondSitePage::page(
                               SecondSitePage::work(QStringLiteral("森の家"), QStringLiteral("111"), QStringLiteral("作者A"),
                                                    QStringLiteral("あらすじ"))
                               + SecondSitePage::work(QStringLiteral("二作目"), QStringLiteral("222"), QStringLiteral("B"),
                                                      QStringLiteral("")))
                               .toUtf8();
        window->TextField8->setText(QStringLiteral("xyz"));
        window->PopupMenu5->setCurrentIndex(3);
        window->PopupMenu6->setCurrentIndex(2);
        window->PopupMenu7->setCurrentIndex(3);
        window->PopupMenu8->setCurrentIndex(3);
        window->CheckBox2->setChecked(true); // ignored in this mode
        QVERIFY(search(QStringLiteral("abc")));
        // The exclusion word goes out as ex_q. The popup choices follow as range and status
        // parameters, and the adult box changes nothing.
        QCOMPARE(site->targets(),
                 QList<QByteArray>{"/search?q=abc&ex_q=xyz&genre_name=sf&serial_status=completed"
                                   "&total_review_point_range=100-&total_character_count_range=80000-500000&order=popular"});
        QCOMPARE(window->Listbox3->rowCount(), 2);
        // Column 2 holds the work id instead of a code. The counts carry the units "話" and "文字".
        QCOMPARE(window->Listbox3->rowCells(0).mid(0, 5),
                 (QStringList{QStringLiteral("森の家"), QStringLiteral("作者A"), QStringLiteral("111"), QStringLiteral("42話"),
                              QStringLiteral("12,345文字")}));
        // Each row's address is built from the fake server's host and port.
        QCOMPARE(window->Listbox3->cell(0, 6), QStringLiteral("https://") + site->server.hostPort() + QStringLiteral("/works/111"));

        // "詳細" fetches the work page; a page that gives nothing says so and
        // leaves the button usable.
        window->Listbox3->setListIndex(1);
        window->PushButton25->click();
        // "詳細" is disabled synchronously while the work page is fetched. Work 222's page gives
        // nothing readable, so a box appears and the button is enabled again.
        QVERIFY(!window->PushButton25->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(window->PushButton25->isEnabled(), MustComeMs);
        QCOMPARE(site->targets().last(), QByteArray("/works/222"));
        QCOMPARE(desktop->shown, QStringList{QStringLiteral("作品情報を読み取れませんでした")});
        QCOMPARE(window->p_kakuyomuInfoCheck, false);

        // A work page fills the row's information block and the text area.
        site->faults["/works/111"] = TestServer::answer(
            "HTTP/1.1 200 OK", {"Content-Type: text/html"},
            QStringLiteral("<h1 id=\"workTitle\"><a href=\"/works/111\">森の家</a></h1>"
                           "<span id=\"workAuthor-activityName\"><a href=\"/users/a\">作者A</a></span>")
                .toUtf8());
        window->Listbox3->setListIndex(0);
        window->PushButton25->click();
        QTRY_VERIFY_WITH_TIMEOUT(window->PushButton25->isEnabled(), MustComeMs);
        QVERIFY(window->Listbox3->cell(0, 5).startsWith(
            QStringLiteral("【サイト】カクヨム\n【タイトル】森の家\n【作者】作者A\n")));
        QCOMPARE(window->TextArea2->toPlainText(), window->Listbox3->cell(0, 5));
        // A successful fetch adds no box, so the count stays at the one from before.
        QCOMPARE(desktop->shown.size(), 1);
        site->faults.remove("/works/111");
        window->Listbox3->setListIndex(1);

        // On a site row, or with nothing selected, it sends nothing.
        window->Listbox3->setCell(1, 6, QStringLiteral("https://ncode.test/N1234AB/"));
        window->PushButton25->click();
        window->Listbox3->setListIndex(-1);
        window->PushButton25->click();
        QTest::qWait(100);
        // The second-site row, the site row and no selection add no request. The three requests
        // are the search and the two work pages.
        QCOMPARE(site->server.requests.size(), 3);
        QVERIFY(window->PushButton25->isEnabled());

        // Back: the layout as at window open; the values kept.
        window->CheckBox11->setChecked(false);
        QVERIFY(window->PopupMenu5->isHidden() && window->PushButton25->isHidden());
        QVERIFY(!window->CheckBox3->isHidden());
        // Unchecking restores the layout from window open, PopupMenu7 back at y 525. The chosen
        // indexes and the rows are kept.
        QCOMPARE(window->PopupMenu7->y(), 525);
        QCOMPARE(window->PopupMenu7->currentIndex(), 3);
        QCOMPARE(window->Listbox3->headerItem()->text(2), QStringLiteral("Nコード"));
        QCOMPARE(window->Listbox3->rowCount(), 2);
    }
};

QTEST_MAIN(SearchTest)
#include "tst_search.moc"
