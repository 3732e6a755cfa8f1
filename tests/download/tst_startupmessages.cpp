#include "Waits.h"

#include "app/Desktop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Messages asked for while the main window is still being built appear once
// it is on screen, in the order they were asked for.
class StartupMessagesTest : public QObject
{
    Q_OBJECT

private:
    // Answers every box that opens, recording its text and its parent's state.
    QStringList answered;
    QList<bool> parentVisible;

    void answerBoxes()
    {
        QTimer *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                answered << box->text();
                parentVisible << (box->parentWidget() && box->parentWidget()->isVisible());
                box->buttons().constFirst()->click();
            }
        });
        poll->start(10);
    }

private slots:
    void waitForTheWindow()
    {
        QWidget window;
        Desktop::setDialogParent(&window);
        answerBoxes();

        Desktop::messageBox(QStringLiteral("一つ目"));
        Desktop::messageBox(QStringLiteral("二つ目"));
        QVERIFY(answered.isEmpty()); // nothing stands alone before the window
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(answered, (QStringList{QStringLiteral("一つ目"), QStringLiteral("二つ目")}), MustComeMs);
        QCOMPARE(parentVisible, (QList<bool>{true, true}));

        // Once the window has been on screen, a message shows at once.
        window.hide();
        Desktop::messageBox(QStringLiteral("三つ目"));
        QCOMPARE(answered.size(), 3);
        Desktop::setDialogParent(nullptr);
    }
};

QTEST_MAIN(StartupMessagesTest)
#include "tst_startupmessages.moc"
