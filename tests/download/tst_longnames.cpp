// Long titles through the window's own path: the name it builds, the episode
// fetch from a TLS server on 127.0.0.1 and the files on disk. Every naming
// setting and the PDF edition must give each episode a file of its own that
// keeps its extension; two episodes that still come out with one name end
// the run instead of sharing a file.
#include "EpisodeSite.h"
#include "Waits.h"

#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// Titles as long as the site allows (100 characters, 300 bytes of UTF-8).
const QString kTitle = QString(100, QChar(u'長'));
const QString kWriter = QString(100, QChar(u'筆'));

QString partTitle(int number)
{
    return QStringLiteral("第%1話").arg(number) + QString(97, QChar(u'旅'));
}

QByteArray episodeBody(int number)
{
    return QByteArray("episode ") + QByteArray::number(number) + " text";
}

enum Download { Difference, Overwrite };

} // namespace

class LongNamesTest : public QObject, public EpisodeSiteTest
{
    Q_OBJECT

private:
    static constexpr char kPdf[] = "%PDF-1.4\n\x00\xff\x01 long title";
    const QByteArray pdfBytes = QByteArray(kPdf, sizeof kPdf - 1);

    // Rows with the long part titles, or each with column2 when given.
    void loadNovel(int episodes, const QString *column2 = nullptr)
    {
        QStringList parts;
        for (int i = 1; i <= episodes; ++i)
            parts << (column2 ? *column2 : partTitle(i));
        EpisodeSiteTest::loadNovel(parts, Ncode, kTitle, kWriter);
        window->p_kaigyou = {QStringLiteral("lf")};
        window->Label7->clear();
    }

    void choose(Download download)
    {
        (download == Difference ? window->RadioButton1 : window->RadioButton3)->setChecked(true);
    }

    // Every file below the download folder, relative to it.
    QStringList filesOnDisk() const
    {
        QStringList files;
        QDirIterator it(downloads->path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(downloads->path()).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    void runToEnd(const QString &status)
    {
        window->PushButton1->click();
        waitForStatus(status);
    }

    // The files of the run: every component within the file system's limit,
    // one file per episode, each ending in its extension and holding its own
    // episode.
    void verifyOwnFiles(const QString &extension, const QList<QByteArray> &bodies)
    {
        const QStringList files = filesOnDisk();
        QCOMPARE(files.size(), bodies.size());
        QList<QByteArray> found;
        for (const QString &file : files) {
            const QStringList parts = file.split(u'/');
            QCOMPARE(parts.size(), 3); // writer folder, title folder, file
            for (const QString &part : parts)
                QVERIFY2(part.toUtf8().size() <= 255, qPrintable(part));
            QVERIFY2(parts.last().endsWith(extension), qPrintable(parts.last()));
            QVERIFY2(parts.last().size() > extension.size(), qPrintable(parts.last()));
            found << contents(QDir(downloads->path()).filePath(file));
        }
        std::sort(found.begin(), found.end());
        QList<QByteArray> expected = bodies;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(found, expected);
    }

private slots:
    void initTestCase()
    {
        ModeTimer::setSpeedUpForTesting(50);
    }

    void init()
    {
        QVERIFY(startEpisodeSite());
        episodeSite->body = episodeBody;
        episodeSite->pdfBytes = pdfBytes;
        window->RadioButton4->setChecked(true);
    }

    void cleanup() { endEpisodeSite(); }

    // Each naming setting, with 100-character titles, part titles and writer.
    void everyNamingSetting_data()
    {
        QTest::addColumn<int>("popupRow");
        QTest::addColumn<QString>("nameTemplate");
        QTest::newRow("そのままのファイル名") << 0 << QString();
        QTest::newRow("ファイル名の後にサブタイトルを追加") << 1 << QString();
        QTest::newRow("サブタイトルの後にファイル名を追加") << 2 << QString();
        QTest::newRow("サブタイトルをファイル名にする") << 3 << QString();
        QTest::newRow("カスタムファイル名 default") << 4 << QStringLiteral("$[ncode]_$[number]_$[title]  $[subtitle]");
        QTest::newRow("カスタムファイル名 title, number") << 4 << QStringLiteral("$[title]_$[number]");
        QTest::newRow("カスタムファイル名 writer, title, part, number")
            << 4 << QStringLiteral("$[writer] $[title] $[subtitle] $[number]");
    }
    void everyNamingSetting()
    {
        QFETCH(int, popupRow);
        QFETCH(QString, nameTemplate);
        window->PopupMenu4->setCurrentIndex(popupRow);
        Pref->CustomFileName = nameTemplate;
        choose(Difference);
        loadNovel(3);
        runToEnd(QStringLiteral("ダウンロード終了"));
        QCOMPARE(requestedEpisodes(), (QList<int>{1, 2, 3}));
        verifyOwnFiles(QStringLiteral(".txt"), {episodeBody(1), episodeBody(2), episodeBody(3)});
        for (int row = 0; row < 3; ++row)
            QCOMPARE(window->Listbox1->cell(row, 0), QStringLiteral("✓"));
        QVERIFY2(desktop->shown.isEmpty(), qPrintable(desktop->shown.join(u'|')));

        // The names are the same on the next run, so the difference download
        // finds every file and asks for nothing.
        site->requests.clear();
        loadNovel(3);
        runToEnd(QStringLiteral("ダウンロード終了"));
        QVERIFY(site->requests.isEmpty());
        QCOMPARE(filesOnDisk().size(), 3);
    }

    // The PDF edition names its file from the novel title, by the row itself.
    void pdfEdition_data()
    {
        QTest::addColumn<int>("popupRow");
        for (int row = -1; row <= 4; ++row)
            QTest::addRow("row %d", row) << row;
    }
    void pdfEdition()
    {
        QFETCH(int, popupRow);
        window->PopupMenu4->setCurrentIndex(popupRow);
        Pref->CustomFileName = QStringLiteral("$[ncode]_$[number]_$[title]  $[subtitle]");
        window->RadioButton5->setChecked(true);
        choose(Overwrite);
        loadNovel(2);
        runToEnd(QStringLiteral("ダウンロード終了"));
        QCOMPARE(pdfHost->requests.size(), 1);
        verifyOwnFiles(QStringLiteral(".pdf"), {pdfBytes});
        QVERIFY(desktop->shown.isEmpty());
    }

    // A template without the number names every episode alike: the second
    // episode ends the run with the file's name, under either download type,
    // and the first file keeps the first episode.
    void sameNameEndsTheRun_data()
    {
        QTest::addColumn<int>("download");
        QTest::addColumn<bool>("fileFromEarlierRun");
        QTest::newRow("overwrite") << int(Overwrite) << false;
        QTest::newRow("difference") << int(Difference) << false;
        QTest::newRow("difference over an earlier file") << int(Difference) << true;
    }
    void sameNameEndsTheRun()
    {
        QFETCH(int, download);
        QFETCH(bool, fileFromEarlierRun);
        window->PopupMenu4->setCurrentIndex(4);
        Pref->CustomFileName = QStringLiteral("$[title]");
        choose(Download(download));
        loadNovel(3);
        const QString folder = QDir(downloads->path()).filePath(window->MP_Rep_FileName(kWriter, QString()) + u'/'
                                                                 + window->MP_Rep_FileName(kTitle, QString()));
        const QString file = QDir(folder).filePath(window->MP_FileName(QStringLiteral("00001"), partTitle(1), 4, false));
        QVERIFY(file.endsWith(QLatin1String(".txt")));
        if (fileFromEarlierRun) {
            QVERIFY(QDir().mkpath(folder));
            QFile earlier(file);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier run");
        }

        window->PushButton1->click();
        QTRY_VERIFY_WITH_TIMEOUT(window->Label7->text().startsWith(QStringLiteral("エラー 同名ファイル (No.2)")), MustComeMs);
        QCOMPARE(desktop->shown.size(), 1);
        QVERIFY2(desktop->shown.first().contains(QDir::toNativeSeparators(file)), qPrintable(desktop->shown.first()));
        QCOMPARE(requestedEpisodes(), fileFromEarlierRun ? QList<int>{} : QList<int>{1});
        QCOMPARE(contents(file), fileFromEarlierRun ? QByteArray("earlier run") : episodeBody(1));
        QCOMPARE(window->Listbox1->cell(0, 0), QStringLiteral("✓"));
        QCOMPARE(window->Listbox1->cell(1, 0), QString());
        QCOMPARE(window->Listbox1->cell(2, 0), QString());
        QVERIFY(!window->p_DownloadStartCheck);
        QCOMPARE(window->PushButton1->text(), QStringLiteral("ダウンロード"));
    }

    // A part title of blanks and dots is no part title: the plain name.
    void blankPartTitle_data()
    {
        QTest::addColumn<QString>("column2");
        QTest::newRow("dots") << QStringLiteral("...");
        QTest::newRow("blanks and dots") << QStringLiteral(" .　. ");
        QTest::newRow("empty") << QString();
    }
    void blankPartTitle()
    {
        QFETCH(QString, column2);
        window->PopupMenu4->setCurrentIndex(1);
        choose(Overwrite);
        loadNovel(2, &column2);
        runToEnd(QStringLiteral("ダウンロード終了"));
        const QStringList files = filesOnDisk();
        QCOMPARE(files.size(), 2);
        QVERIFY2(files.at(0).endsWith(QLatin1String("/N0001AA-00001.txt")), qPrintable(files.at(0)));
        QVERIFY2(files.at(1).endsWith(QLatin1String("/N0001AA-00002.txt")), qPrintable(files.at(1)));
    }
};

QTEST_MAIN(LongNamesTest)
#include "tst_longnames.moc"
