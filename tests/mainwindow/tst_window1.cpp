/*
 * Exercises Window1 through TestWindow: its frame and minimum content size, the single instance,
 * the starting state of controls and members, how each control's rectangle follows content
 * resizes, the episode list's columns, the timers at creation, vetoing tab switches, Return key
 * routing and the Edit menu. init builds and shows a new window before each test and cleanup
 * deletes it, so no test sees another's changes. initTestCase sets the timer speed-up once, before
 * any window exists. placeOf and resizeContent measure and change geometry in the central widget's
 * coordinates.
 */
#include "ScriptedDesktop.h"
#include "TestWindow.h"
#include "Waits.h"

#include "app/MenuBar1.h"
#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"
#include "mainwindow/TabPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTextEdit>
#include <QtTest>

class Window1Test : public QObject
{
    Q_OBJECT

private:
    TestWindow *window = nullptr;

    // A control's rectangle in the window's content coordinates.
    QRect placeOf(const QString &name) const
    {
        // findChild searches by objectName through all descendants; an unknown name gives an empty
        // rectangle, which then fails the comparison.
        auto *w = window->findChild<QWidget *>(name);
        if (!w)
            return {};
        // mapTo goes through the nested pages and group boxes to the central widget's coordinates.
        return QRect(w->mapTo(window->centralWidget(), QPoint(0, 0)), w->size());
    }

    void resizeContent(int width, int height)
    {
        // Only the size changes; the top-left corner stays. The wait polls because the resize can
        // apply later.
        window->setContentBounds(QRect(window->contentBounds().topLeft(), QSize(width, height)));
        QTRY_COMPARE_WITH_TIMEOUT(window->centralWidget()->size(), QSize(width, height), MustComeMs);
    }

private slots:
    void initTestCase()
    {
        // Every timer of the window runs fifty times faster here.
        ModeTimer::setSpeedUpForTesting(50);
    }

    void init()
    {
        window = new TestWindow;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, MustComeMs));
    }

    void cleanup()
    {
        delete window;
        window = nullptr;
    }

    void designSizeAndFrame()
    {
        QCOMPARE(window->centralWidget()->size(), QSize(600, 740));
        QCOMPARE(window->windowTitle(), QStringLiteral("Yomikago"));
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(window->menuBar(), static_cast<QMenuBar *>(MenuBar1::instance()));
        // The content cannot be made smaller than 600 x 590.
        window->setContentBounds(QRect(window->contentBounds().topLeft(), QSize(300, 300)));
        // Both minimums apply: width 300 becomes 600 and height 300 becomes 590.
        QTRY_COMPARE_WITH_TIMEOUT(window->centralWidget()->size(), QSize(600, 590), MustComeMs);
    }

    void oneInstance()
    {
        // existing() returns the open window without building one.
        QCOMPARE(Window1::existing(), static_cast<Window1 *>(window));
        QCOMPARE(Window1::instance(), static_cast<Window1 *>(window)); // builds nothing new
        QCOMPARE(Window1::instance(), Window1::instance());
    }

    void startState()
    {
        QCOMPARE(window->TabPanel1->value(), 0);
        QVERIFY(!window->PushButton1->isEnabled());
        QVERIFY(!window->PushButton10->isEnabled());
        QVERIFY(window->ProgressBar1->isHidden());
        QCOMPARE(window->Listbox1->rowCount(), 0);
        QCOMPARE(window->p_Condition, 1);
        QCOMPARE(window->p_SaidaiSu, 5);
        // The five hidden controls of the search page and the two mode boxes.
        for (const char *name : {"CheckBox11", "CheckBox12", "PushButton25", "PopupMenu5", "PopupMenu8", "Label23"})
            QVERIFY2(window->findChild<QWidget *>(QLatin1String(name))->isHidden(), name);
        // The file-name popup is filled by its own open handler before the window opens.
        QCOMPARE(window->TabPanel1->caption(1), QStringLiteral("検索 ＆ 登録"));
    }

    void downloadPageFollowsResize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("design");
        QTest::addColumn<QRect>("wider");  // content 700 x 740
        QTest::addColumn<QRect>("lowest"); // content 600 x 590

        // Wraps newRow so each control's data fits on one line.
        auto row = [](const char *name, QRect design, QRect wider, QRect lowest) {
            QTest::newRow(name) << QString::fromLatin1(name) << design << wider << lowest;
        };
        // Stretches with the width: 380 wide becomes 480 when the content grows from 600 to 700.
        row("TextField2", {91, 38, 380, 22}, {91, 38, 480, 22}, {91, 38, 380, 22});
        row("TextField3", {91, 70, 490, 22}, {91, 70, 590, 22}, {91, 70, 490, 22});
        row("TextField4", {91, 102, 288, 22}, {91, 102, 388, 22}, {91, 102, 288, 22});
        // Stretches both ways: 100 wider at 700, and 150 shorter at height 590, 524 becoming 374.
        row("Listbox1", {18, 136, 563, 524}, {18, 136, 663, 524}, {18, 136, 563, 374});
        // Keeps its distance from the bottom: y 670 becomes 520 when the height drops by 150.
        row("ProgressBar1", {18, 670, 424, 20}, {18, 670, 524, 20}, {18, 520, 424, 20});
        // Keeps its distance from the right edge: x 483 becomes 583 at width 700.
        row("PushButton2", {483, 38, 98, 20}, {583, 38, 98, 20}, {483, 38, 98, 20});
        row("PushButton4", {483, 102, 98, 20}, {583, 102, 98, 20}, {483, 102, 98, 20});
        row("PushButton6", {391, 102, 80, 20}, {491, 102, 80, 20}, {391, 102, 80, 20});
        row("PushButton3", {315, 702, 127, 20}, {415, 702, 127, 20}, {315, 552, 127, 20});
        row("PushButton1", {454, 670, 127, 20}, {554, 670, 127, 20}, {454, 520, 127, 20});
        row("PushButton10", {454, 702, 127, 20}, {554, 702, 127, 20}, {454, 552, 127, 20});
        // Keeps its place at every size.
        row("Label4", {18, 38, 72, 20}, {18, 38, 72, 20}, {18, 38, 72, 20});
        row("Label7", {18, 701, 277, 22}, {18, 701, 277, 22}, {18, 551, 277, 22});
        // One control of each anchoring on the other pages.
        row("TextField7", {18, 68, 471, 22}, {18, 68, 571, 22}, {18, 68, 471, 22});
        // Moves right by 100 with the width, but not down.
        row("CheckBox3", {18, 386, 80, 20}, {118, 386, 80, 20}, {18, 386, 80, 20});
        row("CheckBox2", {103, 358, 115, 20}, {103, 358, 115, 20}, {103, 358, 115, 20});
        row("Listbox2", {18, 100, 563, 226}, {18, 100, 663, 226}, {18, 100, 563, 226});
        // Its height of 149 less 150 would be -1; the test turns that into 0.
        row("TextArea2", {18, 541, 563, 149}, {18, 541, 663, 149}, {18, 541, 563, -1});
        row("PushButton22", {18, 702, 80, 20}, {18, 702, 80, 20}, {18, 552, 80, 20});
        row("CheckBox12", {221, 702, 148, 20}, {221, 702, 148, 20}, {221, 552, 148, 20});
        row("PushButton13", {408, 702, 173, 20}, {508, 702, 173, 20}, {408, 552, 173, 20});
        row("Listbox4", {18, 108, 563, 582}, {18, 108, 663, 582}, {18, 108, 563, 432});
        row("TextField12", {265, 70, 224, 20}, {265, 70, 324, 20}, {265, 70, 224, 20});
        row("PushButton20", {380, 38, 81, 20}, {480, 38, 81, 20}, {380, 38, 81, 20});
        row("Label20", {18, 702, 100, 20}, {18, 702, 100, 20}, {18, 552, 100, 20});
        row("PushButton17", {501, 702, 80, 20}, {601, 702, 80, 20}, {501, 552, 80, 20});
        // The settings page keeps its groups and their controls in place.
        row("GroupBox5", {18, 350, 560, 347}, {18, 350, 560, 347}, {18, 350, 560, 347});
        row("PopupMenu1", {197, 267, 230, 20}, {197, 267, 230, 20}, {197, 267, 230, 20});
        row("TextField1", {193, 68, 222, 22}, {193, 68, 222, 22}, {193, 68, 222, 22});
        row("PushButton15", {501, 702, 80, 20}, {501, 702, 80, 20}, {501, 702, 80, 20});
    }

    void downloadPageFollowsResize()
    {
        QFETCH(QString, name);
        QFETCH(QRect, design);
        QFETCH(QRect, wider);
        QFETCH(QRect, lowest);

        QCOMPARE(placeOf(name), design);
        resizeContent(700, 740);
        QCOMPARE(placeOf(name), wider);
        resizeContent(600, 590);
        if (lowest.height() < 0) // the text area: 150 lower, but never below zero height
            lowest.setHeight(0);
        QCOMPARE(placeOf(name), lowest);
        // Going back to 600 x 740 must restore every design rectangle.
        resizeContent(600, 740);
        QCOMPARE(placeOf(name), design);
    }

    void episodeListColumns()
    {
        for (int width : {600, 750, 1000}) {
            resizeContent(width, 740);
            ColorListBox *list = window->Listbox1;
            // Polling, because the widths are recomputed after the resize arrives.
            QTRY_VERIFY_WITH_TIMEOUT(list->isColumnHidden(3), MustComeMs);
            QCOMPARE(list->columnWidth(0), 30);
            QCOMPARE(list->columnWidth(1), 50);
            // The star column takes the viewport's width less the 30 + 50 of the fixed columns.
            QCOMPARE(list->columnWidth(2), list->viewport()->width() - 80);
        }
    }

    void countTimerRunsFromCreation()
    {
        QCOMPARE(window->DownloadListCheckTimer->mode(), int(ModeTimer::Multiple));
        // period() reports 1000 although the speed-up set in initTestCase is in force.
        QCOMPARE(window->DownloadListCheckTimer->period(), 1000);
        QVERIFY(window->DownloadListCheckTimer->isRunning());
        for (ModeTimer *t : {window->DownloadTimer1, window->DownloadPageTimer1, window->RetryTimer, window->NextTimer,
                             window->AutoNextTimer, window->CountDownTimer, window->SakuhinInfoRetryTimer,
                             window->ServerTimer1})
            QVERIFY2(!t->isRunning(), qPrintable(t->objectName()));
        {
            // Checked before the event loop runs, so this window's first tick has not come yet.
            TestWindow fresh; // before its first tick
            QCOMPARE(fresh.Label18->text(), QStringLiteral("項目"));
        }
        window->Listbox2->addRow({QStringLiteral("t")});
        window->Listbox2->addRow({QStringLiteral("u")});
        // The first tick shows the queue count.
        QTRY_COMPARE_WITH_TIMEOUT(window->Label18->text(), QStringLiteral("2項目"), MustComeMs);
        // PushButton10 is enabled once the first tick finds queued rows.
        QVERIFY(window->PushButton10->isEnabled());
    }

    void tabSwitchCanBeVetoed()
    {
        QSignalSpy changes(window->TabPanel1, &TabPanel::Change);
        bool veto = true;
        int asked = 0;
        // The hook runs before a tab switch; returning true cancels it. Click, key and wheel each
        // ask it once.
        window->TabPanel1->mouseDown = [&](int, int) {
            ++asked;
            return veto;
        };
        QTabBar *bar = window->TabPanel1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        QCOMPARE(window->TabPanel1->value(), 0);
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(window->TabPanel1->value(), 0);
        // One notch of the wheel, delta -120, over tab 0.
        QWheelEvent wheel(QPointF(bar->tabRect(0).center()), bar->mapToGlobal(QPointF(bar->tabRect(0).center())),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &wheel);
        QCOMPARE(window->TabPanel1->value(), 0);
        QCOMPARE(changes.count(), 0);
        // One question per input kind: click, arrow key and wheel.
        QCOMPARE(asked, 3);

        veto = false;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        QCOMPARE(window->TabPanel1->value(), 2);
        QCOMPARE(changes.count(), 1);
        // A press on a control of the page is the control's, not the panel's.
        const int before = asked;
        // A click on TextField1, on the page now shown, must not reach the hook.
        QTest::mouseClick(window->TextField1, Qt::LeftButton);
        QCOMPARE(asked, before);
    }

    void returnGoesToFieldBeforeDefaultButton()
    {
        ScriptedDesktop desktop; // the list fetch tests the login first
        // The cookie is set before Return reaches PushButton2's handler.
        Pref->NarouCookie = QStringLiteral("userl=test");
        QSignalSpy batch(window->PushButton10, &QPushButton::clicked);
        QSignalSpy listFetch(window->PushButton2, &QPushButton::clicked);
        window->PushButton10->setEnabled(true);

        window->TextField2->setFocus();
        QTest::keyClick(window->TextField2, Qt::Key_Return);
        // Return in TextField2 clicks PushButton2, not the default PushButton10.
        QCOMPARE(listFetch.count(), 1);
        QCOMPARE(batch.count(), 0);

        // A field that does not consume Return lets the default button act.
        window->TextField3->setFocus();
        QTest::keyClick(window->TextField3, Qt::Key_Return);
        QCOMPARE(batch.count(), 1);

        // Not while the button's page is hidden.
        window->TabPanel1->setValue(1);
        window->TextField7->setFocus();
        QSignalSpy register_(window->PushButton9, &QPushButton::clicked);
        // Key_Enter is routed like Return: TextField7 clicks PushButton9.
        QTest::keyClick(window->TextField7, Qt::Key_Enter);
        QCOMPARE(register_.count(), 1);
        QCOMPARE(batch.count(), 1);
    }

    void editMenuActsOnFocusedField()
    {
        ScriptedDesktop desktop;
        window->TextField2->setText(QStringLiteral("N1234AB"));
        window->TextField2->setFocus();
        // Polling, because focus moves only once the window has been activated.
        QTRY_VERIFY_WITH_TIMEOUT(window->TextField2->hasFocus(), MustComeMs);
        window->menuItem(QStringLiteral("EditSelectAll"))->trigger();
        QCOMPARE(window->TextField2->selectedText(), QStringLiteral("N1234AB"));
        window->menuItem(QStringLiteral("EditClear"))->trigger();
        QCOMPARE(window->TextField2->text(), QString());
        // Undo reverses the clear and brings the text back.
        window->menuItem(QStringLiteral("EditUndo"))->trigger();
        QCOMPARE(window->TextField2->text(), QStringLiteral("N1234AB"));
    }
};

QTEST_MAIN(Window1Test)
#include "tst_window1.moc"
