// The second site in the window: a work page read into the episode list and
// the novel fields, and episode pages written as whole text files.

#include "FakeSite.h"
#include "ScriptedDesktop.h"
#include "TestWindow.h"

#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every episode link in the list is this address followed by "/episodes/" and the episode id. init
// also sets it as the main and download address.
const QString WorkUrl = QStringLiteral("https://kakuyomu.jp/works/1177354054882961557");

// Builds a two-episode work whose title holds an "&", so the tests can see where it is escaped and
// where it is decoded. The first episode has the chapter heading "第一章", and the second has an
// empty chapter.
FakeSite::Novel sampleWork()
{
    FakeSite::Novel work;
    work.workId = QStringLiteral("1177354054882961557");
    work.title = QStringLiteral("魔法 & 技術");
    work.writer = QStringLiteral("書き手");
    work.story = QStringLiteral("あらすじ一行\nあらすじ二行");
    // The keywords are separated by a space here and appear in the info block joined by " / ".
    work.keyword = QStringLiteral("ファンタジー 異世界");
    work.globalPoint = 43;
    work.episodes = {{QStringLiteral("001 - hacker.die();"), QStringLiteral("本文\n"), QStringLiteral("第一章"),
                      QStringLiteral("4852201425154996043")},
                     {QStringLiteral("002 - say(\"Hello\");"), QStringLiteral("本文\n"), QString(),
                      QStringLiteral("4852201425154996122")}};
    return work;
}

// Returns an empty array when the file cannot be opened, so a missing file never equals a nonempty
// expectation.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSecondSite : public QObject
{
    Q_OBJECT

    FakeSite site; // pages only: no server needed
    // init creates a fresh window and desktop for each test, and cleanup deletes them, so no state
    // carries over between tests.
    TestWindow *window = nullptr;
    // Tests read its shown list, which they expect to be empty on success and to hold one message
    // on a failed write.
    ScriptedDesktop *desktop = nullptr;

private slots:
    // Runs once, before any test, and sets ModeTimer's testing speed-up to 50.
    void initTestCase() { ModeTimer::setSpeedUpForTesting(50); }

    // Resets the preferences from prefa() so changes made by an earlier test are gone. It then
    // turns the second-site check on and points both addresses at the work.
    void init()
    {
        window = new TestWindow;
        desktop = new ScriptedDesktop;
        *Pref = prefa();
        window->p_KakuyomuCheck = true;
        window->p_MainURL = WorkUrl;
        window->p_DownloadPageURL = WorkUrl;
    }

    void cleanup()
    {
        delete window;
        delete desktop;
    }

    // The encoding popup gets two rows with the second one chosen, and p_code starts with a
    // leftover value. This lets the test show that reading a work page keeps the popup's rows and
    // selection but empties p_code.
    void workPageFillsTheWindow()
    {
        window->PopupMenu2->addItems({QStringLiteral("UTF-8"), QStringLiteral("SHIFT_JIS")});
        window->PopupMenu2->setCurrentIndex(1);
        window->p_code = {QStringLiteral("left over")};

        window->MP_InFormSoce(site.secondSiteWorkPage(sampleWork()));

        // The download host becomes this fixed string, not the host taken from the work address.
        QCOMPARE(window->p_DownloadHost, QStringLiteral("カクヨミホストダミー"));
        QCOMPARE(window->Listbox1->rowCount(), 2);
        // A row has four cells: an empty first cell, the 1-based episode number, the title as
        // given, and the episode address.
        QCOMPARE(window->Listbox1->rowCells(0),
                 (QStringList{"", "1", "001 - hacker.die();", WorkUrl + "/episodes/4852201425154996043"}));
        QCOMPARE(window->Listbox1->cell(1, 2), QStringLiteral("002 - say(\"Hello\");"));
        // Title and author decoded for the window; the block keeps the page's text.
        QCOMPARE(window->TextField3->text(), QStringLiteral("魔法 & 技術"));
        QCOMPARE(window->TextField4->text(), QStringLiteral("書き手"));
        QCOMPARE(window->p_arasuji, QStringLiteral("あらすじ一行\nあらすじ二行"));
        QVERIFY(window->p_NovelInfo.startsWith(QStringLiteral("【サイト】カクヨム\n【タイトル】魔法 &amp; 技術\n")));
        // The keywords end with a trailing space before the newline, and the points are prefixed
        // with "★".
        QVERIFY(window->p_NovelInfo.contains(QStringLiteral("\n【キーワード】ファンタジー / 異世界 \n【ポイント】★43\n")));
        QVERIFY(window->p_NovelInfo.endsWith(QStringLiteral("【あらすじ】\nあらすじ一行\nあらすじ二行")));
        // The character options stay as they were; their values are gone.
        QCOMPARE(window->PopupMenu2->count(), 2);
        QCOMPARE(window->PopupMenu2->currentIndex(), 1);
        QVERIFY(window->p_code.isEmpty());
        // After the read, the download button is enabled and the page timer is stopped.
        QVERIFY(window->PushButton1->isEnabled());
        QVERIFY(!window->DownloadPageTimer1->isRunning());
    }

    // The given row is appended to, not replaced: "kept" stays at index 0, and seven cells follow
    // it, making eight in all.
    void workInformationAppendsSeven()
    {
        QStringList row{QStringLiteral("kept")};
        window->MP_KakuyomuInfo(site.secondSiteWorkPage(sampleWork()), QString(), row);
        QCOMPARE(row.size(), 8);
        QCOMPARE(row.at(0), QStringLiteral("kept"));
        QCOMPARE(row.at(1), QStringLiteral("魔法 &amp; 技術"));
        QCOMPARE(row.at(3), QString());
        // Index 4 holds the episode count with "話" appended; the sample has two episodes.
        QCOMPARE(row.at(4), QStringLiteral("2話"));
        QVERIFY(row.at(6).startsWith(QStringLiteral("【サイト】カクヨム\n")));
        QCOMPARE(row.at(7), QString());
    }

    // An existing file with other text is written first, to show that the episode replaces it
    // completely and is not appended.
    void episodeWrittenWhole()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("episode.txt"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old text");
        old.close();

        window->MP_kakuyomuText(site.secondSiteEpisodePage(sampleWork(), 0), file);
        // The output is the chapter heading, a blank line, the title with the spaces around its
        // hyphen dropped, a blank line, then the body, in UTF-8.
        QCOMPARE(readAll(file), QStringLiteral("第一章\n\n001-hacker.die();\n\n本文\n").toUtf8());
        QVERIFY(window->NextTimer->isRunning());
        QVERIFY(desktop->shown.isEmpty());
        // Only the target file is left in the folder, with no other file created beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("episode.txt")});
    }

    // Two write targets that cannot be written: a path that is an existing folder, and a path
    // inside a folder that does not exist.
    void episodeThatCannotBeWrittenLeavesNoFile()
    {
        QTemporaryDir dir;
        // The target is a folder: nothing can be written in its place.
        const QString taken = dir.filePath(QStringLiteral("taken.txt"));
        QVERIFY(QDir().mkdir(taken));
        const QString missing = dir.filePath(QStringLiteral("no folder/episode.txt"));
        for (const QString &file : {taken, missing}) {
            // The list is cleared on each pass so the count covers only this attempt.
            desktop->shown.clear();
            window->MP_kakuyomuText(site.secondSiteEpisodePage(sampleWork(), 1), file);
            QCOMPARE(desktop->shown.size(), 1);
            // The message names the path with the platform's native separators.
            QVERIFY(desktop->shown.first().contains(QDir::toNativeSeparators(file)));
            QVERIFY(!window->NextTimer->isRunning());
        }
        // The folder is left in place, and no file appears at either path.
        QVERIFY(QFileInfo(taken).isDir());
        QVERIFY(!QFileInfo::exists(missing));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_MAIN(TestSecondSite)
#include "tst_secondsite.moc"
