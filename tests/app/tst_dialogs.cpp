// The login-settings dialog, the About box and the menu commands that open them.

#include "PrefSandbox.h"
#include "ScriptedDesktop.h"
#include "TestWindow.h"
#include "Waits.h"

#include "app/AboutWindow.h"
#include "app/App.h"
#include "app/Hosts.h"
#include "app/MenuBar1.h"
#include "app/PrefFile.h"
#include "app/PrefWindow.h"
#include "app/prefa.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The message shown when the ID or the password is empty, as the three refusal rows expect.
const QString kLoginMissing = QStringLiteral("ログイン設定が入力されていません");

// Reads the settings file into a fresh prefa, so checks see what was written rather than the
// in-memory Pref.
prefa readBack()
{
    prefa p;
    PrefFile::read(p);
    return p;
}

} // namespace

class DialogsTest : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in every init, so each test starts without a settings file; the reset in cleanup
    // discards it.
    QScopedPointer<PrefSandbox> appDir;
    App *app = nullptr;
    TestWindow *window = nullptr;
    ScriptedDesktop *desktop = nullptr;
    // Listens on localhost only. A pending connection is the sign that a login request was made;
    // the connections are never answered, only deleted in cleanup.
    QTcpServer loginServer; // stands in for the site's login host

    // Returns nullptr when the command made no dialog or the dialog was not exposed within
    // MustComeMs.
    PrefWindow *openPrefWindow()
    {
        app->_Preference_Action();
        PrefWindow *dialog = PrefWindow::existing();
        if (dialog && !QTest::qWaitForWindowExposed(dialog, MustComeMs))
            return nullptr;
        return dialog;
    }

    // Whether a login request reached the login host.
    bool loginStarted(bool expected)
    {
        // When a login is expected, waits up to MustComeMs. Otherwise it waits a fixed 200 ms so
        // that a late connection can still appear before it answers no.
        if (expected)
            return QTest::qWaitFor([this] { return loginServer.hasPendingConnections(); }, MustComeMs);
        QTest::qWait(200);
        return loginServer.hasPendingConnections();
    }

private slots:
    void initTestCase()
    {
        // The system picks the port, and the login host below is pointed at it.
        QVERIFY(loginServer.listen(QHostAddress::LocalHost));
        Hosts hosts;
        hosts.login = QStringLiteral("127.0.0.1:%1").arg(loginServer.serverPort());
        hosts.maker = hosts.general = hosts.adult = hosts.api = QStringLiteral("127.0.0.1:1");
        Hosts::set(hosts);
        // The App is built once for all tests, after the hosts are set.
        app = new App;
    }

    void cleanupTestCase()
    {
        delete app;
    }

    void init()
    {
        appDir.reset(new PrefSandbox);
        QVERIFY(appDir->isValid());
        desktop = new ScriptedDesktop;
        window = new TestWindow;
    }

    void cleanup()
    {
        // Dialogs left over, for example by a failed test, are deleted so that existing() starts
        // out null in the next test.
        if (PrefWindow *dialog = PrefWindow::existing())
            delete dialog;
        if (AboutWindow *box = AboutWindow::existing())
            delete box;
        delete window;
        window = nullptr;
        delete desktop;
        desktop = nullptr;
        // Pending connections are drained so that the next test's loginStarted sees only its own
        // requests.
        while (loginServer.hasPendingConnections())
            delete loginServer.nextPendingConnection();
        appDir.reset();
    }

    // The bar belongs to the main window; each window's bar carries the
    // application's commands.
    void menuItemsReachTheirCommands()
    {
        MenuBar1 *bar = MenuBar1::instance();
        bar->item(QStringLiteral("ExtraSite"))->trigger();
        QCOMPARE(desktop->openedUrls, QStringList{QStringLiteral("http://127.0.0.1:1/")});
        bar->item(QStringLiteral("Preference"))->trigger();
        QVERIFY(PrefWindow::existing());
        QVERIFY(PrefWindow::existing()->isVisible());
        bar->item(QStringLiteral("ExtraAbout"))->trigger();
        QVERIFY(AboutWindow::existing());
        // Both commands report true when called directly.
        QVERIFY(app->_ExtraSite_Action());
        QVERIFY(app->_Preference_Action());
    }
    // ---- Login-settings dialog

    void prefWindowShowsTheStoredLogin()
    {
        Pref->UserID = QStringLiteral("reader");
        Pref->Password = QStringLiteral("secret");
        PrefWindow *dialog = openPrefWindow();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("環境設定"));
        QCOMPARE(dialog->size(), QSize(600, 200));
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->TextField1->text(), QStringLiteral("reader"));
        QCOMPARE(dialog->TextField2->text(), QStringLiteral("secret"));
        QCOMPARE(dialog->TextField2->echoMode(), QLineEdit::Password);

        // Picking the command again brings the same dialog, edits and all.
        dialog->TextField1->setText(QStringLiteral("edited"));
        // Picking the command again returns the same object, and unsaved edits are kept.
        QCOMPARE(openPrefWindow(), dialog);
        QCOMPARE(dialog->TextField1->text(), QStringLiteral("edited"));
    }

    void prefWindowOk_data()
    {
        QTest::addColumn<QString>("storedId");
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<QString>("storedCookie");
        QTest::addColumn<bool>("login");
        QTest::addColumn<QString>("cookieAfter");
        // A row gives the stored settings and the outcome. A stored cookie is kept and no login
        // starts when an ID or a password was stored, or when the cookie is named userl in any
        // letter case. Otherwise OK starts a login and leaves no cookie.
        QTest::newRow("first entry") << QString() << QString() << QString() << true << QString();
        QTest::newRow("ID and a cookie stored") << QStringLiteral("old") << QString() << QStringLiteral("junk")
                                                << false << QStringLiteral("junk");
        QTest::newRow("password and a login cookie stored")
            << QString() << QStringLiteral("oldpw") << QStringLiteral("userl=1") << false << QStringLiteral("userl=1");
        QTest::newRow("only a login cookie stored")
            << QString() << QString() << QStringLiteral("USERL=9") << false << QStringLiteral("USERL=9");
        QTest::newRow("only another cookie stored")
            << QString() << QString() << QStringLiteral("junk") << true << QString();
        QTest::newRow("ID and password, no cookie")
            << QStringLiteral("old") << QStringLiteral("oldpw") << QString() << true << QString();
    }

    void prefWindowOk()
    {
        QFETCH(QString, storedId);
        QFETCH(QString, storedPassword);
        QFETCH(QString, storedCookie);
        QFETCH(bool, login);
        QFETCH(QString, cookieAfter);
        Pref->UserID = storedId;
        Pref->Password = storedPassword;
        Pref->NarouCookie = storedCookie;
        // The settings tab is given the stored ID and password, as it would already show them.
        window->TextField1->setText(storedId);
        window->TextField5->setText(storedPassword);

        PrefWindow *dialog = openPrefWindow();
        dialog->TextField1->setText(QStringLiteral("new id"));
        dialog->TextField2->setText(QStringLiteral("新しいpw"));
        QTest::mouseClick(dialog->PushButton1, Qt::LeftButton);

        // An accepted entry shows no message.
        QVERIFY(desktop->shown.isEmpty());
        QCOMPARE(Pref->UserID, QStringLiteral("new id"));
        QCOMPARE(Pref->Password, QStringLiteral("新しいpw"));
        QCOMPARE(loginStarted(login), login);
        const prefa back = readBack();
        QCOMPARE(back.UserID, QStringLiteral("new id"));
        QCOMPARE(back.Password, QStringLiteral("新しいpw"));
        QCOMPARE(back.NarouCookie, cookieAfter);
        // OK closes the dialog, though not necessarily before this point, so the test polls for
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(!PrefWindow::existing(), MustComeMs);

        // The settings tab shows them too, so its next save keeps them.
        QCOMPARE(window->TextField1->text(), QStringLiteral("new id"));
        // Saving from the settings tab must still write the new password, which shows that the tab
        // was updated as well as the file.
        window->MP_PrefWrite();
        QCOMPARE(readBack().Password, QStringLiteral("新しいpw"));
    }

    void prefWindowRefusesAnIncompleteOrUnstorableEntry_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("no password") << QStringLiteral("me") << QString() << kLoginMissing;
        QTest::newRow("no ID") << QString() << QStringLiteral("pw") << kLoginMissing;
        QTest::newRow("nothing") << QString() << QString() << kLoginMissing;
        // A 102-character ID is refused, and the expected text is built with the same
        // PrefFile::storeProblem call.
        QTest::newRow("ID too long") << QString(102, QLatin1Char('i')) << QStringLiteral("pw")
                                     << PrefFile::storeProblem(QStringLiteral("IDまたはメールアドレス"),
                                                               QString(102, QLatin1Char('i')), true);
    }

    void prefWindowRefusesAnIncompleteOrUnstorableEntry()
    {
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(QString, message);
        Pref->UserID = QStringLiteral("kept");
        PrefWindow *dialog = openPrefWindow();
        dialog->TextField1->setText(id);
        dialog->TextField2->setText(password);
        QTest::mouseClick(dialog->PushButton1, Qt::LeftButton);

        // Exactly one message is shown.
        QCOMPARE(desktop->shown, QStringList{message});
        QCOMPARE(Pref->UserID, QStringLiteral("kept"));
        // A refused entry writes no settings file at all.
        QVERIFY(!QFile::exists(PrefFile::filePath()));
        // The dialog stays open with the entry as typed.
        QCOMPARE(PrefWindow::existing(), dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->TextField1->text(), id);
    }

    void prefWindowKeys()
    {
        // Escape cancels: nothing stored, nothing written.
        PrefWindow *dialog = openPrefWindow();
        dialog->TextField1->setText(QStringLiteral("a"));
        dialog->TextField2->setText(QStringLiteral("b"));
        QTest::keyClick(dialog->TextField2, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!PrefWindow::existing(), MustComeMs);
        QVERIFY(Pref->UserID.isEmpty());
        QVERIFY(!QFile::exists(PrefFile::filePath()));

        // The next opening starts again from the settings; Return is OK.
        dialog = openPrefWindow();
        // Escape stored nothing, so the reopened dialog shows the still-empty stored ID.
        QVERIFY(dialog->TextField1->text().isEmpty());
        dialog->TextField1->setText(QStringLiteral("a"));
        dialog->TextField2->setText(QStringLiteral("b"));
        // Return in the ID field acts as OK.
        QTest::keyClick(dialog->TextField1, Qt::Key_Return);
        QCOMPARE(Pref->UserID, QStringLiteral("a"));
        QTRY_VERIFY_WITH_TIMEOUT(!PrefWindow::existing(), MustComeMs);
        // Nothing was stored beforehand, so OK starts a login.
        QVERIFY(loginStarted(true));
    }

    // ---- About box and menu commands

    void aboutBox()
    {
        QVERIFY(app->_ExtraAbout_Action());
        AboutWindow *box = AboutWindow::existing();
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box, MustComeMs));
        QVERIFY(!box->isModal());
        QCOMPARE(box->size(), QSize(350, 165));
        // The version label carries a trailing space. The three-line credit label is aligned
        // right, and YomikagoTitle() has the same size as the box.
        QCOMPARE(box->StaticText1->text(), QStringLiteral("Ver. 2.1.0 "));
        QCOMPARE(box->StaticText21->text().split(QLatin1Char('\n')).size(), 3);
        QVERIFY(box->StaticText21->alignment() & Qt::AlignRight);
        QCOMPARE(YomikagoTitle().size(), QSize(350, 165));
        // A second pick while the box is open reuses it.
        QVERIFY(app->_ExtraAbout_Action());
        QCOMPARE(AboutWindow::existing(), box);

        // A left press, on a label as well, closes it; the next pick builds a new one.
        QTest::mouseClick(box->StaticText2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!AboutWindow::existing(), MustComeMs);
        // The return value is not checked; only the new box matters.
        app->_ExtraAbout_Action();
        QVERIFY(AboutWindow::existing());
    }

    void aboutBoxContextualMenu()
    {
        app->_ExtraAbout_Action();
        AboutWindow *box = AboutWindow::existing();
        QVERIFY(QTest::qWaitForWindowExposed(box, MustComeMs));

        const QPoint at(40, 40);
        // The menu event is built by hand and sent between the right press and the release, so the
        // box receives the press, the menu request and the release in that order.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
        QTest::mousePress(box, Qt::RightButton, {}, at);
        QApplication::sendEvent(box, &menuEvent);
        QTest::mouseRelease(box, Qt::RightButton, {}, at);
        QMenu *menu = box->contextualMenu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Mosslight"));

        // Dismissed: the box stays.
        menu->close();
        // The short wait lets the close take effect before the box is checked and no URL is
        // expected to have opened.
        QTest::qWait(20);
        QCOMPARE(AboutWindow::existing(), box);
        QVERIFY(desktop->openedUrls.isEmpty());

        // Asking again gives a menu whose single action opens the maker's home page and closes the
        // box.
        QApplication::sendEvent(box, &menuEvent);
        box->contextualMenu()->actions().first()->trigger();
        QCOMPARE(desktop->openedUrls, QStringList{Hosts::current().makerHome()});
        QTRY_VERIFY_WITH_TIMEOUT(!AboutWindow::existing(), MustComeMs);
    }

};

QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
