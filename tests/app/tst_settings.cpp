// The settings tab against the preference file: what the main window's
// opening restores, what its saving stores, and the tab's handlers.

#include "PrefSandbox.h"
#include "ScriptedDesktop.h"
#include "TestWindow.h"
#include "Waits.h"

#include "app/App.h"
#include "app/Hosts.h"
#include "app/PrefFile.h"
#include "app/prefa.h"
#include "mainwindow/TabPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// These are the exact message texts compared against what the desktop records. kLoginMissing
// follows a refused tab change, and kApplied follows a successful apply.
const QString kLoginMissing = QStringLiteral("ログイン設定が入力されていません");
const QString kApplied = QStringLiteral("設定を適用しました");
// This is the text the file-name field starts with. Restoring keeps it when the stored template is
// empty, and PushButton16 puts it back.
const QString kInitialTemplate = QStringLiteral("$[ncode]_$[number]_$[title]  $[subtitle]");

// A missing file reads as empty, so comparing against captured content also shows whether a file
// was written at all.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The rows are collected in order, so a whole popup list compares in one QCOMPARE and an empty
// last row stays visible.
QStringList rowsOf(const QComboBox *popup)
{
    QStringList rows;
    for (int i = 0; i < popup->count(); ++i)
        rows << popup->itemText(i);
    return rows;
}

// The read outcome is ignored. Callers look only at fields, and a missing file leaves whatever
// values PrefFile::read fills in for that case.
prefa readBack()
{
    prefa p;
    PrefFile::read(p);
    return p;
}

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    QScopedPointer<PrefSandbox> appDir;
    // The App is built once in initTestCase, after the hosts are set, and deleted in
    // cleanupTestCase. Tests call its read, write, open and close handlers directly.
    App *app = nullptr;
    // The window is built by startWith or by a test itself, and deleted in cleanup.
    TestWindow *window = nullptr;
    // The desktop records every message and folder dialog as a string in shown, and answers folder
    // dialogs from its paths queue. A dialog with nothing queued counts as cancelled.
    ScriptedDesktop *desktop = nullptr;

    QString prefPath() const { return appDir->prefPath(); }

    // Settings unlike the controls' start state in every field, with a
    // login cookie in place so that opening starts no login.
    prefa storedSettings() const
    {
        prefa p;
        p.MainWindowTop = 40;
        p.MainWindowLeft = 60;
        p.MainWindowWidth = 620;
        p.MainWindowHeight = 700;
        p.DLFolderCheck = 1;
        p.DLFolder = QDir::toNativeSeparators(home.path());
        p.UserID = QStringLiteral("reader@example.com");
        p.Password = QStringLiteral("パスワード1");
        p.NarouCookie = QStringLiteral("userl=0123abc");
        p.FileType = 1;
        p.Arasuji = 0;
        p.DLtype = 2;
        p.FileName = 4;
        p.CustomFileName = QStringLiteral("$[title]-$[number]");
        p.Seikihyogen = 1;
        p.SeikihyogenTextKensaku = QStringLiteral("^(\\d+)");
        p.SeikihyogenTextOkikae = QStringLiteral("第$1話");
        // A list ending in a tab restores as three rows with an empty last one, and index 2
        // selects that empty row.
        p.Moji_HankakuList = QStringLiteral("A\tB\t");
        p.Moji_Hankaku = 2;
        p.Moji_CodeList = QStringLiteral("UTF-8");
        p.Moji_Code = 0;
        p.Moji_KaigyouList = QStringLiteral("CR+LF\tLF");
        p.Moji_Kaigyou = 1;
        p.UpdateCheck = 0;
        p.Aozora = 1;
        p.Title_Henkan = 1;
        return p;
    }

    // Writes the settings as the file, reads it as the application does at
    // start, and builds the window (without opening it).
    void startWith(const prefa &stored)
    {
        QVERIFY(PrefFile::write(stored));
        *Pref = prefa();
        app->MP_PrefRead();
        window = new TestWindow;
        window->show();
        // The window is exposed before any test drives it, so clicks, tab changes and geometry
        // requests reach a mapped window.
        QVERIFY(QTest::qWaitForWindowExposed(window, MustComeMs));
    }

    // The tab is clicked at the centre of its rectangle, so the change runs through the tab bar's
    // own mouse handling, as a user's click would, and reaches whatever the window hooks to it.
    void clickTab(int index)
    {
        QTabBar *bar = window->TabPanel1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("XDG_CONFIG_HOME");
        QStandardPaths::setTestModeEnabled(true);
        // Nothing answers there: the login and the version check go nowhere.
        Hosts hosts;
        hosts.login = hosts.maker = hosts.general = hosts.adult = hosts.api = QStringLiteral("127.0.0.1:1");
        Hosts::set(hosts);
        // The hosts are set before the App exists and stay set for the whole run, so every test
        // shares the same unreachable addresses.
        app = new App;
    }

    void cleanupTestCase()
    {
        delete app;
    }

    // Each test gets a new sandbox and a new desktop, so shown starts empty and the file starts
    // absent.
    void init()
    {
        appDir.reset(new PrefSandbox);
        QVERIFY(appDir->isValid());
        desktop = new ScriptedDesktop;
    }

    void cleanup()
    {
        delete window;
        window = nullptr;
        delete Window1::existing(); // the one the start-up built, if any
        delete desktop;
        desktop = nullptr;
        appDir.reset();
    }

    // The stored record differs from the controls' start state in every field. Each control is
    // checked after opening, then the file is saved again and must match the original bytes, so no
    // field is lost or reformatted between reading and writing.
    void openRestoresAndSaveStoresEverySetting()
    {
        const prefa stored = storedSettings();
        startWith(stored);
        const QByteArray file = contentOf(prefPath());
        window->Event_Open();

        QCOMPARE(window->TextField1->text(), stored.UserID);
        QCOMPARE(window->TextField5->text(), stored.Password);
        QCOMPARE(window->Label11->text(), stored.DLFolder);
        QCOMPARE(window->Label25->text(), QStringLiteral("OK"));
        // The tab at the end of the stored list yields an empty third row, and index 2 selects it.
        QCOMPARE(rowsOf(window->PopupMenu1), (QStringList{"A", "B", ""}));
        QCOMPARE(window->PopupMenu1->currentIndex(), 2);
        QCOMPARE(rowsOf(window->PopupMenu2), QStringList{"UTF-8"});
        QCOMPARE(window->PopupMenu3->currentIndex(), 1);
        QVERIFY(window->CheckBox9->isChecked());
        QVERIFY(window->CheckBox10->isChecked());
        QVERIFY(window->RadioButton5->isChecked());
        QVERIFY(!window->RadioButton4->isChecked());
        QVERIFY(!window->CheckBox1->isChecked());
        QVERIFY(window->RadioButton3->isChecked());
        QVERIFY(!window->RadioButton1->isChecked());
        QCOMPARE(window->PopupMenu4->currentIndex(), 4);
        QCOMPARE(window->TextField9->text(), stored.CustomFileName);
        QVERIFY(window->CheckBox7->isChecked());
        QVERIFY(window->TextField10->isEnabled());
        QCOMPARE(window->TextField11->text(), stored.SeikihyogenTextOkikae);
        QVERIFY(!window->CheckBox8->isChecked());
        // A stored cookie means no login starts and no message appears, and the panel stays on tab
        // 0.
        QCOMPARE(window->TabPanel1->value(), 0);
        QVERIFY(desktop->shown.isEmpty());

        // Saving the restored controls gives the very same file.
        QVERIFY(QFile::remove(prefPath()));
        window->MP_PrefWrite();
        QCOMPARE(contentOf(prefPath()), file);
    }

    void valuesOutsideTheirRange_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("saved");
        // The same value goes into Aozora, FileType, DLtype, Arasuji and the
        // half-width popup's row; each control keeps its start state.
        QTest::newRow("2") << qint64(2) << qint64(0);
        QTest::newRow("7") << qint64(7) << qint64(0);
        QTest::newRow("-1") << qint64(-1) << qint64(0);
    }

    // Out-of-range values leave the controls in their start state: CheckBox9 off, RadioButton4 on,
    // CheckBox1 off and no half-width row. Saving then stores 0 for those fields, while a stored
    // row index of -1 is saved back as -1.
    void valuesOutsideTheirRange()
    {
        QFETCH(qint64, stored);
        QFETCH(qint64, saved);
        prefa p = storedSettings();
        p.Aozora = stored;
        p.FileType = stored;
        p.Arasuji = stored;
        p.Moji_HankakuList = QStringLiteral("A\tB");
        p.Moji_Hankaku = -1;
        // DLtype 2 is in range, so the row with 2 keeps the stored DLtype and expects it back
        // unchanged.
        if (stored != 2)
            p.DLtype = stored;
        startWith(p);
        window->Event_Open();

        QVERIFY(!window->CheckBox9->isChecked());
        QVERIFY(window->RadioButton4->isChecked());
        QVERIFY(!window->CheckBox1->isChecked());
        QCOMPARE(window->PopupMenu1->currentIndex(), -1);
        window->MP_PrefWrite();
        const prefa back = readBack();
        QCOMPARE(back.Aozora, saved);
        QCOMPARE(back.FileType, saved);
        QCOMPARE(back.Arasuji, saved);
        QCOMPARE(back.Moji_Hankaku, qint64(-1));
        QCOMPARE(back.DLtype, stored == 2 ? qint64(2) : saved);
    }

    void startingWithoutLoginLosesNoSetting()
    {
        prefa stored = storedSettings();
        stored.UserID.clear();
        stored.Password.clear();
        stored.NarouCookie.clear();
        startWith(stored);
        const QByteArray file = contentOf(prefPath());
        // The login probe switches to 設定 right after the login fields are
        // restored; the switch is made here as well so that the test holds
        // whoever makes it.
        {
            // The field's signals are blocked, so the window's own handlers do not react to this
            // setup value.
            const QSignalBlocker quiet(window->TextField1);
            window->TextField1->setText(QStringLiteral("x")); // so that restoring it is a change
        }
        // The connection is single-shot, so only the first restore of the field switches to tab 2,
        // the switch the login probe would make.
        connect(window->TextField1, &QLineEdit::textChanged, window,
                [this] { window->TabPanel1->setValue(2); }, Qt::SingleShotConnection);
        window->Event_Open();

        QCOMPARE(window->TabPanel1->value(), 2);
        QVERIFY(desktop->shown.contains(QStringLiteral("設定で「小説家になろう」のログイン設定を入力してください")));
        // The switch made during opening has not saved, so the file still holds every stored
        // setting even though the login fields were empty.
        QCOMPARE(contentOf(prefPath()), file);
        QVERIFY(window->RadioButton3->isChecked());
        QCOMPARE(window->TextField9->text(), stored.CustomFileName);
        QCOMPARE(Pref->Moji_HankakuList, stored.Moji_HankakuList);
        // The next save still carries every stored setting.
        window->MP_PrefWrite();
        QCOMPARE(contentOf(prefPath()), file);
    }

    void emptyStoredTemplateKeepsTheInitialOne()
    {
        prefa p = storedSettings();
        p.CustomFileName.clear();
        startWith(p);
        window->Event_Open();
        QCOMPARE(window->TextField9->text(), kInitialTemplate);
    }

    // Building the window fills the file-name popup with five rows but selects none. That leaves
    // Pref->FileName at the stored 3 instead of letting a selection handler overwrite it.
    void buildingTheWindowKeepsTheStoredFileNameMode()
    {
        Pref->FileName = 3;
        window = new TestWindow;
        QCOMPARE(window->PopupMenu4->count(), 5);
        QCOMPARE(window->PopupMenu4->currentIndex(), -1);
        QCOMPARE(Pref->FileName, qint64(3));
    }

    // When the folder line is empty, opening picks a folder under Documents, creates it, and puts
    // it into the record and the label, but writes nothing to the file yet.
    void defaultDownloadFolder()
    {
        QVERIFY(PrefFile::write(prefa())); // a file whose folder line is empty
        app->MP_PrefRead();
        QVERIFY(Pref->DLFolder.isEmpty());
        const QByteArray file = contentOf(prefPath());
        window = new TestWindow;
        window->Event_Open();
        const QString expected = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                     .filePath(QStringLiteral("Yomikago Download"));
        QVERIFY(QFileInfo(expected).isDir());
        QCOMPARE(Pref->DLFolder, QDir::toNativeSeparators(expected));
        QCOMPARE(window->Label11->text(), Pref->DLFolder);
        QCOMPARE(contentOf(prefPath()), file); // reaches the file with the next save
    }

    // These rows check the tab guard. Leaving tab 2 with an empty ID or password is refused, even
    // when the click lands on tab 2 itself, and blanks count as entered. Leaving tabs 0 and 3 is
    // not checked at all.
    void tabGuard_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("refused");
        QTest::newRow("settings, no ID") << 2 << QString() << QStringLiteral("pw") << 0 << true;
        QTest::newRow("settings, no password") << 2 << QStringLiteral("me") << QString() << 1 << true;
        QTest::newRow("settings, nothing, own tab") << 2 << QString() << QString() << 2 << true;
        QTest::newRow("settings, blanks count as entered") << 2 << QStringLiteral(" ") << QStringLiteral(" ") << 3
                                                           << false;
        QTest::newRow("settings, both entered") << 2 << QStringLiteral("me") << QStringLiteral("pw") << 0 << false;
        QTest::newRow("download, nothing entered") << 0 << QString() << QString() << 1 << false;
        QTest::newRow("folder list, nothing entered") << 3 << QString() << QString() << 2 << false;
    }

    void tabGuard()
    {
        QFETCH(int, from);
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(int, to);
        QFETCH(bool, refused);
        startWith(storedSettings());
        window->TabPanel1->setValue(from);
        window->TextField1->setText(id);
        window->TextField5->setText(password);
        // The file is removed, so a refused change can be seen to write nothing and an allowed one
        // to write a new file.
        QFile::remove(prefPath());
        desktop->shown.clear();

        clickTab(to);
        if (refused) {
            QCOMPARE(desktop->shown, QStringList{kLoginMissing});
            QCOMPARE(window->TabPanel1->value(), from);
            QVERIFY(!QFile::exists(prefPath()));
        } else {
            QVERIFY(desktop->shown.isEmpty());
            QCOMPARE(window->TabPanel1->value(), to);
            // Every change of tab saves.
            QCOMPARE(readBack().UserID, id);
        }
    }

    // PushButton15 saves and then reports. It shows kApplied when the write succeeds, and
    // otherwise one message that starts with the write-failure text and names the file's native
    // path.
    void applyReportsWhetherTheFileWasWritten()
    {
        startWith(storedSettings());
        window->CheckBox10->setChecked(false);
        QTest::mouseClick(window->PushButton15, Qt::LeftButton);
        QCOMPARE(desktop->shown, QStringList{kApplied});
        QCOMPARE(readBack().Title_Henkan, qint64(0));

        // Something that is not a file stands where the file goes.
        QVERIFY(QFile::remove(prefPath()));
        QVERIFY(QDir().mkpath(prefPath()));
        desktop->shown.clear();
        QTest::mouseClick(window->PushButton15, Qt::LeftButton);
        QCOMPARE(desktop->shown.size(), 1);
        QVERIFY(desktop->shown.first().startsWith(QStringLiteral("設定ファイルを書き込めませんでした")));
        QVERIFY(desktop->shown.first().contains(QDir::toNativeSeparators(prefPath())));
    }

    // Each row puts into one field a text the file could not read back. These are line breaks in
    // plain fields and scrambled fields over 101 UTF-8 bytes (34 × 3 = 102 for the password).
    void textsThatWouldNotReadBackAreRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("template with a line break")
            << "TextField9" << QStringLiteral("$[title]\n$[number]") << QStringLiteral("「カスタムファイル名」");
        QTest::newRow("search pattern with CR") << "TextField10" << QStringLiteral("a\rb") << QStringLiteral("「検索」");
        QTest::newRow("ID of 102 bytes") << "TextField1" << QString(102, QLatin1Char('i'))
                                         << QStringLiteral("「IDまたはメールアドレス」");
        QTest::newRow("password of 34 kana") << "TextField5" << QString(34, QChar(0x30A2))
                                             << QStringLiteral("「パスワード」");
    }

    void textsThatWouldNotReadBackAreRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        const prefa stored = storedSettings();
        startWith(stored);
        window->Event_Open();
        auto *edit = window->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        edit->setText(text);
        QCOMPARE(edit->text(), text);
        window->CheckBox9->setChecked(false); // an ordinary change saved alongside

        // Apply shows exactly one message, which names the refused field's caption, and kApplied
        // does not appear.
        QTest::mouseClick(window->PushButton15, Qt::LeftButton);
        QCOMPARE(desktop->shown.size(), 1);
        QVERIFY(desktop->shown.first().contains(caption));
        QVERIFY(!desktop->shown.contains(kApplied));

        // Aozora 0 shows the rest of the record was still written, while each refused text keeps
        // its stored value instead of being replaced.
        const prefa back = readBack();
        QCOMPARE(back.Aozora, qint64(0));
        QCOMPARE(back.CustomFileName, stored.CustomFileName);
        QCOMPARE(back.SeikihyogenTextKensaku, stored.SeikihyogenTextKensaku);
        QCOMPARE(back.UserID, stored.UserID);
        QCOMPARE(back.Password, stored.Password);
        QCOMPARE(back.Title_Henkan, stored.Title_Henkan); // the lines after stay in place
    }

    // PushButton8 is clicked three times. With no path queued the dialog is cancelled and nothing
    // changes. A path with a line break is refused with a message naming the field. A valid path
    // goes to the label and the record in native separators, and reaches the file with the next
    // save.
    void folderChooser()
    {
        startWith(storedSettings());
        window->Event_Open();
        const QString before = window->Label11->text();

        QTest::mouseClick(window->PushButton8, Qt::LeftButton); // cancelled
        QCOMPARE(desktop->shown, QStringList{QStringLiteral("folder:保存場所選択")});
        QCOMPARE(window->Label11->text(), before);

        desktop->paths.enqueue(QStringLiteral("/tmp/one\ntwo"));
        QTest::mouseClick(window->PushButton8, Qt::LeftButton);
        QVERIFY(desktop->shown.last().contains(QStringLiteral("「保存場所」")));
        QCOMPARE(Pref->DLFolder, before);

        const QString chosen = appDir->filePath(QStringLiteral("novels"));
        desktop->paths.enqueue(chosen);
        QTest::mouseClick(window->PushButton8, Qt::LeftButton);
        QCOMPARE(window->Label11->text(), QDir::toNativeSeparators(chosen));
        QCOMPARE(Pref->DLFolder, QDir::toNativeSeparators(chosen));
        window->MP_PrefWrite();
        QCOMPARE(readBack().DLFolder, QDir::toNativeSeparators(chosen));
    }

    // Each control's handler writes its field into the shared record at once, before any save.
    void handlersWriteTheirFields()
    {
        startWith(storedSettings());
        window->Event_Open();

        window->RadioButton4->click();
        QCOMPARE(Pref->FileType, qint64(0));
        window->RadioButton5->click();
        QCOMPARE(Pref->FileType, qint64(1));
        QVERIFY(!window->RadioButton4->isChecked());

        window->CheckBox1->click();
        QCOMPARE(Pref->Arasuji, qint64(1));
        window->MP_PDF_Menu_Check(true); // choosing PDF disabled the download types
        window->RadioButton2->click();
        QCOMPARE(Pref->DLtype, qint64(1));
        QVERIFY(!window->RadioButton3->isChecked());
        QVERIFY(window->RadioButton5->isChecked()); // the other group is left alone
        window->PopupMenu4->setCurrentIndex(1);
        QCOMPARE(Pref->FileName, qint64(1));

        // "正規表現" off disables the two fields and keeps their text, which is still saved.
        window->CheckBox7->click();
        QVERIFY(!window->TextField10->isEnabled());
        QVERIFY(!window->TextField11->isEnabled());
        window->TextField9->setText(QStringLiteral("x"));
        // PushButton16 replaces the edited template with the initial one.
        QTest::mouseClick(window->PushButton16, Qt::LeftButton);
        QCOMPARE(window->TextField9->text(), kInitialTemplate);
        window->MP_PrefWrite();
        const prefa back = readBack();
        QCOMPARE(back.Seikihyogen, qint64(0));
        QCOMPARE(back.SeikihyogenTextKensaku, storedSettings().SeikihyogenTextKensaku);
        QCOMPARE(back.CustomFileName, kInitialTemplate);
    }

    void lockedFolderStopsTheStart()
    {
        // No "pref" beside the application, and a file where the
        // configuration folder would have to be made.
        QVERIFY(QDir(appDir->prefFolder()).removeRecursively());
        QTemporaryDir otherHome;
        qputenv("HOME", QFile::encodeName(otherHome.path()));
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QVERIFY(QDir().mkpath(QFileInfo(config).path()));
        QFile blocker(config);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        app->MP_PrefRead();
        // The posted quit request is dropped so it cannot end the whole test run at the next event
        // loop.
        QCoreApplication::removePostedEvents(qApp, QEvent::MetaCall); // the request to quit
        // The locked folder gives exactly one message, and the write afterwards is refused because
        // there is nowhere to put the file.
        const bool written = app->MP_PrefWrite();
        qputenv("HOME", QFile::encodeName(home.path()));
        QCOMPARE(desktop->shown,
                 QStringList{QStringLiteral("メディアがロックされています。初期設定を作れないため起動できませんでした")});
        QVERIFY(!written);
    }

    // The start-up: the record, the file, the main window with its open
    // handler, and the stored bounds only when a width above 0 is stored.
    void startUpAppliesStoredBounds_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<bool>("applied");
        QTest::newRow("first run") << false << QRect() << false;
        QTest::newRow("width 0") << true << QRect(60, 40, 0, 700) << false;
        QTest::newRow("width below 0") << true << QRect(60, 40, -620, 700) << false;
        QTest::newRow("width above 0") << true << QRect(60, 40, 620, 700) << true;
    }

    // The start-up builds the record itself. Event_Open reads the file, builds and shows Window1,
    // and runs its open handler.
    void startUpAppliesStoredBounds()
    {
        QFETCH(bool, withFile);
        QFETCH(QRect, stored);
        QFETCH(bool, applied);
        if (withFile) {
            prefa p = storedSettings();
            p.MainWindowLeft = stored.x();
            p.MainWindowTop = stored.y();
            p.MainWindowWidth = stored.width();
            p.MainWindowHeight = stored.height();
            QVERIFY(PrefFile::write(p));
        }
        delete Pref; // before the start-up there is no record
        Pref = nullptr;

        app->Event_Open();
        QVERIFY(Pref);
        // UpdateCheck tells the two paths apart: the stored record holds 0, while a first run
        // gives 1.
        QCOMPARE(Pref->UpdateCheck, withFile ? qint64(0) : qint64(1));
        Window1 *main = Window1::existing();
        QVERIFY(main);
        QVERIFY(main->isVisible());
        // The open handler ran: settings restored, and without a stored
        // login the request to enter one.
        QCOMPARE(main->Label11->text(), Pref->DLFolder);
        // A message appears only on a first run, where no login is stored.
        QCOMPARE(desktop->shown.isEmpty(), withFile);
        if (applied)
            QTRY_COMPARE_WITH_TIMEOUT(main->contentBounds(), stored, MustComeMs);
        else
            QCOMPARE(main->contentBounds().size(), QSize(600, 740));
    }

    void unreadableFileStopsTheStartAndIsKept()
    {
        // A socket where the file goes: it is there, nobody can read it, and
        // a write could replace it.
        QLocalServer blocker;
        QVERIFY(blocker.listen(prefPath()));
        app->MP_PrefRead();
        QCoreApplication::removePostedEvents(qApp, QEvent::MetaCall); // the request to quit
        QCOMPARE(desktop->shown.size(), 1);
        QVERIFY(desktop->shown.first().startsWith(QStringLiteral("設定ファイルを読み込めないため起動できませんでした\n")));
        QVERIFY(desktop->shown.first().endsWith(QDir::toNativeSeparators(prefPath())));
        Pref->UserID = QStringLiteral("not from the file");
        // After an Unreadable read every write is refused, so the socket is not replaced by a file
        // even though the record has changed.
        QVERIFY(!app->MP_PrefWrite());
        QVERIFY(!QFileInfo(prefPath()).isFile());

        // A later read that succeeds lets the writes through again.
        blocker.close();
        QVERIFY(PrefFile::write(storedSettings()));
        app->MP_PrefRead();
        QVERIFY(app->MP_PrefWrite());
        QCOMPARE(readBack().UserID, storedSettings().UserID);
    }

    // A negative left edge and a size unlike the start size check that saving and reapplying the
    // content bounds give back the same rectangle, with no shift building up from one run to the
    // next.
    void boundsComeBackWithoutDrift()
    {
        startWith(storedSettings());
        window->Event_Open();
        const QRect bounds(-40, 30, 700, 650);
        window->setContentBounds(bounds);
        // QTRY waits because the window system may apply a requested geometry some time after the
        // call.
        QTRY_COMPARE_WITH_TIMEOUT(window->contentBounds(), bounds, MustComeMs);

        // Close: the window's handler saves, then the application's writes the bounds.
        window->Event_Close();
        app->Event_Close();
        prefa back = readBack();
        QCOMPARE(QRect(int(back.MainWindowLeft), int(back.MainWindowTop), int(back.MainWindowWidth),
                       int(back.MainWindowHeight)),
                 bounds);

        // The next run applies them and stores the same again.
        delete window;
        window = new TestWindow;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, MustComeMs));
        // The stored bounds are applied as the start-up would apply them, then closed and saved a
        // second time, which must reproduce the same four numbers.
        window->setContentBounds(QRect(int(back.MainWindowLeft), int(back.MainWindowTop),
                                       int(back.MainWindowWidth), int(back.MainWindowHeight)));
        QTRY_COMPARE_WITH_TIMEOUT(window->contentBounds(), bounds, MustComeMs);
        window->Event_Close();
        app->Event_Close();
        back = readBack();
        QCOMPARE(back.MainWindowLeft, qint64(-40));
        QCOMPARE(back.MainWindowTop, qint64(30));
        QCOMPARE(back.MainWindowWidth, qint64(700));
        QCOMPARE(back.MainWindowHeight, qint64(650));
    }
};

// QTEST_MAIN creates a full QApplication, which the widgets and the tab bar clicks need.
QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
