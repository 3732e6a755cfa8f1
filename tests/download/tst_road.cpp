// The whole download road through a real main window against the fake novel
// site: the address field and "リスト取得" (lookup, main page, text-download
// form), "ダウンロード" (episode files under the writer and title folders,
// rewritten in their own character code), the batch over the queue, the PDF
// edition and a second-site work in the hidden mode. Timers run sped up; the
// assertions are on the site's request log, the files and their bytes.

#include "SiteWindow.h"
#include "Waits.h"

#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using Role = FakeSite::Role;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// An episode text with the references the rewrite has to turn, and an entity.
QString episodeText(int number)
{
    return QStringLiteral("第%1話の一行目\n《ルビ》と［＃注記］\n&amp;の後\n").arg(number);
}

// The same text as the rewritten file must hold it.
QString rewritten(int number)
{
    return QStringLiteral("第%1話の一行目\n≪ルビ≫と［#注記］\n&の後\n").arg(number);
}

FakeSite::Novel novel(const QString &ncode, int textId, int episodes, const QString &title, bool adult = false)
{
    FakeSite::Novel n = FakeSite::sampleNovel(ncode, textId, episodes);
    n.title = title;
    n.writer = QStringLiteral("山田太郎");
    n.adult = adult;
    for (int i = 0; i < n.episodes.size(); ++i)
        n.episodes[i].text = episodeText(i + 1);
    return n;
}

} // namespace

class RoadTest : public QObject, public SiteWindowTest
{
    Q_OBJECT

    QString novelFolder(const QString &title) const
    {
        return QDir(downloads->path()).filePath(QStringLiteral("山田太郎/") + title);
    }

    // Every request's host role and target, in order.
    QStringList sentTargets() const
    {
        QStringList out;
        for (const FakeSite::Request &r : site->log)
            out << QStringLiteral("%1 %2").arg(int(r.role)).arg(r.target);
        return out;
    }
    static QString at(Role role, const QString &target) { return QStringLiteral("%1 %2").arg(int(role)).arg(target); }

    // Presses "リスト取得" with the text in the address field and waits for the rows.
    bool fetchList(const QString &typed, int rows)
    {
        window->TextField2->setText(typed);
        window->PushButton2->click();
        return QTest::qWaitFor([&] { return window->Listbox1->rowCount() == rows && window->PushButton1->isEnabled(); },
                               MustComeMs);
    }

    bool waitForStatus(const QString &status, int ms = MustComeMs)
    {
        return QTest::qWaitFor([&] { return window->Label7->text() == status; }, ms);
    }

private slots:
    void initTestCase()
    {
        ModeTimer::setSpeedUpForTesting(50);
    }

    void init()
    {
        QVERIFY(startSiteWindow());
        site->addNovel(novel(QStringLiteral("n0001aa"), 501, 3, QStringLiteral("剣の道")));
        site->addNovel(novel(QStringLiteral("n0002bb"), 502, 2, QStringLiteral("夜の席"), true));
        Pref->TimeOut = MustComeSeconds; // the episode fetches' time-out, which none here races
        window->p_Condition = 1;
        window->CheckBox1->setChecked(true); // the synopsis file
        window->RadioButton4->setChecked(true);
        window->RadioButton3->setChecked(true);
        window->PopupMenu4->setCurrentIndex(0);
    }

    void cleanup() { endSiteWindow(); }

    // One novel from "リスト取得" to "ダウンロード終了", by code and by the
    // addresses of both hosts, in two character codes and line ends.
    void oneNovel_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ncode");
        QTest::addColumn<int>("code");      // row of the character-code list
        QTest::addColumn<int>("lineEnd");   // row of the line-end list
        QTest::addColumn<int>("naming");    // row of the file-naming list
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("code, UTF-8 LF") << "n0001aa" << "n0001aa" << 0 << 2 << 0 << QByteArray("UTF-8")
                                        << QStringList{"N0001AA-00001.txt", "N0001AA-00002.txt", "N0001AA-00003.txt"};
        QTest::newRow("general address, Shift_JIS CR+LF")
            << "https://{general}/n0001aa/" << "n0001aa" << 2 << 0 << 2 << QByteArray("Shift_JIS")
            << QStringList{"第1話 N0001AA-00001.txt", "第2話 N0001AA-00002.txt", "第3話 N0001AA-00003.txt"};
        QTest::newRow("adult address, Shift_JIS CR+LF")
            << "https://{adult}/n0002bb/" << "n0002bb" << 2 << 0 << 1 << QByteArray("Shift_JIS")
            << QStringList{"N0002BB-00001 第1話.txt", "N0002BB-00002 第2話.txt"};
    }
    void oneNovel()
    {
        QFETCH(QString, typed);
        QFETCH(QString, ncode);
        QFETCH(int, code);
        QFETCH(int, lineEnd);
        QFETCH(int, naming);
        QFETCH(QByteArray, codec);
        QFETCH(QStringList, names);
        const FakeSite::Novel &n = *site->novel(ncode);
        const Role host = n.adult ? Role::Adult : Role::General;
        typed.replace(QStringLiteral("{general}"), site->host(Role::General));
        typed.replace(QStringLiteral("{adult}"), site->host(Role::Adult));

        QVERIFY2(fetchList(typed, int(n.episodes.size())), qPrintable(window->Label7->text()));
        QCOMPARE(window->TextField3->text(), n.title);
        QCOMPARE(window->TextField4->text(), n.writer);
        QCOMPARE(window->p_arasuji.remove(u'\r'), n.story);
        QCOMPARE(window->Listbox1->rowCells(1).mid(1, 2), (QStringList{"2", "第2話"}));
        QCOMPARE(window->PopupMenu1->count(), 4);
        QCOMPARE(window->PopupMenu2->count(), 5);
        QCOMPARE(window->PopupMenu3->count(), 3);
        QCOMPARE(window->PopupMenu2->itemText(2), QStringLiteral("SHIFT_JIS"));

        const QString api = n.adult ? QStringLiteral("/novel18api/api/") : QStringLiteral("/novelapi/api/");
        const QString form = QStringLiteral("/txtdownload/top/ncode/%1/").arg(n.textId);
        QStringList expected;
        // A bare code is looked up among the general novels first.
        expected << at(Role::Api, api + QStringLiteral("?out=json&ncode=") + ncode)
                 << at(host, QLatin1Char('/') + ncode + QLatin1Char('/')) << at(host, form);
        QCOMPARE(sentTargets(), expected);

        window->PopupMenu2->setCurrentIndex(code);
        window->PopupMenu3->setCurrentIndex(lineEnd);
        window->PopupMenu4->setCurrentIndex(naming);
        window->PushButton1->click();
        QVERIFY2(waitForStatus(QStringLiteral("ダウンロード終了")), qPrintable(window->Label7->text()));

        const QString values = QStringLiteral("&hankaku=0&code=%1&kaigyo=%2")
                                   .arg(site->codeOptions.at(code).first, site->kaigyoOptions.at(lineEnd).first);
        for (int i = 1; i <= n.episodes.size(); ++i)
            expected << at(host, QStringLiteral("/txtdownload/dlstart/ncode/%1/?no=%2").arg(n.textId).arg(i) + values);
        QCOMPARE(sentTargets(), expected);
        for (const FakeSite::Request &r : site->log) {
            QVERIFY(r.tls);
            // The login goes to the site's pages (with the adult consent) and
            // episodes, never to the API.
            const bool page = !r.target.contains(QStringLiteral("/dlstart/"));
            QCOMPARE(r.header("Cookie"), r.role == Role::Api ? QByteArray()
                                         : page              ? QByteArray("userl=abc; over18=yes")
                                                             : QByteArray("userl=abc"));
        }

        const QString folder = novelFolder(n.title);
        QStringList files = names;
        files << QStringLiteral("#あらすじ_") + ncode + QStringLiteral(".txt");
        files.sort();
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), files);
        for (int i = 1; i <= n.episodes.size(); ++i) {
            const QByteArray bytes = readAll(QDir(folder).filePath(names.at(i - 1)));
            QString text = rewritten(i);
            if (lineEnd == 0)
                text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
            QCOMPARE(bytes, QStringEncoder(codec.constData()).encode(text).operator QByteArray());
            QCOMPARE(window->Listbox1->cell(i - 1, 0), QStringLiteral("✓"));
        }
        // The synopsis in the same code and line end, without a byte-order mark.
        QString story = n.story;
        if (lineEnd == 0)
            story.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        QCOMPARE(readAll(QDir(folder).filePath(QStringLiteral("#あらすじ_") + ncode + QStringLiteral(".txt"))),
                 QStringEncoder(codec.constData()).encode(story).operator QByteArray());
        QCOMPARE(window->PushButton1->text(), QStringLiteral("ダウンロード"));
        QCOMPARE(desktop->shown, QStringList());
    }

    // Three novels registered with "リスト登録"; "一括ダウンロード" downloads
    // them one after the other with the countdown between them. The second
    // one's main page is gone: it is skipped and the batch goes on.
    void batch()
    {
        site->addNovel(novel(QStringLiteral("n0003cc"), 503, 2, QStringLiteral("三の巻")));
        site->addNovel(novel(QStringLiteral("n0004dd"), 504, 2, QStringLiteral("消えた話")));
        site->setFault(QStringLiteral("/n0004dd/"), {FakeSite::Fault::Status, 404, -1});
        const QStringList codes{QStringLiteral("n0001aa"), QStringLiteral("n0004dd"), QStringLiteral("n0003cc")};
        for (int i = 0; i < codes.size(); ++i) {
            window->TextField7->setText(codes.at(i));
            window->PushButton9->click();
            QTRY_COMPARE_WITH_TIMEOUT(window->Listbox2->rowCount(), i + 1, MustComeMs);
            QCOMPARE(window->Listbox2->cell(i, 2), codes.at(i).toUpper());
        }
        QCOMPARE(window->Listbox1->rowCount(), 0); // registering fetches no page
        QCOMPARE(site->log.size(), 3);

        QStringList countdown;
        connect(window->CountDownTimer, &ModeTimer::action, this, [&] { countdown << window->Label7->text(); });
        QTRY_VERIFY_WITH_TIMEOUT(window->PushButton10->isEnabled(), MustComeMs);
        window->PushButton10->click();
        QCOMPARE(window->PushButton10->text(), QStringLiteral("キャンセル"));
        QVERIFY2(waitForStatus(QStringLiteral("一括ダウンロード完了")), qPrintable(window->Label7->text()));

        QCOMPARE(window->Listbox2->rowCount(), 0);
        QCOMPARE(window->PushButton10->text(), QStringLiteral("一括ダウンロード"));
        QCOMPARE(QDir(novelFolder(QStringLiteral("剣の道"))).entryList(QDir::Files).size(), 4);
        QCOMPARE(QDir(novelFolder(QStringLiteral("三の巻"))).entryList(QDir::Files).size(), 3);
        QCOMPARE(readAll(QDir(novelFolder(QStringLiteral("三の巻"))).filePath(QStringLiteral("N0003CC-00002.txt"))),
                 rewritten(2).replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toUtf8()); // the stored choices: UTF-8, CR+LF
        QVERIFY(QDir(novelFolder(QStringLiteral("消えた話"))).entryList(QDir::Files).isEmpty());
        // The pause before the next novel: 60 s for each novel still queued.
        QVERIFY2(countdown.contains(QStringLiteral("次のダウンロードまであと 119 秒")), qPrintable(countdown.join(u'|')));
        QVERIFY2(countdown.contains(QStringLiteral("次のダウンロードまであと 59 秒")), qPrintable(countdown.join(u'|')));
        QVERIFY(!countdown.contains(QStringLiteral("次のダウンロードまであと 120 秒")));
        // Nothing of the skipped novel beyond its main page was asked for.
        QStringList targets = sentTargets();
        QVERIFY(targets.contains(at(Role::General, QStringLiteral("/n0004dd/"))));
        QVERIFY(!targets.join(u'|').contains(QStringLiteral("/504/")));
        QCOMPARE(desktop->shown, QStringList());
    }

    // The PDF edition is saved exactly as the PDF host sent it, without the
    // login cookie, and never rewritten.
    void pdfEdition()
    {
        static const char raw[] = "%PDF-1.4\n《ルビ》［＃注］&amp;\r\n\x00\xff\x81s end\n";
        const QByteArray pdf(raw, sizeof raw - 1);
        site->setRoute(QStringLiteral("/n0001aa/main.pdf"), [pdf](const FakeSite::Request &r) {
            FakeSite::Response answer = FakeSite::Response::bytes(pdf, "application/pdf");
            if (r.role != Role::Pdf)
                answer.status = 0;
            return answer;
        });
        QVERIFY(fetchList(QStringLiteral("n0001aa"), 3));
        window->CheckBox1->setChecked(false);
        window->RadioButton5->setChecked(true);
        site->log.clear();
        window->PushButton1->click();
        QVERIFY2(waitForStatus(QStringLiteral("ダウンロード終了")), qPrintable(window->Label7->text()));

        QCOMPARE(site->log.size(), 1);
        QCOMPARE(site->log.first().role, Role::Pdf);
        QCOMPARE(site->log.first().target, QStringLiteral("/n0001aa/main.pdf"));
        QVERIFY(!site->log.first().hasHeader("Cookie"));
        const QString folder = novelFolder(QStringLiteral("剣の道"));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("N0001AA-剣の道.pdf")});
        QCOMPARE(readAll(QDir(folder).filePath(QStringLiteral("N0001AA-剣の道.pdf"))), pdf);
    }

    // A second-site work in the hidden mode, after a site novel whose form
    // filled the character options: its table of contents fills the rows,
    // and each episode page is written through the conversion chain with
    // those options, without the site's login.
    void secondSiteWork()
    {
        FakeSite::Novel work;
        work.workId = QStringLiteral("1177354054880000001");
        work.title = QStringLiteral("竜の海");
        work.writer = QStringLiteral("書き手");
        work.writerId = QStringLiteral("kakite");
        work.story = QStringLiteral("海の話。");
        work.episodes = {{QStringLiteral("第一話"), QStringLiteral("竜が来た。ABC123\n\n《注》&lt;了&gt;\n"), QString(), QString()},
                         {QStringLiteral("第二話"), QStringLiteral("海へ。\n"), QStringLiteral("一章"), QString()}};
        site->addNovel(work);

        QVERIFY(fetchList(QStringLiteral("n0001aa"), 3));
        window->TextField2->setText(QStringLiteral("/cmd vwq"));
        window->PushButton2->click();
        QVERIFY(window->p_WanpakuCheck);
        QCOMPARE(desktop->shown, QStringList{QStringLiteral("OK")});
        desktop->shown.clear();

        QVERIFY2(fetchList(site->url(Role::Second, QStringLiteral("/works/") + work.workId), 2),
                 qPrintable(window->Label7->text()));
        QCOMPARE(window->TextField3->text(), work.title);
        QCOMPARE(window->TextField4->text(), work.writer);
        window->CheckBox1->setChecked(false);
        window->PopupMenu1->setCurrentIndex(3); // "数字とアルファベットを全角に変更"
        window->PopupMenu2->setCurrentIndex(2); // "SHIFT_JIS"
        window->PopupMenu3->setCurrentIndex(0); // "CR+LF"
        site->log.clear();
        window->PushButton1->click();
        QVERIFY2(waitForStatus(QStringLiteral("ダウンロード終了")), qPrintable(window->Label7->text()));

        const QString folder = QDir(downloads->path()).filePath(QStringLiteral("書き手/竜の海"));
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{"1177354054880000001-00001.txt", "1177354054880000001-00002.txt"}));
        const QStringList texts{QStringLiteral("第一話\r\n\r\n竜が来た。ＡＢＣ１２３\r\n\r\n《注》<了>\r\n"),
                                QStringLiteral("一章\r\n\r\n第二話\r\n\r\n海へ。\r\n")};
        for (int i = 0; i < 2; ++i)
            QCOMPARE(readAll(QDir(folder).filePath(QStringLiteral("1177354054880000001-0000%1.txt").arg(i + 1))),
                     QStringEncoder("Shift_JIS").encode(texts.at(i)).operator QByteArray());
        QCOMPARE(site->log.size(), 2);
        for (const FakeSite::Request &r : site->log) {
            QCOMPARE(r.role, Role::Second);
            QVERIFY(!r.hasHeader("Cookie"));
        }
        QCOMPARE(desktop->shown, QStringList());
    }
};

QTEST_MAIN(RoadTest)
#include "tst_road.moc"
