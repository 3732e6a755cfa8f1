// The search results' "already saved" mark (column 8) against the
// download-folder list while the list changes under it: a walk, an import,
// a cleared selection, a cleared list, a code edited in place; and the
// clearing of a scattered selection, which takes the rows out in one pass.

#include "FakeSite.h"
#include "ScriptedDesktop.h"
#include "TestWindow.h"
#include "Waits.h"

#include "mainwindow/ColorListBox.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool makeFile(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class SavedMarkTest : public QObject
{
    Q_OBJECT

    const QStringList m_codes{QStringLiteral("n1111aa"), QStringLiteral("n2222bb"), QStringLiteral("n3333cc")};

    // The marks of a search answer that finds the three novels, in order.
    QStringList marks(TestWindow &window)
    {
        FakeSite site;
        QList<FakeSite::Novel> novels;
        for (int i = 0; i < m_codes.size(); ++i)
            novels.append(FakeSite::sampleNovel(m_codes.at(i), i + 1, 1));
        QList<const FakeSite::Novel *> records;
        for (const FakeSite::Novel &novel : novels)
            records.append(&novel);
        window.Listbox3->deleteAllRows();
        window.m_search = {};
        window.m_search.active = true;
        window.KensakuConnection_ContentReceived(QString(), 200, FakeSite::gzip(site.apiJson(records)));
        QStringList marks;
        for (int row = 0; row < window.Listbox3->rowCount(); ++row)
            marks << window.Listbox3->cell(row, 8);
        return marks;
    }

    static void walk(TestWindow &window)
    {
        window.PushButton18->click();
        QVERIFY(QTest::qWaitFor([&window] { return !window.folderWalkRunning(); }, MustComeMs));
    }

    static int rowOf(const TestWindow &window, const QString &code)
    {
        for (int row = 0; row < window.Listbox4->rowCount(); ++row) {
            if (window.Listbox4->cell(row, 2) == code)
                return row;
        }
        return -1;
    }

private slots:
    void markFollowsTheList()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(makeFile(dir.filePath(QStringLiteral("作者/作品1/N1111AA-00001.txt"))));
        QVERIFY(makeFile(dir.filePath(QStringLiteral("作者/作品2/N2222BB-00001.txt"))));
        // Codes in small letters, one already listed by the walk.
        const QString listFile = dir.filePath(QStringLiteral("list.tsv"));
        QVERIFY(makeFile(listFile, "n3333cc\t作品3\t作者\nn2222bb\t作品2\t作者\n"));

        ScriptedDesktop desktop;
        TestWindow window;
        Pref->DLFolder = dir.path();
        const QString saved = QStringLiteral("1");
        QCOMPARE(marks(window), (QStringList{QString(), QString(), QString()}));

        walk(window);
        QCOMPARE(marks(window), (QStringList{saved, saved, QString()}));

        desktop.paths.enqueue(listFile);
        window.PushButton20->click();
        QCOMPARE(window.Listbox4->rowCount(), 4);
        QCOMPARE(marks(window), (QStringList{saved, saved, saved}));

        // N1111AA goes; N2222BB stays while one of its two rows is left.
        window.Listbox4->clearSelection();
        window.Listbox4->setSelected(rowOf(window, QStringLiteral("N1111AA")), true);
        window.Listbox4->setSelected(rowOf(window, QStringLiteral("N2222BB")), true);
        window.PushButton19->click();
        QCOMPARE(window.Listbox4->rowCount(), 2);
        QCOMPARE(marks(window), (QStringList{QString(), saved, saved}));

        // A code changed in its cell.
        window.Listbox4->setCell(rowOf(window, QStringLiteral("n3333cc")), 2, QStringLiteral("N1111AA"));
        QCOMPARE(marks(window), (QStringList{saved, saved, QString()}));

        // No selection: the whole list goes.
        window.Listbox4->clearSelection();
        window.PushButton19->click();
        QCOMPARE(window.Listbox4->rowCount(), 0);
        QCOMPARE(marks(window), (QStringList{QString(), QString(), QString()}));

        walk(window);
        QCOMPARE(marks(window), (QStringList{saved, saved, QString()}));
    }

    // Clearing a scattered selection leaves exactly the unselected rows, in
    // their order, and the snapshot loses the same rows.
    void clearScatteredSelection()
    {
        ScriptedDesktop desktop;
        TestWindow window;
        for (int i = 0; i < 9; ++i)
            window.Listbox4->addRow({QStringLiteral("作品%1").arg(i), QStringLiteral("作者"),
                                     QStringLiteral("N%1AA").arg(i, 4, 10, QLatin1Char('0')), QString()});
        window.MP_ListKioku();
        for (int row : {0, 3, 4, 8})
            window.Listbox4->setSelected(row, true);
        window.PushButton19->click();
        QStringList codes;
        for (int row = 0; row < window.Listbox4->rowCount(); ++row)
            codes << window.Listbox4->cell(row, 2);
        const QStringList left{QStringLiteral("N0001AA"), QStringLiteral("N0002AA"), QStringLiteral("N0005AA"),
                               QStringLiteral("N0006AA"), QStringLiteral("N0007AA")};
        QCOMPARE(codes, left);
        QCOMPARE(window.Listbox4->selectedCount(), 0);
        QStringList snapshot;
        for (const QStringList &row : window.p_ListKioku)
            snapshot << row.at(2);
        QCOMPARE(snapshot, left);
        QCOMPARE(window.Label20->text(), QStringLiteral("5 項目"));
        QCOMPARE(window.PushButton19->text(), QStringLiteral("全てクリア"));
    }
};

QTEST_MAIN(SavedMarkTest)
#include "tst_savedmark.moc"
