// Folder layouts and file names of the download-to-file client: pure
// functions of the address, the mode and the day, and of the server's names.

#include "filedownload/DownloadNames.h"
#include "filedownload/FolderLayout.h"

#include <QtTest>

// Checks two groups of pure functions with table-driven rows. FolderLayout turns an address, a
// layout mode and a day into a list of folder levels. DownloadNames turns a Content-Disposition
// header, a request target, or a name plus a template into a file name. Every day-dependent row
// passes a fixed QDate, so the expected folders are constant. Many rows feed names that try to
// leave the download folder through "..", absolute paths, backslashes or control characters, and
// they check that only a plain last component survives or that the result is empty.
class LayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void modes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<qint64>("mode");
        QTest::addColumn<QString>("folder");

        const QString example = QStringLiteral("http://fileserver:81/pub/tools/setup.zip");
        // Modes 1 to 4 give, in order: host and full path, last directory, host alone, and host
        // plus last directory. Modes 5 to 9 repeat these under the day folder, and modes 0 and 10
        // give no folder. The host's ":81" becomes "_81", and the file name is never a level.
        const QStringList expected{"",
                                   "fileserver_81/pub/tools",
                                   "tools",
                                   "fileserver_81",
                                   "fileserver_81/tools",
                                   "20260305",
                                   "20260305/fileserver_81/pub/tools",
                                   "20260305/tools",
                                   "20260305/fileserver_81",
                                   "20260305/fileserver_81/tools",
                                   ""};
        for (qint64 mode = 0; mode <= 10; ++mode)
            QTest::addRow("mode %lld", mode) << example << mode << expected.at(mode);
        // Below the range the result is also no folder.
        QTest::newRow("mode -1") << example << qint64(-1) << "";

        // With no directory in the path, mode 2 falls back to the host, and mode 4 then gives the
        // host twice.
        QTest::newRow("top level, mode 2: the host") << "http://fileserver/setup.zip" << qint64(2) << "fileserver";
        QTest::newRow("top level, mode 4") << "http://fileserver/setup.zip" << qint64(4) << "fileserver/fileserver";
        // A path ending in / counts wholly as directories, so "tools" is its last one.
        QTest::newRow("address ending in /, mode 1") << "http://fileserver/pub/tools/" << qint64(1)
                                                    << "fileserver/pub/tools";
        QTest::newRow("address ending in /, mode 2") << "http://fileserver/pub/tools/" << qint64(2) << "tools";
        // Everything from the empty path field onward is dropped, leaving only the host in mode 1.
        QTest::newRow("a // in the path ends the address") << "http://fileserver/pub//setup.zip" << qint64(1)
                                                           << "fileserver";
        // The user and password before @ are removed; only host and port name the folder.
        QTest::newRow("credentials never name a folder") << "http://user:pw@fileserver:81/pub/setup.zip" << qint64(4)
                                                         << "fileserver_81/pub";
        // The path ends at '?', so the slash inside the query makes no level.
        QTest::newRow("the query is no folder") << "http://fileserver/cgi/get?f=a/b" << qint64(1) << "fileserver/cgi";
        // The "." and ".." fields are removed rather than applied, so nothing rises above the
        // host.
        QTest::newRow("dot fields climb nowhere") << "http://fileserver/../../x/./y/f.zip" << qint64(1)
                                                  << "fileserver/x/y";
        QTest::newRow("control characters dropped") << "http://fileserver/a\u0001b/f.zip" << qint64(2) << "ab";
    }

    void modes()
    {
        QFETCH(QString, url);
        QFETCH(qint64, mode);
        QFETCH(QString, folder);
        // Levels come back as a list and are joined with '/' only for the comparison. The fixed
        // day keeps modes 5 to 9 constant.
        QCOMPARE(FolderLayout::levels(url, mode, QDate(2026, 3, 5)).join(u'/'), folder);
    }

    void dayFolder()
    {
        // The year comes first, then month and day, each padded to two digits.
        QCOMPARE(FolderLayout::dayFolder(QDate(2026, 3, 5)), QStringLiteral("20260305"));
        QCOMPARE(FolderLayout::dayFolder(QDate(2026, 11, 12)), QStringLiteral("20261112"));
        // MP_zeroset leaves a negative number unpadded.
        QCOMPARE(FolderLayout::MP_zeroset(-5), QStringLiteral("-5"));
    }

    void hostileNames_data()
    {
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("name");
        // The quotes around the name are removed.
        QTest::newRow("quoted") << QByteArray("attachment; filename=\"report.pdf\"") << "report.pdf";
        // The name ends at the next ';', so later parameters are ignored.
        QTest::newRow("parameters after it") << QByteArray("attachment; filename=a.txt; size=4") << "a.txt";
        // Only the last path component is kept, whether the separators are / or \.
        QTest::newRow("climbing") << QByteArray("attachment; filename=\"../../evil.txt\"") << "evil.txt";
        QTest::newRow("absolute") << QByteArray("attachment; filename=/etc/passwd") << "passwd";
        QTest::newRow("backslashes") << QByteArray("attachment; filename=..\\..\\x.bin") << "x.bin";
        // A name that is only "." or ".." becomes empty instead of naming a folder.
        QTest::newRow("dot dot alone") << QByteArray("attachment; filename=..") << "";
        QTest::newRow("dot alone") << QByteArray("attachment; filename=\".\"") << "";
        // Control bytes are dropped and the parts around them are joined.
        QTest::newRow("control characters") << QByteArray("attachment; filename=\"a\x01\x1f" "b.txt\"") << "ab.txt";
        // Without a filename parameter the result is empty.
        QTest::newRow("no file name") << QByteArray("inline") << "";
    }

    void hostileNames()
    {
        QFETCH(QByteArray, disposition);
        QTEST(DownloadNames::fromDisposition(disposition), "name");
    }

    void namesFromTheAddress_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "/dir/file.zip" << "file.zip";
        // Query and fragment are removed before the last segment is taken, so a slash inside the
        // query does not count.
        QTest::newRow("query left out") << "/get.php?id=1/2" << "get.php";
        QTest::newRow("fragment left out") << "/a/page.html#top" << "page.html";
        // A target ending in / names no file and gets index.html, even with a query after it.
        QTest::newRow("folder address") << "/dir/" << "index.html";
        QTest::newRow("folder address with a query") << "/dir/?q=1" << "index.html";
        // A target whose last segment is ".." gives an empty name.
        QTest::newRow("climbing") << "/x/.." << "";
    }

    void namesFromTheAddress()
    {
        QFETCH(QString, target);
        QTEST(DownloadNames::fromTarget(target), "name");
    }

    void templatesAndNumbers()
    {
        using DownloadNames::MP_FileName;
        // Going by these rows, mode 3 puts the template in place of the last dot and what follows
        // it, so "archive.tar.gz" keeps ".tar". A name ending in a dot keeps the dot and gets the
        // template after it. A name whose only dot is its first character becomes the template
        // alone. An empty template leaves the name as it is.
        QCOMPARE(MP_FileName("movie.mp4", "clip", 3), QStringLiteral("movieclip"));
        QCOMPARE(MP_FileName("movie.mp4", "", 3), QStringLiteral("movie.mp4"));
        QCOMPARE(MP_FileName("archive.tar.gz", ".bak", 3), QStringLiteral("archive.tar.bak"));
        QCOMPARE(MP_FileName("name.", "x", 3), QStringLiteral("name.x"));
        QCOMPARE(MP_FileName(".hidden", "x", 3), QStringLiteral("x"));
        // Mode 2 puts the template in front, mode 1 replaces the whole name, and modes 0 and 4
        // leave the name untouched.
        QCOMPARE(MP_FileName("movie.mp4", "x_", 2), QStringLiteral("x_movie.mp4"));
        QCOMPARE(MP_FileName("movie.mp4", "clip.mp4", 1), QStringLiteral("clip.mp4"));
        QCOMPARE(MP_FileName("movie.mp4", "clip", 0), QStringLiteral("movie.mp4"));
        QCOMPARE(MP_FileName("movie.mp4", "clip", 4), QStringLiteral("movie.mp4"));

        // numbered puts the number before the last dot. With no dot the number goes at the end,
        // and when the only dot starts the name it goes at the front.
        QCOMPARE(DownloadNames::numbered("report.pdf", 2), QStringLiteral("report2.pdf"));
        QCOMPARE(DownloadNames::numbered("README", 1), QStringLiteral("README1"));
        QCOMPARE(DownloadNames::numbered("archive.tar.gz", 1), QStringLiteral("archive.tar1.gz"));
        QCOMPARE(DownloadNames::numbered(".profile", 1), QStringLiteral("1.profile"));
    }
};

QTEST_GUILESS_MAIN(LayoutTest)
#include "tst_layout.moc"
