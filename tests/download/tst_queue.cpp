/*
 * Tests of the main window's batch-download queue (Listbox2), its batch button, the countdown and
 * pause between novels, the periodic button-state refresh, the two stop operations and the
 * per-novel download folders. Each test builds a fresh ScriptedDesktop and TestWindow, resets the
 * preferences to prefa() with a login cookie, and switches off the list-check timer. Tests then
 * call the timer actions by hand (DownloadListCheckTimer_Action, CountDownTimer_Action,
 * AutoNextTimer_Action) instead of waiting for them. Messages and dialogs go through the scripted
 * desktop, whose shown list records what appeared and whose choices queue supplies answers.
 */
#include "PrefSandbox.h"
#include "ScriptedDesktop.h"
#include "TestWindow.h"
#include "Waits.h"

#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"
#include "mainwindow/TabPanel.h"
#include "search/Window2.h"

#include <QDir>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The Return and Enter presses that reach the object it watches.
class KeyRecorder : public QObject
{
public:
    // Key codes in arrival order; an empty list after typing means no Return or Enter reached the
    // watched object.
    QList<int> keys;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only presses count, so the matching key releases are not recorded twice.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                keys << key;
        }
        // Returning false never consumes the event, so recording leaves delivery unchanged.
        return false;
    }
};

} // namespace

// The queue, the batch button, the pause between novels, the button-state
// refresh, the stop operations and the novel folders.
class QueueTest : public QObject
{
    Q_OBJECT

private:
    // Both are created in init and deleted in cleanup, so each test function starts from an
    // untouched window and desktop.
    TestWindow *window = nullptr;
    ScriptedDesktop *desktop = nullptr;

    // Appends one seven-column row per address: the address upper-cased in column 2, the site text
    // in column 5 that the information window shows, and the address as given in column 6, which
    // is what the batch takes and what a row opens.
    void queue(const QStringList &addresses)
    {
        for (const QString &address : addresses)
            window->Listbox2->addRow({QStringLiteral("題"), QStringLiteral("作者"), address.toUpper(), QStringLiteral("3"),
                                      QStringLiteral("100"), QStringLiteral("【サイト】小説家になろう"), address});
    }

    // Reads column 6 back, in row order, so tests compare the queue by the addresses they passed
    // to queue().
    QStringList queuedAddresses() const
    {
        QStringList addresses;
        for (int row = 0; row < window->Listbox2->rowCount(); ++row)
            addresses << window->Listbox2->cell(row, 6);
        return addresses;
    }

private slots:
    // Set once for the whole case, before any test creates a window.
    void initTestCase() { ModeTimer::setSpeedUpForTesting(50); }

    void init()
    {
        desktop = new ScriptedDesktop;
        window = new TestWindow;
        *Pref = prefa();
        Pref->NarouCookie = QStringLiteral("userl=abc");
        // Off, so the refresh runs only when a test calls DownloadListCheckTimer_Action itself.
        window->DownloadListCheckTimer->setMode(ModeTimer::Off);
    }

    void cleanup()
    {
        delete window;
        // The window goes first, while the desktop it was created after still exists.
        delete desktop;
    }

    void buttonStateRefresh_data()
    {
        QTest::addColumn<int>("queued");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<int>("episodes");
        QTest::addColumn<bool>("single");
        QTest::addColumn<QString>("field");
        // Example: "10-" in the "queue, batch" row means PushButton10 enabled, PushButton4
        // disabled and PushButton1 left as it was.
        QTest::addColumn<QString>("expected"); // batch, clear, download: 1 on, 0 off, - unchanged
        QTest::newRow("queue, single") << 2 << false << 0 << true << "" << "00-";
        QTest::newRow("queue, idle") << 2 << false << 0 << false << "" << "11-";
        QTest::newRow("queue, batch, single") << 1 << true << 3 << true << "" << "00-";
        QTest::newRow("queue, batch") << 1 << true << 3 << false << "" << "10-";
        QTest::newRow("empty queue, batch, empty field") << 0 << true << 3 << false << "" << "000";
        QTest::newRow("empty queue, batch, field") << 0 << true << 3 << false << "n0001aa" << "-00";
        QTest::newRow("episodes, single") << 0 << false << 3 << true << "" << "00-";
        QTest::newRow("episodes, idle") << 0 << false << 3 << false << "" << "11-";
        QTest::newRow("nothing") << 0 << false << 0 << true << "" << "010";
    }
    void buttonStateRefresh()
    {
        QFETCH(int, queued);
        QFETCH(bool, batch);
        QFETCH(int, episodes);
        QFETCH(bool, single);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // For queued = 2 this adds "n0000aa" and "n0001aa"; only the count matters, checked
        // against Label18 at the end.
        for (int i = 0; i < queued; ++i)
            queue({QStringLiteral("n000%1aa").arg(i)});
        for (int i = 0; i < episodes; ++i)
            window->Listbox1->addRow({QString(), QString::number(i + 1), QStringLiteral("題")});
        window->p_AutoDownloadCheck = batch;
        window->p_SingleDownloadCheck = single;
        window->TextField2->setText(field);

        // Run twice from opposite starting states, so "unchanged" shows.
        const QList<QPushButton *> buttons{window->PushButton10, window->PushButton4, window->PushButton1};
        // A button marked "-" must come out enabled after the true pass and disabled after the
        // false pass; a button the refresh does set ends the same in both passes.
        for (bool start : {true, false}) {
            for (QPushButton *button : buttons)
                button->setEnabled(start);
            // One refresh call decides all three buttons from the queue, the batch and single
            // flags, the episode rows and TextField2.
            window->DownloadListCheckTimer_Action();
            for (int i = 0; i < 3; ++i) {
                const QChar want = expected.at(i);
                const bool enabled = buttons.at(i)->isEnabled();
                QVERIFY2(want == QLatin1Char('-') ? enabled == start : enabled == (want == QLatin1Char('1')),
                         qPrintable(buttons.at(i)->objectName()));
            }
        }
        // The refresh also writes the queue length, e.g. "2項目" for two queued rows.
        QCOMPARE(window->Label18->text(), QString::number(queued) + QStringLiteral("項目"));
    }

    void countdown()
    {
        // Starting at 3, each tick shows the count after lowering it: 2, 1, 0.
        window->p_CountDownCount = 3;
        QStringList shown;
        for (int tick = 0; tick < 4; ++tick) {
            window->CountDownTimer_Action();
            shown << window->Label7->text();
        }
        QCOMPARE(shown.mid(0, 3), (QStringList{QStringLiteral("次のダウンロードまであと 2 秒"),
                                               QStringLiteral("次のダウンロードまであと 1 秒"),
                                               QStringLiteral("次のダウンロードまであと 0 秒")}));
        // The fourth tick, after 0, restores the count to 10 and stops the timer; its label is not
        // checked.
        QCOMPARE(window->p_CountDownCount, 10);
        QVERIFY(!window->CountDownTimer->isRunning());
    }

    // Each test below starts at most one lookup: the lookup itself belongs to
    // another feature, and only what the batch does around it is checked.
    void batchStartTakesTheFirstQueuedNovel()
    {
        queue({QStringLiteral("n0001aa"), QStringLiteral("n0002bb"), QStringLiteral("n0003cc")});
        // Both addresses carry "/9/" as a left-over of an earlier novel, which the batch start
        // must clear.
        window->p_DownloadPageURL = QStringLiteral("https://ncode.syosetu.com/txtdownload/top/ncode/9/");
        window->p_DownloadHost = QStringLiteral("https://ncode.syosetu.com/txtdownload/dlstart/ncode/9/");
        window->p_ListTorokuCheck = true;
        window->Listbox1->addRow({QString(), QStringLiteral("1"), QStringLiteral("前の小説")});
        // The first press starts the batch: the first queued address moves into TextField2 and
        // leaves the queue.
        window->PushButton10_Action();
        QVERIFY(window->p_AutoDownloadCheck);
        QVERIFY(window->TextField2->text().contains(QStringLiteral("n0001aa")));
        QCOMPARE(queuedAddresses(), (QStringList{QStringLiteral("n0002bb"), QStringLiteral("n0003cc")}));
        QCOMPARE(window->PushButton10->text(), QStringLiteral("キャンセル"));
        // Nothing of an earlier novel or registration is left to act on.
        QVERIFY(window->p_DownloadHost.isEmpty());
        QVERIFY(!window->p_DownloadPageURL.contains(QStringLiteral("/9/")));
        QCOMPARE(window->Listbox1->rowCount(), 0);
        QVERIFY(!window->p_ListTorokuCheck);

        // Cancel keeps the queue and the field.
        const QString field = window->TextField2->text();
        // A second press while running is the cancel.
        window->PushButton10_Action();
        QVERIFY(!window->p_AutoDownloadCheck);
        QCOMPARE(window->Label7->text(), QStringLiteral("一括ダウンロードキャンセル"));
        QCOMPARE(window->PushButton10->text(), QStringLiteral("一括ダウンロード"));
        QVERIFY(window->PushButton4->isEnabled());
        QCOMPARE(queuedAddresses(), (QStringList{QStringLiteral("n0002bb"), QStringLiteral("n0003cc")}));
        // The field keeps the address the batch took; it is not put back into the queue.
        QCOMPARE(window->TextField2->text(), field);
    }

    void pauseEndTakesTheNextNovel()
    {
        queue({QStringLiteral("n0002bb"), QStringLiteral("n0003cc")});
        window->p_AutoDownloadCheck = true;
        // Any value other than 10 shows the reset below.
        window->p_CountDownCount = 4;
        window->TextField2->setText(QStringLiteral("n0001aa"));
        window->TextField3->setText(QStringLiteral("前の題"));
        window->Listbox1->addRow({QStringLiteral("✓"), QStringLiteral("1"), QStringLiteral("前の小説")});
        // The end of the pause acts like a batch start for the next queued novel, but keeps the
        // batch flag set.
        window->AutoNextTimer_Action();
        QVERIFY(window->TextField2->text().contains(QStringLiteral("n0002bb")));
        QVERIFY(window->TextField3->text().isEmpty());
        QCOMPARE(window->Listbox1->rowCount(), 0);
        QCOMPARE(queuedAddresses(), QStringList{QStringLiteral("n0003cc")});
        QCOMPARE(window->p_CountDownCount, 10);
        QVERIFY(window->p_AutoDownloadCheck);
    }

    void skippedNovelEndsAtOnce()
    {
        // The page answers skip a batch novel by setting the completion flag.
        queue({QStringLiteral("n0002bb")});
        for (int i = 1; i <= 3; ++i)
            window->Listbox1->addRow({QString(), QString::number(i), QStringLiteral("題")});
        window->p_AutoDownloadCheck = true;
        window->p_DownloadCompleteCheck = true;
        // With the completion flag set no episode download is timed; the pause timer starts
        // instead, with a period of 60000.
        window->MP_NextDownload(false);
        QVERIFY(!window->DownloadTimer1->isRunning());
        QVERIFY(window->AutoNextTimer->isRunning());
        QCOMPARE(window->AutoNextTimer->period(), 60000);
        // Both timers are switched off so they cannot fire during the second half.
        window->AutoNextTimer->setMode(ModeTimer::Off);
        window->CountDownTimer->setMode(ModeTimer::Off);

        // When that was the last novel the batch ends, its error still shown.
        window->Listbox2->deleteAllRows();
        window->Label7->setText(QStringLiteral("エラー 404"));
        // With an empty queue the same call ends the batch and does not overwrite the error on the
        // status line.
        window->MP_NextDownload(false);
        QVERIFY(!window->p_AutoDownloadCheck);
        QVERIFY(!window->AutoNextTimer->isRunning());
        QCOMPARE(window->Label7->text(), QStringLiteral("エラー 404"));
    }

    void batchWithNothingToDoDoesNotStart()
    {
        // Empty queue and empty TextField2: the press leaves the batch off and the caption
        // unchanged.
        window->PushButton10_Action();
        QVERIFY(!window->p_AutoDownloadCheck);
        QCOMPARE(window->PushButton10->text(), QStringLiteral("一括ダウンロード"));

        // A running batch whose queue has run out ends.
        window->p_AutoDownloadCheck = true;
        // The pause end finding no queued row ends the batch and reports completion.
        window->AutoNextTimer_Action();
        QVERIFY(!window->p_AutoDownloadCheck);
        QCOMPARE(window->Label7->text(), QStringLiteral("一括ダウンロード完了"));
    }

    void unusableQueuedCodeIsSkipped()
    {
        queue({QStringLiteral("not a code"), QStringLiteral("n0002bb")});
        // The unusable entry is dropped with one shown message naming it, and the batch goes on
        // with the next row, so both rows leave the queue.
        window->PushButton10_Action();
        QCOMPARE(desktop->shown.size(), 1);
        QVERIFY(desktop->shown.first().contains(QStringLiteral("not a code")));
        QVERIFY(window->p_AutoDownloadCheck);
        QVERIFY(window->TextField2->text().contains(QStringLiteral("n0002bb")));
        QVERIFY(queuedAddresses().isEmpty());
    }

    void unusableCodeInARunningBatch()
    {
        // While running, the skip goes on the status line; here the batch ends.
        queue({QStringLiteral("https://example.com/n0001aa/")});
        window->p_AutoDownloadCheck = true;
        window->AutoNextTimer_Action();
        // Nothing goes to the desktop while the batch runs.
        QVERIFY(desktop->shown.isEmpty());
        QVERIFY(!window->p_AutoDownloadCheck);
        QCOMPARE(window->Label7->text(), QStringLiteral("一括ダウンロード完了"));
    }

    void batchNeedsTheLogin()
    {
        // Both the cookie set in init and the user ID are removed, leaving no login.
        Pref->NarouCookie.clear();
        Pref->UserID.clear();
        queue({QStringLiteral("n0001aa")});
        window->TextField2->setText(QStringLiteral("n0009zz"));
        window->PushButton10_Action();
        QVERIFY(!window->p_AutoDownloadCheck);
        // The refusal empties TextField2 but leaves the queue row in place for a later try.
        QVERIFY(window->TextField2->text().isEmpty()); // reset
        QCOMPARE(queuedAddresses(), QStringList{QStringLiteral("n0001aa")});
    }

    void serviceStateBlocksQueueButtons()
    {
        queue({QStringLiteral("n0001aa")});
        window->TextField7->setText(QStringLiteral("n0002bb"));
        // Each p_Condition value is tried with both the batch button and the registration action,
        // with a queue row and a code in TextField7 present; neither sets its flag.
        for (int condition : {0, 2}) {
            window->p_Condition = condition;
            window->PushButton10_Action();
            window->PushButton9_Action();
            QVERIFY(!window->p_AutoDownloadCheck);
            QVERIFY(!window->p_ListTorokuCheck);
        }
    }

    void registration()
    {
        // A text the lookup cannot use leaves no flag behind.
        window->TextField7->setText(QStringLiteral("hello"));
        window->PushButton9_Action();
        QVERIFY(!window->p_ListTorokuCheck);

        // Enter and Return both push "リスト登録" (search: "検索") and end
        // there: neither may travel on to the window, whose default button
        // would start a batch.
        KeyRecorder atWindow;
        // Installed on the window itself, so it sees only key presses that the fields pass on.
        window->installEventFilter(&atWindow);
        const QList<QPair<QLineEdit *, QPushButton *>> fields{{window->TextField7, window->PushButton9},
                                                             {window->TextField6, window->PushButton12}};
        for (const auto &[field, button] : fields) {
            QSignalSpy pushed(button, &QPushButton::clicked);
            // Cleared so that the earlier "hello" is not what the pushes act on.
            field->clear();
            QTest::keyClick(field, Qt::Key_Return);
            QTest::keyClick(field, Qt::Key_Enter);
            // Two clicks per field: one for Return, one for Enter.
            QCOMPARE(pushed.size(), 2);
        }
        QCOMPARE(atWindow.keys, QList<int>());
        // An ordinary key still reaches the field.
        QTest::keyClick(window->TextField7, Qt::Key_A);
        // The field was emptied in the loop, so the single typed key gives exactly "a".
        QCOMPARE(window->TextField7->text(), QStringLiteral("a"));
    }

    void clearingTheQueue()
    {
        const QStringList codes{QStringLiteral("n0001aa"), QStringLiteral("n0002aa"), QStringLiteral("n0003aa"),
                                QStringLiteral("n0004aa"), QStringLiteral("n0005aa")};
        queue(codes);
        // Nothing selected: the dialog asks first; its cancel keeps every row.
        window->Listbox2_Change();
        QCOMPARE(window->PushButton11->text(), QStringLiteral("全てクリア"));
        // No choice is queued on the desktop, so the dialog ends in its cancel.
        window->PushButton11_Action();
        QCOMPARE(desktop->shown, QStringList{QStringLiteral("本当に全てクリアしますか？|全てクリアすると元には戻せません")});
        QCOMPARE(desktop->dialogs.first().actionCaption, QStringLiteral("全てクリア"));
        QCOMPARE(queuedAddresses(), codes);

        // Three of five selected: exactly those go, without a dialog.
        for (int row : {0, 2, 3})
            window->Listbox2->setSelected(row, true);
        window->Listbox2_Change();
        QCOMPARE(window->PushButton11->text(), QStringLiteral("選択クリア"));
        window->PushButton11_Action();
        QCOMPARE(queuedAddresses(), (QStringList{QStringLiteral("n0002aa"), QStringLiteral("n0005aa")}));
        // Still one shown message: the selected clear raised no dialog.
        QCOMPARE(desktop->shown.size(), 1);

        // The queued Action answer accepts the confirmation of the next press.
        desktop->choices.enqueue(Desktop::Choice::Action);
        window->PushButton11_Action();
        // The remaining two rows are gone as well.
        QCOMPARE(window->Listbox2->rowCount(), 0);
    }

    void doubleClickOnTheQueue()
    {
        PrefSandbox sandbox; // a change of tab writes the preference file
        *Pref = prefa();
        // A real, exposed window is needed so the rows have on-screen rectangles for the mouse
        // events.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, MustComeMs));
        // Tab 1 holds Listbox2; the list must be visible before rows are measured.
        window->TabPanel1->setValue(1);
        queue({QStringLiteral("https://ncode.syosetu.com/n0001aa/"), QStringLiteral("n0002bb")});
        QTRY_VERIFY_WITH_TIMEOUT(window->Listbox2->isVisible(), MustComeMs);
        auto rowCentre = [this](int row) {
            return window->Listbox2->visualItemRect(window->Listbox2->topLevelItem(row)).center();
        };
        QWidget *viewport = window->Listbox2->viewport();

        // Alt: the address of an https row opens in the browser; a bare code opens nothing.
        for (int row : {0, 1}) {
            // The cursor is placed over the row as well as the event position being given.
            QCursor::setPos(viewport->mapToGlobal(rowCentre(row)));
            QTest::mouseDClick(viewport, Qt::LeftButton, Qt::AltModifier, rowCentre(row));
        }
        // Only the https row opened; the bare code n0002bb gave nothing to the browser.
        QCOMPARE(desktop->openedUrls, QStringList{QStringLiteral("https://ncode.syosetu.com/n0001aa/")});

        // Below the last row nothing happens.
        const QPoint below(10, viewport->height() - 3);
        QCursor::setPos(viewport->mapToGlobal(below));
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::AltModifier, below);
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, below);
        QCOMPARE(desktop->openedUrls.size(), 1);
        // Neither double-click below the rows opened an information window.
        QVERIFY(window->findChildren<Window2 *>().isEmpty());

        // Without Alt: an information window of the row, one more for every
        // double-click, its "サイトへ" going to the row's address.
        window->Listbox2->setCell(1, 5, QStringLiteral("【サイト】小説家になろう\n【タイトル】<b>二</b>"));
        for (int row : {0, 1}) {
            QCursor::setPos(viewport->mapToGlobal(rowCentre(row)));
            QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, rowCentre(row));
        }
        const QList<Window2 *> opened = window->findChildren<Window2 *>();
        QCOMPARE(opened.size(), 2);
        // findChildren gives no fixed order, so the windows are told apart by their SakuhinURL.
        Window2 *second = opened.at(0)->SakuhinURL == QStringLiteral("n0002bb") ? opened.at(0) : opened.at(1);
        QCOMPARE(second->SakuhinURL, QStringLiteral("n0002bb"));
        QCOMPARE(second->TextArea1()->toPlainText(), QStringLiteral("【サイト】小説家になろう\n【タイトル】<b>二</b>"));
        QVERIFY(second->isVisible());
        Window2 *first = opened.at(0) == second ? opened.at(1) : opened.at(0);
        QCOMPARE(first->SakuhinURL, QStringLiteral("https://ncode.syosetu.com/n0001aa/"));
        // The first window's "サイトへ" button opens the https address of its row.
        first->PushButton2()->click();
        QCOMPARE(desktop->openedUrls.last(), QStringLiteral("https://ncode.syosetu.com/n0001aa/"));
    }

    void allStopReturnsToIdle()
    {
        queue({QStringLiteral("n0001aa")});
        window->Listbox1->addRow({QStringLiteral("✓"), QStringLiteral("1"), QStringLiteral("題")});
        window->TextField2->setText(QStringLiteral("n0001aa"));
        window->TextField3->setText(QStringLiteral("題"));
        window->p_ncode = QStringLiteral("n0001aa");
        window->p_DownloadHost = QStringLiteral("https://ncode.syosetu.com/txtdownload/dlstart/ncode/1/");
        window->p_NovelTitle = QStringLiteral("題");
        // Every run flag is set so the stop has to clear each one.
        window->p_AutoDownloadCheck = window->p_SingleDownloadCheck = window->p_DownloadStartCheck = true;
        window->p_PDF_DownloadCheck = window->p_ListTorokuCheck = window->p_KakuyomuCheck = true;
        window->p_Retry = 3;
        window->PushButton10->setText(QStringLiteral("キャンセル"));
        window->ProgressBar1->show();
        window->DownloadTimer1->setMode(ModeTimer::Single);
        window->AutoNextTimer->setMode(ModeTimer::Single);
        window->Label7->setText(QStringLiteral("ダウンロード中"));

        // Clears the run state, the episode rows, the fields, the status line and both timers, and
        // resets the retry and countdown counts.
        window->MP_AllStop();
        QVERIFY(!window->p_AutoDownloadCheck && !window->p_SingleDownloadCheck && !window->p_DownloadStartCheck);
        QVERIFY(!window->p_PDF_DownloadCheck && !window->p_ListTorokuCheck && !window->p_KakuyomuCheck);
        QCOMPARE(window->Listbox1->rowCount(), 0);
        QVERIFY(window->TextField2->text().isEmpty() && window->TextField3->text().isEmpty());
        QVERIFY(window->Label7->text().isEmpty());
        QVERIFY(window->p_NovelTitle.isEmpty());
        QCOMPARE(window->p_Retry, 0);
        QCOMPARE(window->p_CountDownCount, 10);
        QVERIFY(!window->DownloadTimer1->isRunning() && !window->AutoNextTimer->isRunning());
        QVERIFY(window->ProgressBar1->isHidden());
        QCOMPARE(window->PushButton10->text(), QStringLiteral("一括ダウンロード"));
        // After the stop both download buttons are disabled while the clear button is enabled.
        QVERIFY(!window->PushButton1->isEnabled() && !window->PushButton10->isEnabled());
        QVERIFY(window->PushButton4->isEnabled());
        // What belongs to the site and the queue stays.
        QCOMPARE(window->p_ncode, QStringLiteral("n0001aa"));
        QVERIFY(!window->p_DownloadHost.isEmpty());
        // The site's code and host and the queued row survive the stop.
        QCOMPARE(window->Listbox2->rowCount(), 1);
    }

    void stopLeavesTheRunState()
    {
        window->Listbox1->addRow({QString(), QStringLiteral("1"), QStringLiteral("題")});
        window->p_DownloadStartCheck = true;
        window->p_DownloadFolder = QStringLiteral("/somewhere");
        window->NextTimer->setMode(ModeTimer::Single);
        window->Label7->setText(QStringLiteral("ダウンロード中"));
        // The single stop ends the timer and forgets the folder, but leaves the start flag, the
        // rows and the status line.
        window->MP_Stop();
        QVERIFY(!window->NextTimer->isRunning());
        QVERIFY(window->p_DownloadFolder.isEmpty());
        QVERIFY(window->p_DownloadStartCheck);
        QCOMPARE(window->Listbox1->rowCount(), 1);
        QCOMPARE(window->Label7->text(), QStringLiteral("ダウンロード中"));
    }

    void novelFolders()
    {
        QTemporaryDir downloads;
        // With DLFolderCheck 1 the base folder is taken from Pref->DLFolder; "new/base" does not
        // exist yet, so MP_DownloadFolder has to create it.
        Pref->DLFolderCheck = 1;
        Pref->DLFolder = QDir(downloads.path()).filePath(QStringLiteral("new/base"));
        window->p_WriterName = QStringLiteral("作者");
        window->p_NovelTitle = QStringLiteral("一つ目");
        QVERIFY(window->MP_DownloadFolder());
        // The novel folder is the base folder, then the writer name, then the title.
        const QString first = QDir(Pref->DLFolder).filePath(QStringLiteral("作者/一つ目"));
        QCOMPARE(window->p_DownloadFolder, first);
        QVERIFY(QFileInfo(first).isDir());

        // A second novel of the author shares the writer folder; the first is untouched.
        QFile marker(QDir(first).filePath(QStringLiteral("keep.txt")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        window->p_NovelTitle = QStringLiteral("二つ目");
        QVERIFY(window->MP_DownloadFolder());
        QCOMPARE(window->p_DownloadFolder, QDir(Pref->DLFolder).filePath(QStringLiteral("作者/二つ目")));
        QVERIFY(QFile::exists(marker.fileName()));

        // Without an author the files go into the download folder itself.
        window->p_WriterName.clear();
        QVERIFY(window->MP_DownloadFolder());
        // The expected path is cleaned, so no trailing separator is left where the writer folder
        // would be.
        QCOMPARE(window->p_DownloadFolder, QDir::cleanPath(Pref->DLFolder));

        // Asked for a folder: a cancelled chooser answers False.
        Pref->DLFolderCheck = 0;
        QVERIFY(!window->MP_DownloadFolder());
        QCOMPARE(desktop->shown.last(), QStringLiteral("folder:ダウンロードフォルダ選択"));
        // A cancelled chooser leaves no folder problem recorded.
        QVERIFY(window->m_folderProblem.isEmpty());
    }
};

// Creates the application object and runs every private slot in order, with init and cleanup
// around each test.
QTEST_MAIN(QueueTest)
#include "tst_queue.moc"
