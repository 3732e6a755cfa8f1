/*
 * Runs Desktop::messageDialog on a real QMessageBox and answers it from inside its modal loop.
 * Before each call, a zero-delay timer is queued; its lambda runs once the dialog's event loop is
 * spinning, finds the active modal widget and clicks a button to end the loop. One test checks
 * that server text is shown as plain text, the other that the returned Choice follows the pressed
 * button.
 */
#include "app/Desktop.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The real dialogs, answered from inside their own modal loop.
class DesktopTest : public QObject
{
    Q_OBJECT

private slots:
    void serverTextIsNeverMarkup()
    {
        QString shownExplanation;
        Qt::TextFormat format = Qt::AutoText;
        // The timer must be queued before messageDialog blocks; it fires inside the dialog's own
        // loop.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            // The explanation is read from the label with this object name, and the test fails if
            // no such label exists.
            auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
            QVERIFY(label);
            shownExplanation = label->text();
            format = label->textFormat();
            // Clicking a button ends the modal loop so that messageDialog returns; without a click
            // the test would never continue.
            box->buttons().constFirst()->click();
        });
        Desktop::MessageDialog dialog;
        dialog.message = QStringLiteral("<i>現在サービスを停止しています</i>");
        dialog.explanation = QStringLiteral("<b>bold</b><img src=x>");
        Desktop::messageDialog(dialog);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(shownExplanation, dialog.explanation);
    }

    void choiceFollowsTheButtonPressed()
    {
        for (const bool pressAction : {true, false}) {
            QTimer::singleShot(0, this, [pressAction] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                QVERIFY(box);
                for (QAbstractButton *button : box->buttons()) {
                    // A button is clicked when "is it the action caption" equals pressAction. With
                    // true that is the action button; with false it is the first other button,
                    // here the cancel caption.
                    if ((button->text() == QStringLiteral("最新版を入手")) == pressAction) {
                        button->click();
                        return;
                    }
                }
            });
            Desktop::MessageDialog dialog;
            dialog.message = QStringLiteral("最新バージョンを確認しました");
            dialog.actionCaption = QStringLiteral("最新版を入手");
            dialog.cancelCaption = QStringLiteral("今はしない");
            const Desktop::Choice choice = Desktop::messageDialog(dialog);
            QCOMPARE(choice, pressAction ? Desktop::Choice::Action : Desktop::Choice::Cancel);
        }
    }
};

QTEST_MAIN(DesktopTest)
#include "tst_desktop.moc"
