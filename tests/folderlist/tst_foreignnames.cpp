// The download-folder tab over folders whose names are not UTF-8 (copied
// from another system): "表示する" lists their novels and "フォルダを開く"
// still reaches each folder, through the real window.

#include "ScriptedDesktop.h"
#include "TestWindow.h"
#include "Waits.h"

#include "mainwindow/ColorListBox.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class ForeignNamesTest : public QObject
{
    Q_OBJECT

private slots:
    void listedAndOpened()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray writer = QFile::encodeName(dir.path()) + "/\x8d\xec\x8e\xd2"; // 作者 in Shift_JIS
        const QByteArray title = writer + "/\x8d\xec\x95\x69";                         // 作品
        QVERIFY(::mkdir(writer.constData(), 0700) == 0);
        QVERIFY(::mkdir(title.constData(), 0700) == 0);
        const int fd = ::open((title + "/N1234AB-00001.txt").constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(fd >= 0 && ::close(fd) == 0);

        ScriptedDesktop desktop;
        TestWindow window;
        Pref->DLFolder = dir.path();
        window.PushButton18->click();
        QVERIFY(QTest::qWaitFor([&window] { return !window.folderWalkRunning(); }, MustComeMs));
        QCOMPARE(window.Listbox4->rowCount(), 1);
        QCOMPARE(window.Listbox4->cell(0, 0), QFile::decodeName("\x8d\xec\x95\x69"));
        QCOMPARE(window.Listbox4->cell(0, 2), QStringLiteral("N1234AB"));
        QCOMPARE(window.Label20->text(), QStringLiteral("1 項目"));

        // The folder opens by an address that carries its bytes.
        window.Listbox4->setSelected(0, true);
        window.PushButton23->click();
        QCOMPARE(desktop.shown, QStringList());
        QCOMPARE(desktop.openedFolders, QStringList());
        QCOMPARE(desktop.openedUrls.size(), 1);
        const QUrl opened(desktop.openedUrls.first());
        QVERIFY(opened.isLocalFile());
        QCOMPARE(QByteArray::fromPercentEncoding(opened.path(QUrl::FullyEncoded).toLatin1()), title);

        // Gone from the disk: the tab says so instead of opening nothing.
        QVERIFY(::unlink((title + "/N1234AB-00001.txt").constData()) == 0);
        QVERIFY(::rmdir(title.constData()) == 0);
        window.PushButton23->click();
        QCOMPARE(desktop.openedUrls.size(), 1);
        QCOMPARE(desktop.shown.size(), 1);
        QVERIFY(desktop.shown.first().startsWith(QStringLiteral("フォルダが見つかりません\n")));
    }
};

QTEST_MAIN(ForeignNamesTest)
#include "tst_foreignnames.moc"
