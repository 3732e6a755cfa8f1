// The "DLフォルダ一覧" tab in a real window: the walk of a download folder
// built here, the filter with its snapshot, the clear button, the captions,
// registration into the queue, the row actions and the list file.
#include "PrefSandbox.h"
#include "ScriptedDesktop.h"
#include "TestWindow.h"
#include "Waits.h"

#include "app/Hosts.h"
#include "mainwindow/ColorListBox.h"
#include "mainwindow/TabPanel.h"
#include "search/SakuhinInfoURLConnection.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using Rows = QList<QStringList>;

class FolderListTabTest : public QObject
{
    Q_OBJECT

private:
    PrefSandbox *sandbox = nullptr;
    ScriptedDesktop *desktop = nullptr;
    TestWindow *window = nullptr;
    QTemporaryDir *dir = nullptr;
    ColorListBox *list = nullptr;

    QString saved(const QString &relative) const { return dir->filePath(QStringLiteral("saved/") + relative); }

    bool makeFile(const QString &relative)
    {
        const QString path = saved(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    }

    // Three novels of two writers, saved the way the downloads save them.
    bool makeNovels()
    {
        return makeFile(QStringLiteral("佐藤/星の話🌟/#あらすじ_n1111aa.txt"))
               && makeFile(QStringLiteral("佐藤/星の話🌟/n1111aa-00001.txt"))
               && makeFile(QStringLiteral("佐藤/Alpha/N3333CC-00001.txt"))
               && makeFile(QStringLiteral("鈴木/♡の行方/N2222BB-00001.txt"));
    }

    void walk()
    {
        window->PushButton18->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window->folderWalkRunning(), MustComeMs);
    }

    QStringList column(int c) const
    {
        QStringList cells;
        for (int row = 0; row < list->rowCount(); ++row)
            cells << list->cell(row, c);
        return cells;
    }

    void filter(QRadioButton *field, const QString &word)
    {
        field->setChecked(true);
        window->TextField12->setText(word);
        window->PushButton24->click();
    }

    QString label() const { return window->Label20->text(); }

    void selectOnly(std::initializer_list<int> rows)
    {
        list->clearSelection();
        for (int row : rows)
            list->setSelected(row, true);
    }

    QByteArray fileBytes(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // Double-clicks the middle of a row, the pointer standing there.
    void doubleClickRow(int row, Qt::KeyboardModifiers modifiers)
    {
        const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
        QCursor::setPos(list->viewport()->mapToGlobal(at));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, modifiers, at);
    }

private slots:
    void init()
    {
        sandbox = new PrefSandbox;
        desktop = new ScriptedDesktop;
        dir = new QTemporaryDir;
        QVERIFY(dir->isValid());
        QVERIFY(QDir().mkpath(saved(QString())));
        window = new TestWindow;
        Pref->DLFolder = QDir::toNativeSeparators(saved(QString()));
        list = window->Listbox4;
        window->TabPanel1->setValue(3);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, MustComeMs));
    }

    void cleanup()
    {
        delete window;
        delete dir;
        delete desktop;
        delete sandbox;
        window = nullptr;
    }

    // Every saved novel once, in name order; the tab waits for the walk, and
    // a second press meanwhile changes nothing.
    void walkFillsTheList()
    {
        QVERIFY(makeNovels());
        QVERIFY(makeFile(QStringLiteral("DLリスト.tsv")));
        QVERIFY(makeFile(QStringLiteral("memo.txt")));
        QVERIFY(makeFile(QStringLiteral("鈴木/Alpha/N3333CC-00001.txt"))); // saved twice
        list->addRow({"古い行", "", "N9999ZZ", ""});

        window->PushButton18->click();
        QVERIFY(window->folderWalkRunning());
        QVERIFY(!window->PushButton18->isEnabled());
        QVERIFY(!window->PushButton20->isEnabled());
        window->PushButton18_Action();
        QTRY_VERIFY_WITH_TIMEOUT(!window->folderWalkRunning(), MustComeMs);
        QVERIFY(window->PushButton18->isEnabled() && window->PushButton20->isEnabled());

        QCOMPARE(column(0), (QStringList{"Alpha", "星の話🌟", "♡の行方"}));
        QCOMPARE(column(1), (QStringList{"佐藤", "佐藤", "鈴木"}));
        QCOMPARE(column(2), (QStringList{"N3333CC", "N1111AA", "N2222BB"}));
        QCOMPARE(list->cell(1, 3), QDir::toNativeSeparators(QFileInfo(saved("佐藤/星の話🌟")).absoluteFilePath()));
        QCOMPARE(label(), QStringLiteral("3 項目"));
        QCOMPARE(window->p_DownloadBrowserNcode, column(2));

        walk();
        QCOMPARE(column(2), (QStringList{"N3333CC", "N1111AA", "N2222BB"}));
        QVERIFY(desktop->shown.isEmpty());
    }

    // The walk's steps on the window's own thread add only codes not listed.
    void walkStepsOnTheWindow()
    {
        QVERIFY(makeNovels());
        walk();
        QVERIFY(makeFile(QStringLiteral("鈴木/新作/N4444DD-00001.txt")));
        window->MP_FolderItem(saved(QStringLiteral("鈴木")), 1);
        QCOMPARE(column(2), (QStringList{"N3333CC", "N1111AA", "N2222BB", "N4444DD"}));
        QVERIFY(!window->MP_ItemCheck(saved(QStringLiteral("佐藤/Alpha/N3333CC-00001.txt"))));
        QVERIFY(!window->MP_ItemCheck(saved(QStringLiteral("佐藤/Alpha"))));
        QVERIFY(makeFile(QStringLiteral("佐藤/Alpha/n5555ee.txt")));
        QVERIFY(window->MP_ItemCheck(saved(QStringLiteral("佐藤/Alpha/n5555ee.txt"))));
        QCOMPARE(list->rowCells(4), (QStringList{"Alpha", "佐藤", "N5555EE", list->cell(0, 3)}));
        QCOMPARE(window->p_DownloadBrowserNcode, column(2));
    }

    // Closing the window stops a walk under way and waits for it.
    void windowGoneDuringWalk()
    {
        QVERIFY(makeNovels());
        window->PushButton18->click();
        QVERIFY(window->folderWalkRunning());
        delete window;
        window = nullptr;
        QTest::qWait(20);
    }

    void walkOfAMissingFolder()
    {
        list->addRow({"古い行", "", "N9999ZZ", ""});
        Pref->DLFolder = saved(QStringLiteral("なし"));
        walk();
        QCOMPARE(list->rowCount(), 0);
        QCOMPARE(label(), QStringLiteral("0 項目"));
        QCOMPARE(desktop->shown, QStringList{"保存フォルダが見つかりません\n" + Pref->DLFolder});
    }

    void filterByEachField()
    {
        QVERIFY(makeNovels());
        walk();
        filter(window->RadioButton6, QStringLiteral("🌟"));
        QCOMPARE(column(2), QStringList{"N1111AA"});
        filter(window->RadioButton6, QStringLiteral("♡"));
        QCOMPARE(column(2), QStringList{"N2222BB"});
        filter(window->RadioButton7, QStringLiteral("佐藤"));
        QCOMPARE(column(2), (QStringList{"N3333CC", "N1111AA"}));
        filter(window->RadioButton8, QStringLiteral("n2222"));
        QCOMPARE(column(2), QStringList{"N2222BB"});
        // The count label keeps the number of rows listed.
        QCOMPARE(label(), QStringLiteral("3 項目"));

        // Return in the field filters, and the field still gets the key.
        window->RadioButton6->setChecked(true);
        window->TextField12->clear();
        window->TextField12->setFocus();
        QTest::keyClicks(window->TextField12, QStringLiteral("alpha"));
        QTest::keyClick(window->TextField12, Qt::Key_Return);
        QCOMPARE(column(2), QStringList{"N3333CC"});
        QTest::keyClick(window->TextField12, Qt::Key_Backspace);
        QTest::keyClick(window->TextField12, Qt::Key_Enter);
        QCOMPARE(column(2), QStringList{"N3333CC"});
        QCOMPARE(window->TextField12->text(), QStringLiteral("alph"));
    }

    // What the filter searches follows the walks and the imports.
    void snapshotFollowsWalkAndImport()
    {
        QVERIFY(makeNovels());
        walk();
        filter(window->RadioButton6, QStringLiteral("Alpha"));
        QVERIFY(QDir(saved("佐藤/Alpha")).removeRecursively());
        QVERIFY(makeFile(QStringLiteral("鈴木/新作/N4444DD-00001.txt")));
        walk();
        filter(window->RadioButton6, QString());
        QCOMPARE(column(2), (QStringList{"N1111AA", "N2222BB", "N4444DD"}));

        const QString file = dir->filePath("list.tsv");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("N5555EE\t取り込み\t誰か\n");
        out.close();
        filter(window->RadioButton7, QStringLiteral("鈴木"));
        desktop->paths.enqueue(file);
        window->PushButton20->click();
        QCOMPARE(column(2), (QStringList{"N2222BB", "N4444DD", "N5555EE"}));
        QCOMPARE(label(), QStringLiteral("3 項目"));
        filter(window->RadioButton6, QString());
        QCOMPARE(column(2), (QStringList{"N1111AA", "N2222BB", "N4444DD", "N5555EE"}));
    }

    void clearButton()
    {
        QVERIFY(makeNovels());
        walk();
        // Clearing selected rows of a filtered list keeps the rows it hides.
        filter(window->RadioButton7, QStringLiteral("佐藤"));
        selectOnly({0});
        QCOMPARE(window->PushButton19->text(), QStringLiteral("選択クリア"));
        window->PushButton19->click();
        QCOMPARE(column(2), QStringList{"N1111AA"});
        QCOMPARE(label(), QStringLiteral("1 項目"));
        QCOMPARE(window->PushButton19->text(), QStringLiteral("全てクリア"));
        filter(window->RadioButton6, QString());
        QCOMPARE(column(2), (QStringList{"N1111AA", "N2222BB"}));

        // Two adjacent rows.
        walk();
        selectOnly({0, 1});
        window->PushButton19->click();
        QCOMPARE(column(2), QStringList{"N2222BB"});

        // Nothing selected: the list and what the filter searches are emptied.
        window->PushButton19->click();
        QCOMPARE(list->rowCount(), 0);
        QCOMPARE(label(), QStringLiteral("0 項目"));
        filter(window->RadioButton6, QString());
        QCOMPARE(list->rowCount(), 0);
    }

    void captionsFollowTheSelection()
    {
        QVERIFY(makeNovels());
        walk();
        selectOnly({1});
        QCOMPARE(window->PushButton17->text(), QStringLiteral("選択登録"));
        QCOMPARE(window->PushButton19->text(), QStringLiteral("選択クリア"));
        list->clearSelection();
        QCOMPARE(window->PushButton17->text(), QStringLiteral("選択登録"));
        QCOMPARE(window->PushButton19->text(), QStringLiteral("全てクリア"));
        window->p_WanpakuCheck = true;
        selectOnly({1});
        list->clearSelection();
        QCOMPARE(window->PushButton17->text(), QStringLiteral("登録"));
        QCOMPARE(window->PushButton19->text(), QStringLiteral("全てクリア"));
        // Clearing every selected row leaves no row selected.
        selectOnly({0, 1, 2});
        window->PushButton19->click();
        QCOMPARE(window->PushButton19->text(), QStringLiteral("全てクリア"));
    }

    // The queue rows a registration adds (the queue has room here; the
    // limit itself belongs to the queue's limit test).
    void registration()
    {
        QVERIFY(makeNovels());
        walk();
        window->Listbox2->addRow({"既存", "", "N0000AA", "", "", "", "N0000AA", ""});
        window->PushButton17->click();
        QCOMPARE(desktop->shown, QStringList{"選択されていません"});
        QCOMPARE(window->Listbox2->rowCount(), 1);

        selectOnly({0, 2});
        window->PushButton17->click();
        QCOMPARE(window->Listbox2->rowCount(), 3);
        QCOMPARE(window->Listbox2->rowCells(1), (QStringList{"Alpha", "佐藤", "N3333CC", "", "", "", "N3333CC", ""}));
        QCOMPARE(window->Listbox2->cell(2, 6), QStringLiteral("N2222BB"));
        QCOMPARE(desktop->shown.last(), QStringLiteral("登録完了"));

        // Hidden mode, nothing selected: every row, a blank imported one skipped.
        list->addRow({"", "", "", ""});
        list->clearSelection();
        window->p_WanpakuCheck = true;
        window->PushButton17->click();
        QCOMPARE(window->Listbox2->rowCount(), 6);
        QCOMPARE(window->Listbox2->cell(3, 2), QStringLiteral("N3333CC"));
        QCOMPARE(desktop->shown.last(),
                 QStringLiteral("登録完了\nNコードでも作品番号でもないコードの 1 行は登録していません"));
    }

    // A second-site work number goes into the queue only in the hidden mode,
    // where the lookup takes its work address; outside it the row is counted
    // with the other codes left out.
    void workNumberRegisteredInTheHiddenModeOnly()
    {
        const QString work = QStringLiteral("1177354054880000001");
        list->addRow({"竜の海", "書き手", work, ""});
        list->addRow({"Alpha", "佐藤", "N3333CC", ""});
        selectOnly({0, 1});
        window->PushButton17->click();
        QCOMPARE(window->Listbox2->rowCount(), 1);
        QCOMPARE(window->Listbox2->cell(0, 6), QStringLiteral("N3333CC"));
        // The message says why the work number stayed out: it is a code, but
        // not one this mode registers.
        QCOMPARE(desktop->shown, QStringList{"登録完了\n作品番号の 1 行は、今のモードでは登録できないため登録していません"});

        window->p_WanpakuCheck = true;
        selectOnly({0});
        window->PushButton17->click();
        QCOMPARE(window->Listbox2->rowCount(), 2);
        QCOMPARE(window->Listbox2->cell(1, 6), QStringLiteral("https://") + Hosts::current().second + "/works/" + work);
        QCOMPARE(desktop->shown.last(), QStringLiteral("登録完了"));
    }

    // At the queue's limit, with the window's own limit test: a queue one row
    // short of its maximum takes the first of three selected rows and refuses
    // the next once; a full queue refuses before anything is added; the
    // hidden mode has no limit.
    void registrationAtTheQueueLimit()
    {
        QVERIFY(makeNovels());
        walk();
        QCOMPARE(window->p_SaidaiSu, 5);
        for (int i = 0; i < 4; ++i)
            window->Listbox2->addRow({"既存", "", "N0000AA", "", "", "", "N0000AA", ""});

        selectOnly({0, 1, 2});
        window->PushButton17->click();
        QCOMPARE(window->Listbox2->rowCount(), 5);
        QCOMPARE(window->Listbox2->rowCells(4), (QStringList{"Alpha", "佐藤", "N3333CC", "", "", "", "N3333CC", ""}));
        QCOMPARE(desktop->shown, QStringList{"最大登録数 5 に達しています"});

        window->PushButton17->click();
        QCOMPARE(window->Listbox2->rowCount(), 5);
        QCOMPARE(desktop->shown, (QStringList{"最大登録数 5 に達しています", "最大登録数 5 に達しています"}));

        window->p_WanpakuCheck = true;
        window->PushButton17->click();
        QCOMPARE(window->Listbox2->rowCount(), 8);
        QCOMPARE(window->Listbox2->cell(7, 2), QStringLiteral("N2222BB"));
        QCOMPARE(desktop->shown.last(), QStringLiteral("登録完了"));
    }

    void doubleClick()
    {
        QVERIFY(makeNovels());
        walk();
        selectOnly({0});
        window->SakuhinInfoConnection->AdultCheck = true;
        window->SakuhinInfoConnection->RetryCount = 3;
        doubleClickRow(2, Qt::AltModifier);
        QCOMPARE(desktop->openedUrls, QStringList{"https://" + Hosts::current().general + "/N2222BB/"});
        QVERIFY(window->SakuhinInfoConnection->AdultCheck); // no lookup

        doubleClickRow(1, Qt::NoModifier);
        QVERIFY(!window->SakuhinInfoConnection->AdultCheck);
        QCOMPARE(window->SakuhinInfoConnection->RetryCount, 0);
        QCOMPARE(desktop->openedUrls.size(), 1);
        QVERIFY(desktop->shown.isEmpty());
    }

    void openFolder()
    {
        QVERIFY(makeNovels());
        walk();
        list->addRow({"取り込み", "", "N5555EE", ""});
        selectOnly({1, 2});
        window->PushButton23->click();
        QCOMPARE(desktop->openedFolders, QStringList{list->cell(1, 3)});

        // A row without a folder goes to the download folder instead.
        selectOnly({3});
        window->PushButton23->click();
        QCOMPARE(desktop->openedFolders.size(), 2);
        QCOMPARE(QDir(desktop->openedFolders.at(1)), QDir(Pref->DLFolder));

        const QString gone = list->cell(0, 3);
        QVERIFY(QDir(gone).removeRecursively());
        selectOnly({0});
        window->PushButton23->click();
        QCOMPARE(desktop->openedFolders.size(), 2);
        QCOMPARE(desktop->shown, QStringList{"フォルダが見つかりません\n" + gone});
    }

    // Export, clear, import: the same rows, without their folders.
    void listFileRoundTrip()
    {
        QVERIFY(makeNovels());
        walk();
        const Rows before = {list->rowCells(0), list->rowCells(1), list->rowCells(2)};
        const QString file = dir->filePath("out/DLリスト.tsv");
        QVERIFY(QDir().mkpath(dir->filePath("out")));

        window->PushButton21->click(); // cancelled
        QVERIFY(!QFile::exists(file));
        desktop->paths.enqueue(file);
        window->PushButton21->click();
        QCOMPARE(desktop->shown, (QStringList{"save:DLリスト.tsv", "save:DLリスト.tsv"}));
        QCOMPARE(fileBytes(file), QByteArray("N3333CC\tAlpha\t佐藤\nN1111AA\t星の話🌟\t佐藤\nN2222BB\t♡の行方\t鈴木\n"));

        window->PushButton19->click();
        desktop->paths.enqueue(file);
        window->PushButton20->click();
        for (int row = 0; row < 3; ++row) {
            QStringList expected = before[row];
            expected[3].clear();
            QCOMPARE(list->rowCells(row), expected);
        }
        QCOMPARE(label(), QStringLiteral("3 項目"));
        // Both choosers open in the download folder.
        QCOMPARE(desktop->chooserFolders, QStringList(3, Pref->DLFolder));

        // The same file again lists every row twice.
        desktop->paths.enqueue(file);
        window->PushButton20->click();
        QCOMPARE(list->rowCount(), 6);
        QCOMPARE(label(), QStringLiteral("6 項目"));
    }

    void importFailures()
    {
        list->addRow({"残る行", "", "N1111AA", ""});
        const QString sjis = dir->filePath("sjis.tsv");
        QFile out(sjis);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("N1234A\t\x83\x65\x83\x58\x83\x67\t\x92\x98\n");
        out.close();
        desktop->paths.enqueue(sjis);
        window->PushButton20->click();
        desktop->paths.enqueue(dir->filePath("none.tsv"));
        window->PushButton20->click();
        QCOMPARE(desktop->shown.size(), 4);
        QCOMPARE(desktop->shown[1], QStringLiteral("リストファイルが UTF-8 ではないため読み込めませんでした"));
        QVERIFY(desktop->shown[3].startsWith(QStringLiteral("リストファイルを開けませんでした\n")));
        QCOMPARE(list->rowCount(), 1);

        // An empty file adds nothing.
        const QString empty = dir->filePath("empty.tsv");
        QVERIFY(QFile(empty).open(QIODevice::WriteOnly));
        desktop->paths.enqueue(empty);
        window->PushButton20->click();
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(label(), QStringLiteral("1 項目"));
    }

    void exportFailure()
    {
        list->addRow({"行", "", "N1111AA", ""});
        desktop->paths.enqueue(dir->filePath("ない/DLリスト.tsv"));
        window->PushButton21->click();
        QCOMPARE(desktop->shown.size(), 2);
        QVERIFY(desktop->shown[1].startsWith(QStringLiteral("リストを書き出せませんでした\n")));
    }
};

QTEST_MAIN(FolderListTabTest)
#include "tst_folderlisttab.moc"
