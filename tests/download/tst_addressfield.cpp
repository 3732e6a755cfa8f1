// The download tab's address field: "リスト取得" with the hidden commands, the
// login test and the queue's first row, Return, "クリア" and "DLフォルダを開く".

#include "ApiFixture.h"
#include "ScriptedDesktop.h"
#include "TestWindow.h"
#include "Waits.h"

#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"
#include "mainwindow/TCPSocket.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kLoginCookie = QStringLiteral("userl=abc");
const QString kNeedsLogin = QStringLiteral("設定で「小説家になろう」のログイン設定を入力してください");
const QString kNotInput = QStringLiteral("Nコードまたは小説のアドレスを入力してください");

QStringList queueRow(const QString &title, const QString &code)
{
    return {title, QStringLiteral("作者"), code, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("info"),
            code, QString()};
}

} // namespace

class AddressFieldTest : public QObject, public ApiFixture::HarnessTest
{
    Q_OBJECT

    void press(const QString &text)
    {
        window->TextField2->setText(text);
        window->PushButton2->click();
    }

private slots:
    void init()
    {
        QVERIFY(startHarness());
    }

    void cleanup()
    {
        endHarness();
    }

    void hiddenMode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("condition");
        QTest::addColumn<bool>("on");
        QTest::newRow("command") << "/cmd vwq" << 1 << true;
        QTest::newRow("capitals, further text") << "/CMD VWQ and more" << 1 << true;
        QTest::newRow("service stopped") << "/cmd vwq" << 0 << false;
        QTest::newRow("update required") << "/cmd vwq" << 2 << false;
    }
    void hiddenMode()
    {
        QFETCH(QString, text);
        QFETCH(int, condition);
        QFETCH(bool, on);
        window->p_Condition = condition;
        press(text);
        QCOMPARE(window->p_WanpakuCheck, on);
        QCOMPARE(desktop->shown, on ? QStringList{QStringLiteral("OK")} : QStringList());
        QCOMPARE(window->TextField2->text(), on ? QString() : text);
        QCOMPARE(!window->CheckBox11->isHidden(), on);
        QCOMPARE(window->PushButton17->text() == QStringLiteral("登録"), on);
        QTest::qWait(50);
        QCOMPARE(site->server.requests.size(), 0);
    }

    void relayCommands()
    {
        press(QStringLiteral("/cmd zqh"));
        QCOMPARE(desktop->shown, QStringList{QStringLiteral("OK")});
        QVERIFY(!window->CheckBox12->isHidden());
        QVERIFY(window->CheckBox12->isChecked());
        QCOMPARE(window->TCPSocket1->Port, 8446);
        QVERIFY(window->ServerTimer1->isRunning());
        QCOMPARE(window->TextField2->text(), QString());
        window->ServerTimer1->setMode(ModeTimer::Off);

        press(QStringLiteral("/cmd xjb 127.0.0.1"));
        QCOMPARE(window->TCPSocket2->Port, 8446);
        QCOMPARE(window->TCPSocket2->Address, QStringLiteral("127.0.0.1"));
        QCOMPARE(window->TextField2->text(), QString());
        QCOMPARE(desktop->shown.size(), 2);
        QVERIFY(!window->p_WanpakuCheck);
    }

    // Text that cannot be a novel is refused with a message, before the login
    // test; not logged in, nothing is looked up and the queue keeps its rows.
    void refusedAndNotLoggedIn()
    {
        Pref->NarouCookie = QStringLiteral("other=1");
        press(QStringLiteral("hello"));
        QCOMPARE(desktop->shown, QStringList{kNotInput});
        QCOMPARE(Pref->NarouCookie, QStringLiteral("other=1"));

        window->Listbox2->addRow(queueRow(QStringLiteral("a"), QStringLiteral("n1234ab")));
        press(QString());
        press(QStringLiteral("n1234ab"));
        QCOMPARE(desktop->shown, (QStringList{kNotInput, kNeedsLogin, kNeedsLogin}));
        QCOMPARE(window->Listbox2->rowCount(), 1);
        QTest::qWait(50);
        QCOMPARE(site->server.requests.size(), 0);

        // An unknown "/cmd" code is looked up as typed (and refused by the lookup).
        Pref->NarouCookie = kLoginCookie;
        press(QStringLiteral("/cmd abc"));
        QCOMPARE(desktop->shown.last(), kNotInput);
    }

    void emptyQueueDoesNothing()
    {
        press(QString());
        QCOMPARE(desktop->shown, QStringList());
        QVERIFY(!window->m_lookup.active);
    }

    // The queue's first row is looked up; it stays out of the queue when the
    // lookup succeeds and comes back to the top when it fails.
    void queueRowTaken()
    {
        window->Listbox2->addRow(queueRow(QStringLiteral("a"), QStringLiteral("n1234ab")));
        window->Listbox2->addRow(queueRow(QStringLiteral("b"), QStringLiteral("n9999zz")));
        window->Listbox2->addRow(queueRow(QStringLiteral("c"), QStringLiteral("n5678cd")));
        press(QString());
        QCOMPARE(window->TextField2->text(), QStringLiteral("https://ncode.test/n1234ab/"));
        QCOMPARE(window->Listbox2->rowCount(), 2);
        QVERIFY(settle());
        QCOMPARE(desktop->shown, QStringList());
        QCOMPARE(window->Listbox2->rowCount(), 2);

        window->TextField2->clear();
        press(QString());
        QCOMPARE(window->Listbox2->rowCount(), 1);
        QVERIFY(settle());
        QCOMPARE(desktop->shown, QStringList{QStringLiteral("小説が見つかりませんでした（n9999zz）")});
        QCOMPARE(window->Listbox2->rowCount(), 2);
        QCOMPARE(window->Listbox2->rowCells(0), queueRow(QStringLiteral("b"), QStringLiteral("n9999zz")));

        // A second press looks the same novel up again; the row stays out
        // until that lookup ends.
        site->faults.insert("/novelapi/", QByteArray());
        window->TextField2->clear();
        press(QString());
        QTRY_VERIFY_WITH_TIMEOUT(window->m_lookup.active, MustComeMs);
        press(window->TextField2->text());
        QCOMPARE(window->Listbox2->rowCount(), 1);
        window->Info2URLConnection_ContentReceived(QString(), 200, ApiFixture::answer({"{\"ncode\":\"N1\"}"}));
        QCOMPARE(window->Listbox2->rowCount(), 2);
        QCOMPARE(window->Listbox2->cell(0, 0), QStringLiteral("b"));
        desktop->shown.clear();

        // "クリア" drops the lookup under way and puts its row back too.
        window->TextField2->clear();
        press(QString());
        QTRY_VERIFY_WITH_TIMEOUT(window->m_lookup.active, MustComeMs);
        QCOMPARE(window->Listbox2->rowCount(), 1);
        window->PushButton4->click();
        QVERIFY(!window->m_lookup.active);
        QCOMPARE(window->Listbox2->rowCount(), 2);
        QCOMPARE(window->Listbox2->cell(0, 0), QStringLiteral("b"));
    }

    // A queued row whose address the lookup refuses (a second-site work
    // outside the hidden mode) leaves the queue with the lookup's message;
    // the next press reaches the row behind it.
    void refusedQueueRowLeavesTheQueue()
    {
        const QString work = QStringLiteral("https://") + Hosts::current().second + "/works/1177354054880000001";
        window->Listbox2->addRow({QStringLiteral("竜の海"), QStringLiteral("書き手"), QString(), QString(), QString(),
                                  QString(), work, QString()});
        window->Listbox2->addRow(queueRow(QStringLiteral("a"), QStringLiteral("n1234ab")));
        press(QString());
        // The message names the row that went, as the batch does for a text
        // it passes over.
        QCOMPARE(desktop->shown,
                 QStringList{QStringLiteral("Nコードまたはアドレスとして読めないため順番待ちリストから外しました: ") + work});
        QCOMPARE(window->Listbox2->rowCount(), 1);
        QCOMPARE(window->Listbox2->cell(0, 0), QStringLiteral("a"));
        QCOMPARE(site->server.requests.size(), 0);

        window->TextField2->clear();
        press(QString());
        QVERIFY(settle());
        QCOMPARE(window->TextField2->text(), QStringLiteral("https://ncode.test/n1234ab/"));
        QCOMPARE(window->Listbox2->rowCount(), 0);
        QCOMPARE(desktop->shown.size(), 1);

        // A row with nothing for the lookup (an imported list's title alone)
        // is named by its title.
        window->Listbox2->addRow({QStringLiteral("題だけの行"), QString(), QString(), QString(), QString(), QString(),
                                  QString(), QString()});
        window->TextField2->clear();
        desktop->shown.clear();
        const qsizetype asked = site->server.requests.size();
        press(QString());
        QCOMPARE(desktop->shown,
                 QStringList{QStringLiteral("Nコードまたはアドレスとして読めないため順番待ちリストから外しました: 題だけの行")});
        QCOMPARE(window->Listbox2->rowCount(), 0);
        QCOMPARE(site->server.requests.size(), asked);
    }

    void secondSiteWithoutLogin()
    {
        Pref->NarouCookie.clear();
        const QString work = QStringLiteral("https://") + site->server.hostPort() + QStringLiteral("/works/123");
        press(work);
        QCOMPARE(site->server.requests.size(), 0);
        window->p_WanpakuCheck = true;
        desktop->shown.clear();
        press(work);
        QVERIFY(settle());
        QCOMPARE(site->targets(), QList<QByteArray>{"/works/123"});
        QCOMPARE(window->p_KakuyomuCheck, true);
        QCOMPARE(window->p_DownloadPageURL, work);
        QCOMPARE(window->p_ncode, QStringLiteral("123"));
        QCOMPARE(desktop->shown, QStringList{kNeedsLogin});
    }

    void returnAndEnter()
    {
        QSignalSpy batch(window->PushButton10, &QPushButton::clicked);
        window->PushButton10->setEnabled(true);
        window->TextField2->setText(QStringLiteral("/cmd vwq"));
        QTest::keyClick(window->TextField2, Qt::Key_Enter);
        QVERIFY(!window->p_WanpakuCheck);
        QTest::keyClick(window->TextField2, Qt::Key_Return);
        QVERIFY(window->p_WanpakuCheck);
        QCOMPARE(batch.count(), 0);
    }

    void downloadFolder()
    {
        QTemporaryDir folder;
        Pref->DLFolder = folder.path();
        window->PushButton3->click();
        QCOMPARE(desktop->openedFolders, QStringList{folder.path()});
        Pref->DLFolder = folder.filePath(QStringLiteral("gone"));
        window->PushButton3->click();
        QCOMPARE(desktop->openedFolders.size(), 1);
        QCOMPARE(desktop->shown.size(), 1);
    }
};

QTEST_MAIN(AddressFieldTest)
#include "tst_addressfield.moc"
