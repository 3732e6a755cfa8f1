/*
 * Checks the reading and writing of the preference file against real files: every stored field
 * reads back, the file has its 27-line layout, integer lines parse leniently, and odd or damaged
 * files still read. It also covers where the file lives on a first run, its permissions, and how
 * failures appear as a ReadOutcome or a false write result. initTestCase points HOME at a
 * temporary folder and enables the QStandardPaths test mode, so the configuration location stays
 * inside it. init builds a new PrefSandbox for each test, whose folder is where PrefFile looks
 * first, and cleanup drops it.
 */
#include "PrefSandbox.h"

#include "app/PrefFile.h"
#include "app/prefa.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// A file that cannot be opened gives an empty array, so a missing file and an empty file compare
// alike.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// QVERIFY only returns from this helper on failure. The calling test goes on and fails at its next
// check against the file.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A record with a value of its own in every stored field.
prefa everyFieldSet()
{
    // Negative window coordinates, a non-ASCII folder, a password with a blank, a list ending in a
    // tab and a popup index of -1 are each cases the line format could lose or mangle.
    prefa p;
    p.MainWindowTop = -25;
    p.MainWindowLeft = -1280;
    p.MainWindowWidth = 640;
    p.MainWindowHeight = 777;
    p.DLFolderCheck = 1;
    p.DLFolder = QStringLiteral("/home/読者/Yomikago Downloads");
    p.UserID = QStringLiteral("reader@example.com");
    p.Password = QStringLiteral("パス word 9");
    p.NarouCookie = QStringLiteral("userl=abc%20123");
    p.FileType = 1;
    p.Arasuji = 0;
    p.DLtype = 2;
    p.FileName = 4;
    p.CustomFileName = QStringLiteral("$[title]_$[number]");
    p.Seikihyogen = 1;
    p.SeikihyogenTextKensaku = QStringLiteral("^(\\d+)\\s");
    p.SeikihyogenTextOkikae = QStringLiteral("第$1話 ");
    p.Moji_HankakuList = QStringLiteral("A\tB\t");
    p.Moji_Hankaku = 2;
    p.Moji_CodeList = QStringLiteral("UTF-8");
    p.Moji_Code = -1;
    p.Moji_KaigyouList = QStringLiteral("CR+LF\tLF");
    p.Moji_Kaigyou = 1;
    p.UpdateCheck = 0;
    p.Aozora = 1;
    p.Title_Henkan = 1;
    return p;
}

} // namespace

class PrefFileTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    QScopedPointer<PrefSandbox> appDir;

    QString prefFolder() const { return appDir->prefFolder(); }
    QString prefPath() const { return appDir->prefPath(); }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
        QStandardPaths::setTestModeEnabled(true);
    }

    void init()
    {
        appDir.reset(new PrefSandbox);
        QVERIFY(appDir->isValid());
    }

    void cleanup() { appDir.reset(); }

    // The record also sets fields that have no line in the file. They must come back as 0 or
    // empty, which shows the reader leaves a default-built record's unstored fields untouched.
    void everyStoredFieldReadsBack()
    {
        prefa written = everyFieldSet();
        // Fields that the file does not carry.
        written.RefererCheck = 1;
        written.Referer = QStringLiteral("r");
        written.TimeOut = 9;
        written.GuessFileName = 1;
        written.URLEncodeCheck = 2;
        QVERIFY(PrefFile::write(written));

        prefa read;
        QCOMPARE(PrefFile::read(read), PrefFile::ReadOutcome::Read);
        const prefa e = everyFieldSet();
        QCOMPARE(read.MainWindowTop, e.MainWindowTop);
        QCOMPARE(read.MainWindowLeft, e.MainWindowLeft);
        QCOMPARE(read.MainWindowWidth, e.MainWindowWidth);
        QCOMPARE(read.MainWindowHeight, e.MainWindowHeight);
        QCOMPARE(read.DLFolderCheck, e.DLFolderCheck);
        QCOMPARE(read.DLFolder, e.DLFolder);
        QCOMPARE(read.UserID, e.UserID);
        QCOMPARE(read.Password, e.Password);
        QCOMPARE(read.NarouCookie, e.NarouCookie);
        QCOMPARE(read.FileType, e.FileType);
        QCOMPARE(read.Arasuji, e.Arasuji);
        QCOMPARE(read.DLtype, e.DLtype);
        QCOMPARE(read.FileName, e.FileName);
        QCOMPARE(read.CustomFileName, e.CustomFileName);
        QCOMPARE(read.Seikihyogen, e.Seikihyogen);
        QCOMPARE(read.SeikihyogenTextKensaku, e.SeikihyogenTextKensaku);
        QCOMPARE(read.SeikihyogenTextOkikae, e.SeikihyogenTextOkikae);
        QCOMPARE(read.Moji_HankakuList, e.Moji_HankakuList);
        QCOMPARE(read.Moji_Hankaku, e.Moji_Hankaku);
        QCOMPARE(read.Moji_CodeList, e.Moji_CodeList);
        QCOMPARE(read.Moji_Code, e.Moji_Code);
        QCOMPARE(read.Moji_KaigyouList, e.Moji_KaigyouList);
        QCOMPARE(read.Moji_Kaigyou, e.Moji_Kaigyou);
        QCOMPARE(read.UpdateCheck, e.UpdateCheck);
        QCOMPARE(read.Aozora, e.Aozora);
        QCOMPARE(read.Title_Henkan, e.Title_Henkan);
        QCOMPARE(read.RefererCheck, 0);
        QVERIFY(read.Referer.isEmpty());
        QCOMPARE(read.TimeOut, 0);
        QCOMPARE(read.GuessFileName, 0);
        QCOMPARE(read.URLEncodeCheck, 0);

        // The credentials never stand in the file as plain text.
        const QByteArray file = contentOf(prefPath());
        QVERIFY(!file.contains("reader@example.com"));
        QVERIFY(!file.contains("userl="));
        QVERIFY(!file.contains(QStringLiteral("パス").toUtf8()));
    }

    // The record is default-built except for the folder, the update check, Arasuji and the default
    // lists, so each of the 27 lines has a predictable text.
    void fileLayout()
    {
        prefa p;
        p.DLFolder = QStringLiteral("/d");
        p.UpdateCheck = 1;
        p.Arasuji = 1;
        PrefFile::fillDefaultLists(p);
        QVERIFY(PrefFile::write(p));
        const QList<QByteArray> lines = contentOf(prefPath()).split('\n');
        QCOMPARE(lines.size(), 28); // 27 lines, each ended by LF
        QCOMPARE(lines.last(), QByteArray());
        const QByteArray expected[27] = {
            "200", "0", "0", "0", "0", "0", "/d", "", "", "", "0", "1", "0", "0", "", "0", "", "",
            PrefFile::defaultHankakuList().toUtf8(), "0", PrefFile::defaultCodeList().toUtf8(), "0",
            PrefFile::defaultKaigyouList().toUtf8(), "0", "1", "0", "0"};
        // The failure message names the 1-based line number, so a shifted layout shows where the
        // shift begins.
        for (int i = 0; i < 27; ++i)
            QVERIFY2(lines.at(i) == expected[i], qPrintable(QStringLiteral("line %1").arg(i + 1)));
        // The default code list is pinned as a literal here. The expected layout above is built
        // from these same functions and would follow any change to them unnoticed.
        QCOMPARE(PrefFile::defaultCodeList(),
                 QStringLiteral("UTF-8\tUnicode(UTF-16LE)\tSHIFT_JIS\tEUC-JP\tJIS"));
    }

    // These rows show how readInteger parses a line. It truncates toward zero (12.9 → 12, -3.7 →
    // -3, -0.5 → 0), skips a leading blank, accepts a sign and an exponent, and stops at trailing
    // text. A line where no number starts gives 0, and values beyond the qint64 range are clamped
    // to its limits.
    void integerLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("value");
        QTest::newRow("fraction") << QStringLiteral("12.9") << qint64(12);
        QTest::newRow("negative fraction") << QStringLiteral("-3.7") << qint64(-3);
        QTest::newRow("letters") << QStringLiteral("abc") << qint64(0);
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("negative") << QStringLiteral("-1280") << qint64(-1280);
        QTest::newRow("trailing text") << QStringLiteral("7px") << qint64(7);
        QTest::newRow("leading blank") << QStringLiteral(" 42") << qint64(42);
        QTest::newRow("plus sign") << QStringLiteral("+5") << qint64(5);
        QTest::newRow("below one") << QStringLiteral("-0.5") << qint64(0);
        QTest::newRow("exponent") << QStringLiteral("1e3") << qint64(1000);
        QTest::newRow("largest") << QStringLiteral("9223372036854775807") << qint64(9223372036854775807LL);
        QTest::newRow("too large") << QStringLiteral("99999999999999999999") << std::numeric_limits<qint64>::max();
        QTest::newRow("too small") << QStringLiteral("-99999999999999999999") << std::numeric_limits<qint64>::min();
    }

    void integerLines()
    {
        QFETCH(QString, line);
        QFETCH(qint64, value);
        QCOMPARE(PrefFile::readInteger(line), value);
    }

    // Each row writes raw bytes as the file and names what six fields must read. Lines missing at
    // the end leave their fields unset. An empty list line gives the default list but still counts
    // as a line, so the lines after it keep their places.
    void oddFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("top");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<qint64>("arasuji");
        QTest::addColumn<QString>("hankakuList");
        QTest::addColumn<qint64>("hankaku");
        QTest::addColumn<qint64>("titleHenkan");

        const QString defaults = PrefFile::defaultHankakuList();
        QTest::newRow("one line") << QByteArray("200\n") << qint64(0) << QString() << qint64(0) << defaults
                                  << qint64(0) << qint64(0);
        QTest::newRow("empty file") << QByteArray() << qint64(0) << QString() << qint64(0) << defaults << qint64(0)
                                    << qint64(0);
        // This file has seven lines and no LF after the last. The first line is not a number, the
        // second gives top 12 by truncation, and the unterminated seventh still reads as the
        // folder.
        QTest::newRow("seven lines, no final LF")
            << QByteArray("x\n12.9\n0\n0\n0\n0\n/dl") << qint64(12) << QStringLiteral("/dl") << qint64(0)
            << defaults << qint64(0) << qint64(0);
        QByteArray full = "200\n-3.7\n0\n0\n0\n0\n/dl\n\n\n\n0\n1\n0\n0\n\n0\n\n\n\n3\n\n0\n\n0\n1\n0\n1\nextra\n";
        QTest::newRow("empty list line keeps its index") << full << qint64(-3) << QStringLiteral("/dl") << qint64(1)
                                                         << defaults << qint64(3) << qint64(1);
        // The same file with CR LF and with bare CR line ends must read exactly as with LF.
        QByteArray crlf = full;
        crlf.replace("\n", "\r\n");
        QTest::newRow("CR LF line ends") << crlf << qint64(-3) << QStringLiteral("/dl") << qint64(1) << defaults
                                         << qint64(3) << qint64(1);
        QByteArray cr = full;
        cr.replace('\n', '\r');
        QTest::newRow("CR line ends") << cr << qint64(-3) << QStringLiteral("/dl") << qint64(1) << defaults
                                      << qint64(3) << qint64(1);
    }

    // Every row reads as Read, not as a failure outcome, and the empty credential lines stay empty
    // after decoding.
    void oddFiles()
    {
        QFETCH(QByteArray, content);
        writeFile(prefPath(), content);
        prefa p;
        QCOMPARE(PrefFile::read(p), PrefFile::ReadOutcome::Read);
        QTEST(p.MainWindowTop, "top");
        QTEST(p.DLFolder, "folder");
        QTEST(p.Arasuji, "arasuji");
        QTEST(p.Moji_HankakuList, "hankakuList");
        QTEST(p.Moji_Hankaku, "hankaku");
        QTEST(p.Title_Henkan, "titleHenkan");
        QCOMPARE(p.Moji_CodeList, PrefFile::defaultCodeList());
        QCOMPARE(p.Moji_KaigyouList, PrefFile::defaultKaigyouList());
        QVERIFY(p.UserID.isEmpty());
        QVERIFY(p.NarouCookie.isEmpty());
    }

    void firstRun()
    {
        // No "pref" beside the application: the user's configuration folder.
        QVERIFY(QDir(prefFolder()).removeRecursively());
        // The startsWith check confirms that the test mode and the HOME set in initTestCase put
        // the configuration folder under the temporary home before anything there is removed.
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QVERIFY(config.startsWith(home.path()));
        const QString folder = QDir(config).filePath(QStringLiteral("Yomikago"));
        QDir(folder).removeRecursively();
        QCOMPARE(PrefFile::folder(), folder);

        prefa p;
        // With no file, read reports NoFile and fills in first-run values. It creates a download
        // folder under Documents and the configuration folder, but no preference file until a
        // write.
        QCOMPARE(PrefFile::read(p), PrefFile::ReadOutcome::NoFile);
        const QString downloads = home.filePath(QStringLiteral("Documents/Yomikago/Yomikago Downloads"));
        QCOMPARE(p.DLFolder, QDir::toNativeSeparators(downloads));
        QVERIFY(QFileInfo(downloads).isDir());
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("Yomikago.pref"))));
        // On a first run UpdateCheck and Arasuji are on and the default half-width list is set.
        // The other fields checked here stay at 0 or empty.
        QCOMPARE(p.UpdateCheck, 1);
        QCOMPARE(p.Arasuji, 1);
        QCOMPARE(p.Moji_HankakuList, PrefFile::defaultHankakuList());
        QCOMPARE(p.FileType, 0);
        QCOMPARE(p.MainWindowWidth, 0);
        QVERIFY(p.CustomFileName.isEmpty());

        // The first write creates the file there, and it reads back.
        QVERIFY(PrefFile::write(p));
        prefa again;
        QCOMPARE(PrefFile::read(again), PrefFile::ReadOutcome::Read);
        QCOMPARE(again.DLFolder, p.DLFolder);
        QCOMPARE(again.UpdateCheck, 1);
        QDir(folder).removeRecursively();
    }

    // Once the sandbox folder exists, the file is written there and nothing is written to the user
    // configuration folder.
    void prefBesideTheApplicationWins()
    {
        QCOMPARE(PrefFile::folder(), prefFolder());
        QVERIFY(PrefFile::write(everyFieldSet()));
        QVERIFY(QFile::exists(prefPath()));
        const QString config = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                   .filePath(QStringLiteral("Yomikago/Yomikago.pref"));
        QVERIFY(!QFile::exists(config));
    }

    // The file starts readable by group and others. After a write no group or other bit remains
    // and the owner can still write, so the old file's permissions are not carried over.
    void ownerOnlyPermissions()
    {
        writeFile(prefPath(), "200\n");
        QVERIFY(QFile::setPermissions(prefPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QVERIFY(PrefFile::write(everyFieldSet()));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther
                                                | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(prefPath()) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(prefPath()) & QFileDevice::WriteOwner);
    }

    // This test checks a write that fails part-way. The previous file must survive byte for byte,
    // with no leftover file beside it, hidden ones included.
    void failedWriteKeepsTheOldFile()
    {
        prefa old = everyFieldSet();
        QVERIFY(PrefFile::write(old));
        const QByteArray before = contentOf(prefPath());

        // The file system refuses to let a file grow past 256 bytes.
        prefa big = old;
        big.DLFolder = QString(2000, QLatin1Char('d'));
        // SIGXFSZ is ignored, so exceeding RLIMIT_FSIZE makes the write call fail instead of
        // killing the test process. The 2000-character folder line pushes the file past the
        // 256-byte limit.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit tight = saved;
        tight.rlim_cur = 256;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
        QString error;
        const bool written = PrefFile::write(big, &error);
        // The limit is restored before any check. A failing check returns from the test, and the
        // process would otherwise be left unable to write files for every later test.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);

        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        QCOMPARE(contentOf(prefPath()), before);
        QCOMPARE(QDir(prefFolder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Yomikago.pref")});
        prefa read;
        PrefFile::read(read);
        QCOMPARE(read.UserID, old.UserID);
    }

    void lockedFolder()
    {
        // A configuration folder that cannot be created (a file stands in its way).
        QVERIFY(QDir(prefFolder()).removeRecursively());
        QTemporaryDir otherHome;
        // With the sandbox folder gone, the reader falls back to the configuration location under
        // this second home. A plain file created there blocks that location.
        qputenv("HOME", QFile::encodeName(otherHome.path()));
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QVERIFY(QDir().mkpath(QFileInfo(config).path()));
        writeFile(config, "not a folder");

        prefa p;
        // read reports Locked rather than NoFile, and write refuses as well.
        QCOMPARE(PrefFile::read(p), PrefFile::ReadOutcome::Locked);
        QVERIFY(!PrefFile::write(p));
        qputenv("HOME", QFile::encodeName(home.path()));
    }

    // Something that exists but cannot be read stands where the file goes.
    void unreadableFile_data()
    {
        QTest::addColumn<bool>("socket");
        QTest::newRow("a folder") << false;
        QTest::newRow("a socket") << true;
    }

    // A listening QLocalServer leaves a socket file at the path, while mkpath makes a folder there
    // instead. Either way read reports Unreadable. The lists still get their defaults, but the
    // download folder and UpdateCheck are not given first-run values.
    void unreadableFile()
    {
        QFETCH(bool, socket);
        QLocalServer server;
        if (socket)
            QVERIFY(server.listen(prefPath()));
        else
            QVERIFY(QDir().mkpath(prefPath()));

        prefa p;
        QCOMPARE(PrefFile::read(p), PrefFile::ReadOutcome::Unreadable);
        // Not taken for a first run either.
        QVERIFY(p.DLFolder.isEmpty());
        QCOMPARE(p.UpdateCheck, 0);
        QCOMPARE(p.Moji_CodeList, PrefFile::defaultCodeList());
    }

    // These rows show what storeProblem refuses: an LF in plain text, a CR in scrambled text, and
    // scrambled text longer than 101 UTF-8 bytes (34 kana × 3 = 102). Plain text of 500 bytes
    // passes, so plain lines have no length limit here.
    void storeProblems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("scrambled");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << QStringLiteral("$[title]") << false << false;
        QTest::newRow("LF") << QStringLiteral("a\nb") << false << true;
        QTest::newRow("CR") << QStringLiteral("a\rb") << true << true;
        QTest::newRow("long plain text") << QString(500, QLatin1Char('a')) << false << false;
        QTest::newRow("101 bytes scrambled") << QString(101, QLatin1Char('a')) << true << false;
        QTest::newRow("102 bytes scrambled") << QString(102, QLatin1Char('a')) << true << true;
        QTest::newRow("34 kana scrambled") << QString(34, QChar(0x30A2)) << true << true;
    }

    // A refusal must name the caption that was passed in, wrapped in corner brackets, so the user
    // can tell which field was refused.
    void storeProblems()
    {
        QFETCH(QString, text);
        QFETCH(bool, scrambled);
        QFETCH(bool, refused);
        const QString problem = PrefFile::storeProblem(QStringLiteral("パスワード"), text, scrambled);
        QCOMPARE(!problem.isEmpty(), refused);
        if (refused)
            QVERIFY(problem.contains(QStringLiteral("「パスワード」")));
    }
};

// QTEST_GUILESS_MAIN provides a QCoreApplication, which QLocalServer and QStandardPaths can run
// under without any widgets.
QTEST_GUILESS_MAIN(PrefFileTest)
#include "tst_preffile.moc"
