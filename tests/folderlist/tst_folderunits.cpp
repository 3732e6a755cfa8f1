// The download-folder list's units: the code guess, the walk of a download
// folder built here, the filter and its snapshot, the list file, and
// registration into the queue.
#include "app/Hosts.h"
#include "folderlist/FolderFilter.h"
#include "folderlist/FolderRegistration.h"
#include "folderlist/FolderWalk.h"
#include "folderlist/ListFile.h"
#include "folderlist/NovelCode.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using Rows = QList<QStringList>;

namespace {

// Nineteen digits. The two work-prefix rows below keep its first ten digits, then cut the rest
// short or replace it with letters, so a guess must check both the length and that every character
// is a digit.
const QString kWork = QStringLiteral("1177354054881234567");

// Creates the parent folders first, so one call can place a file deep in a tree. Returns false
// when the open fails or the write comes up short. The default content keeps every file non-empty.
bool makeFile(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Gives a marker on failure instead of empty bytes, so an unreadable file can't pass a comparison
// with an expected empty file, as in listFileWrite.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Runs ListFile::read over an in-memory buffer, so tests can feed exact bytes such as marks, cut
// characters and lone CRs without making files. The error is handed back only when asked for.
Rows readBytes(const QByteArray &bytes, ListFile::ReadResult::Error *error = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const ListFile::ReadResult result = ListFile::read(buffer);
    if (error)
        *error = result.error;
    return result.rows;
}

} // namespace

// Each slot named with _data fills the table that the slot of the same name reads row by row
// through QFETCH.
class FolderUnitsTest : public QObject
{
    Q_OBJECT

private slots:
    void codeGuess_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("one letter") << "N1234A-00001.txt" << "N1234A";
        // A letter before the code and a third letter after it don't stop the match; only two
        // letters are taken, giving N1234AB.
        QTest::newRow("two letters of three") << "xN1234ABC.txt" << "N1234AB";
        QTest::newRow("two-letter match further on") << "N1234A-N5678BC.txt" << "N5678BC";
        // Small letters are raised to capitals in the guess, unlike lookupText below, which keeps
        // them.
        QTest::newRow("small letters") << "n1234ab-00001.txt" << "N1234AB";
        QTest::newRow("synopsis, code as typed") << "#あらすじ_n1234ab.txt" << "N1234AB";
        // The small-letter code comes first in the name, yet the capital one is expected.
        QTest::newRow("capitals win over small letters") << "n1111aa_N2222B.txt" << "N2222B";
        QTest::newRow("five digits") << "N12345AB.txt" << "";
        QTest::newRow("no code") << "第一話.txt" << "";
        QTest::newRow("full-width digits") << "Ｎ１２３４ＡＢ.txt" << "";
        QTest::newRow("work number") << kWork + "-1.txt" << kWork;
        QTest::newRow("work prefix, too short") << "1177354054-1.txt" << "";
        QTest::newRow("work prefix, not digits") << "1177354054abcdefghi-1.txt" << "";
    }
    void codeGuess()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(NovelCode::guess(name), code);
    }

    // What a queue row hands to the lookup, and the page a browser opens.
    void lookupAndPage_data()
    {
        // Expected addresses are built from Hosts::current(), so the test follows whichever host
        // set is active.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<QString>("page");
        const QString works = "https://" + Hosts::current().second + "/works/" + kWork;
        const QString general = "https://" + Hosts::current().general + "/";
        QTest::newRow("N-code") << "N1234AB" << "N1234AB" << general + "N1234AB/";
        QTest::newRow("imported in small letters") << "n1234a" << "n1234a" << general + "n1234a/";
        // A work number's lookup text is already the full works address, the same as its page.
        QTest::newRow("work number") << kWork << works << works;
        QTest::newRow("empty") << "" << "" << "";
        // This row and those after it expect empty lookup and page: only text that is exactly a
        // code counts, so a leading blank or a file name around a valid code fails.
        QTest::newRow("too short") << "N1234" << "" << "";
        QTest::newRow("three letters") << "N1234ABC" << "" << "";
        QTest::newRow("blank around") << " N1234AB" << "" << "";
        QTest::newRow("file name") << "N1234AB-00001.txt" << "" << "";
        QTest::newRow("short work text") << "1177354054-1.txt" << "" << "";
    }
    void lookupAndPage()
    {
        QFETCH(QString, code);
        QFETCH(QString, lookup);
        QFETCH(QString, page);
        QCOMPARE(NovelCode::lookupText(code), lookup);
        QCOMPARE(NovelCode::pageAddress(code), page);
    }

    // A download folder as the downloads leave it, with what users leave
    // beside it: stray files, a folder inside a title folder, one novel
    // under two titles, an empty title folder, hidden items and a link.
    void walk()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.path();
        const QString a = root + "/作者A/";
        const QString b = root + "/作者B/";
        // Items at the root sit outside any title folder and must give no row, even one with a
        // valid code.
        QVERIFY(makeFile(root + "/DLリスト.tsv"));
        QVERIFY(makeFile(root + "/memo.txt"));
        QVERIFY(makeFile(root + "/N9999ZZ-00001.txt")); // not in a title folder
        QVERIFY(makeFile(a + "memo.txt"));
        QVERIFY(makeFile(a + "作品1/N1234A-00001.txt"));
        QVERIFY(makeFile(a + "作品1/N1234A-00002.txt"));
        QVERIFY(makeFile(a + "作品2/xN1234ABC.txt"));
        // The picture folder inside 作品3 holds a code of its own, but the expected row takes
        // N5678BC from the file directly in 作品3.
        QVERIFY(QDir().mkpath(a + "作品3/00挿絵"));
        QVERIFY(makeFile(a + "作品3/00挿絵/N4444D.txt"));
        QVERIFY(makeFile(a + "作品3/N1234A-N5678BC.txt"));
        QVERIFY(makeFile(a + "作品4/#あらすじ_n2222cd.txt"));
        QVERIFY(makeFile(a + "作品4/n2222cd-00001.txt"));
        // These two sort before the code file but carry no code, so 作品5 still gets N3333E.
        QVERIFY(makeFile(a + "作品5/0readme.txt"));
        QVERIFY(makeFile(a + "作品5/1cover.jpg"));
        QVERIFY(makeFile(a + "作品5/N3333E-00001.txt"));
        QVERIFY(makeFile(a + "作品6/N12345AB.txt"));
        QVERIFY(makeFile(b + "作品7/" + kWork + "-1.txt"));
        QVERIFY(makeFile(b + "作品8/N1234A-00001.txt")); // 作品1 again, met second
        QVERIFY(QDir().mkpath(b + "空"));
        QVERIFY(makeFile(b + ".隠し/N7777G-00001.txt"));
        QVERIFY(makeFile(b + "作品9/.N8888H-00001.txt"));
        // The link points at 作品1 and gets no expected row.
        QVERIFY(QFile::link(a + "作品1", b + "リンク"));

        // Builds a row the way walk must: title and author from the folder names, then the code,
        // then the native absolute path.
        auto row = [](const QString &folder, const QString &author, const QString &code) {
            return FolderRow{QFileInfo(folder).fileName(), author, code,
                             QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath())};
        };
        // Rows come in writer-then-title order. Missing on purpose: 作品6 (five digits), 作品8 (repeat
        // of N1234A), the empty folder, the hidden folder and hidden file, and the link.
        const QList<FolderRow> expected = {
            row(a + "作品1", "作者A", "N1234A"),  row(a + "作品2", "作者A", "N1234AB"),
            row(a + "作品3", "作者A", "N5678BC"), row(a + "作品4", "作者A", "N2222CD"),
            row(a + "作品5", "作者A", "N3333E"),  row(b + "作品7", "作者B", kWork),
        };
        QCOMPARE(FolderWalk::walk(root), expected);
        // A second walk matches the first, so no seen-codes state survives between calls.
        QCOMPARE(FolderWalk::walk(root), expected); // the same rows every time

        // A walk below a writer folder, with a code already listed.
        QCOMPARE(FolderWalk::walk(root + "/作者B", 1, {"n1234a"}), QList<FolderRow>{expected.last()});
        // A stopped walk ends at once.
        const std::atomic_bool stop{true};
        QVERIFY(FolderWalk::walk(root, 0, {}, &stop).isEmpty());
        // A missing folder and a plain file as the start both give no rows rather than an error.
        QVERIFY(FolderWalk::walk(root + "/なし").isEmpty());
        QVERIFY(FolderWalk::walk(root + "/memo.txt").isEmpty());
    }

#ifdef Q_OS_UNIX
    // Folders copied from another system can have names that are not UTF-8.
    // Their novels are listed all the same, with the names shown as far as
    // they read, and each row's path still leads back to its own folder.
    void walkNamesThatAreNotText()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Raw name bytes are needed so mkdir and open below can create names that are not UTF-8,
        // which a QString path could not carry.
        const QByteArray root = QFile::encodeName(dir.path());
        const QByteArray writer = root + "/\x8d\xec\x8e\xd2";  // 作者 in Shift_JIS
        const QByteArray title = writer + "/\x8d\xec\x95\x69"; // 作品
        const QByteArray twin = writer + "/\x8e\xec\x95\x69";  // shows as the same text as title
        const QByteArray plain = writer + "/題";
        // The writer comes first in the list because the other three folders are made inside it.
        for (const QByteArray &folder : {writer, title, twin, plain})
            QVERIFY(::mkdir(folder.constData(), 0700) == 0);
        // Creates an empty file through the system call, so non-text bytes in its name reach the
        // file system unchanged.
        auto touch = [](const QByteArray &path) {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0600);
            return fd >= 0 && ::close(fd) == 0;
        };
        QVERIFY(touch(title + "/N1234AB-00001.txt"));
        QVERIFY(touch(twin + "/N5678CD-\x91\xe6\x88\xea.txt")); // the file's own name too
        QVERIFY(touch(plain + "/N2222EE-00001.txt"));
        // A UTF-8 tree beside the byte-named one checks that ordinary paths stay ordinary.
        QVERIFY(makeFile(dir.path() + "/作者A/作品1/N1111AA-00001.txt"));

        const QList<FolderRow> rows = FolderWalk::walk(dir.path());
        QStringList codes;
        for (const FolderRow &row : rows)
            codes << row.code;
        // All four codes appear, so folders whose names are not text are listed, not dropped.
        QCOMPARE(codes, (QStringList{"N1111AA", "N2222EE", "N1234AB", "N5678CD"}));

        QCOMPARE(rows[0].path, QDir::toNativeSeparators(dir.path() + "/作者A/作品1"));
        QCOMPARE(rows[1].title, QStringLiteral("題"));
        // The author shows the raw name decoded as far as it reads.
        QCOMPARE(rows[1].author, QFile::decodeName("\x8d\xec\x8e\xd2"));
        QCOMPARE(rows[2].title, QFile::decodeName("\x8d\xec\x95\x69"));
        // Two different byte names decode to the same title. Only their paths may tell them apart.
        QCOMPARE(rows[3].title, rows[2].title);
        QVERIFY(rows[2].path != rows[3].path);
        // Every cell, plain or not, must lead back to a folder that exists.
        for (const FolderRow &row : rows)
            QVERIFY2(FolderWalk::cellIsFolder(row.path), qPrintable(row.path));
        // rows[1] has a readable title, but its path runs through the non-text writer folder. Its
        // cell is the kind isAddressCell recognises; the all-text path of rows[0] is not.
        QVERIFY(!FolderWalk::isAddressCell(rows[0].path));
        QVERIFY(FolderWalk::isAddressCell(rows[1].path));

        // Each cell leads to its own folder: with one folder gone, only its
        // cell names nothing.
        QVERIFY(::unlink((twin + "/N5678CD-\x91\xe6\x88\xea.txt").constData()) == 0);
        // The folder had to be emptied first, since rmdir removes only empty folders.
        QVERIFY(::rmdir(twin.constData()) == 0);
        // If both equal-looking cells led to one folder, both checks would give the same answer.
        QVERIFY(FolderWalk::cellIsFolder(rows[2].path));
        QVERIFY(!FolderWalk::cellIsFolder(rows[3].path));
    }
#endif

    void filter_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("field");
        QTest::addColumn<QStringList>("codes");
        using F = FolderFilter::Field;
        // The emoji is a pair of UTF-16 units in QString; the match must still find it.
        QTest::newRow("emoji in a title") << "🌟" << int(F::Title) << QStringList{"N1111AA"};
        QTest::newRow("mark missing from Shift_JIS") << "♡" << int(F::Title) << QStringList{"N2222BB"};
        QTest::newRow("title, letter case ignored") << "alpha" << int(F::Title) << QStringList{"N3333CC"};
        // Under Title only titles are searched, so an author's name finds nothing.
        QTest::newRow("author word under title") << "佐藤" << int(F::Title) << QStringList{};
        // The match is a part of the text: 佐藤 finds 佐藤二郎 too, and rows keep their order.
        QTest::newRow("author") << "佐藤" << int(F::Author) << QStringList{"N1111AA", "N3333CC"};
        QTest::newRow("code in small letters") << "n2222" << int(F::Code) << QStringList{"N2222BB"};
        // The path column is never searched, even under Code, though every path holds /saved.
        QTest::newRow("path is never searched") << "/saved" << int(F::Code) << QStringList{};
        // A blank is searched as typed, not trimmed, so only Alpha Beta matches.
        QTest::newRow("one blank") << " " << int(F::Title) << QStringList{"N3333CC"};
        // An empty word shows every row in its first order. With no field chosen, even N, which
        // every code holds, shows nothing.
        QTest::newRow("empty word") << "" << int(F::Title) << QStringList{"N1111AA", "N2222BB", "N3333CC"};
        QTest::newRow("no field chosen") << "N" << int(F::None) << QStringList{};
    }
    void filter()
    {
        QFETCH(QString, word);
        QFETCH(int, field);
        QFETCH(QStringList, codes);
        const Rows rows = {{"星の話🌟", "佐藤", "N1111AA", "/saved/1"},
                           {"♡の行方", "鈴木", "N2222BB", "/saved/2"},
                           {"Alpha Beta", "佐藤二郎", "N3333CC", "/saved/3"}};
        // Rows are title, author, code, path, so column 2 names each shown row.
        QStringList shown;
        for (const QStringList &row : FolderFilter::apply(rows, word, FolderFilter::Field(field)))
            shown << row[2];
        QCOMPARE(shown, codes);
    }

    // Rows cleared from a filtered list leave the snapshot; the rows the
    // filter hides, and other copies of a cleared row, stay.
    void snapshotRemoval()
    {
        const QStringList a{"A", "", "N1111A", ""}, b{"B", "", "N2222B", ""}, c{"C", "", "N3333C", ""};
        Rows snapshot{a, b, c, a};
        // One copy leaves for each removed row, the first found: {a,b,c,a} minus {a} gives
        // {b,c,a}.
        FolderFilter::removeFrom(snapshot, {a});
        QCOMPARE(snapshot, (Rows{b, c, a}));
        // D was never in the snapshot and is ignored, not an error.
        FolderFilter::removeFrom(snapshot, {c, {"D", "", "N4444D", ""}});
        QCOMPARE(snapshot, (Rows{b, a}));
        // Asking twice for a removes the one copy left; the second request finds nothing.
        FolderFilter::removeFrom(snapshot, {a, a});
        QCOMPARE(snapshot, Rows{b});
    }

    void listFileWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("DLリスト.tsv");
        // Old content must be replaced, not appended to.
        QVERIFY(makeFile(path, "old content that must go\n"));
        // The file holds code, title and author, with the path dropped. A tab becomes one blank
        // and each of CR and LF becomes one blank, so the CR LF inside the author becomes two. An
        // all-empty row still writes two tabs.
        const Rows rows = {{"題名", "作者", "N1234AB", "/saved/題名"},
                           {"タブ\t入り", "改行\r\n作者", "n9999z", ""},
                           {"", "", "", ""}};
        // An empty message means the write succeeded.
        QCOMPARE(ListFile::write(path, rows), QString());
        QCOMPARE(fileBytes(path), QByteArray("N1234AB\t題名\t作者\n"
                                             "n9999z\tタブ 入り\t改行  作者\n"
                                             "\t\t\n"));
        // An empty list cuts the file to zero bytes rather than leaving it alone.
        QCOMPARE(ListFile::write(path, {}), QString());
        QCOMPARE(fileBytes(path), QByteArray());

        // A missing folder gives a message, and neither the folder nor the file is made.
        QVERIFY(!ListFile::write(dir.filePath("ない/DLリスト.tsv"), rows).isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("ない/DLリスト.tsv")));
    }

    void listFileRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Rows>("rows");
        // Maps the file's field order (code, title, author) to the row's order (title, author,
        // code, path). The path is always empty after a read.
        auto r = [](const char *code, const char *title, const char *author) {
            return QStringList{QString::fromUtf8(title), QString::fromUtf8(author), QString::fromUtf8(code), ""};
        };
        QTest::newRow("empty file") << QByteArray() << Rows{};
        QTest::newRow("byte-order mark only") << QByteArray("\xEF\xBB\xBF") << Rows{};
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFN1234A\t題\t著\n") << Rows{r("N1234A", "題", "著")};
        QTest::newRow("CR LF") << QByteArray("a\tb\tc\r\nd\te\tf\r\n") << Rows{r("a", "b", "c"), r("d", "e", "f")};
        // A lone CR ends a line, and a last line with no end still counts.
        QTest::newRow("CR, last line without end")
            << QByteArray("a\tb\tc\rd\te\tf") << Rows{r("a", "b", "c"), r("d", "e", "f")};
        // Short lines are padded with empty fields, and a fourth field is dropped.
        QTest::newRow("short and long lines")
            << QByteArray("code only\na\tb\na\tb\tc\t/some/path\n")
            << Rows{r("code only", "", ""), r("a", "b", ""), r("a", "b", "c")};
        // An empty line inside gives an all-empty row, but the final LF adds none.
        QTest::newRow("empty line inside") << QByteArray("a\n\nb\n") << Rows{r("a", "", ""), r("", "", ""), r("b", "", "")};
    }
    void listFileRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Rows, rows);
        // The error starts at a failure value, so the check proves read set None.
        ListFile::ReadResult::Error error = ListFile::ReadResult::Error::ReadFailed;
        QCOMPARE(readBytes(bytes, &error), rows);
        QCOMPARE(error, ListFile::ReadResult::Error::None);
    }

    void listFileNotUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Shift_JIS") << QByteArray("N1234A\t\x83\x65\x83\x58\x83\x67\t\x92\x98\n");
        // The length is given because the data holds NUL bytes, where the plain constructor would
        // stop.
        QTest::newRow("UTF-16 with its mark") << QByteArray("\xFF\xFEN\0001\0", 6);
        QTest::newRow("character cut by the end") << QByteArray("N1234A\t\xE9\xA1");
        // Places the two-byte cut character at offsets 65535 and 65536, one either side of a 64
        // KiB border, with the file ending before it is complete.
        QTest::newRow("cut by the end, across pieces") << QByteArray(64 * 1024 - 1, 'a') + "\xE9\xA1";
    }
    void listFileNotUtf8()
    {
        QFETCH(QByteArray, bytes);
        // The error starts at None, so NotUtf8 must be set by read. No partial rows come back.
        ListFile::ReadResult::Error error = ListFile::ReadResult::Error::None;
        QVERIFY(readBytes(bytes, &error).isEmpty());
        QCOMPARE(error, ListFile::ReadResult::Error::NotUtf8);
    }

    // The file is read in pieces: a character or a CR LF cut by a piece's
    // border still makes one character and one line end.
    void listFileReadAcrossChunks()
    {
        // With cut 1 the CR and LF sit either side of the 64 KiB border; with cut 2 the pair ends
        // exactly on it.
        for (const qsizetype cut : {1, 2}) {
            QByteArray bytes(64 * 1024 - cut, 'a');
            bytes += "\r\nN1234A\t題\t著\n";
            const Rows rows = readBytes(bytes);
            QCOMPARE(rows.size(), 2);
            // The long line has no tab, so it all lands in the code column. Its length proves the
            // CR wasn't kept and the border added no break.
            QCOMPARE(rows[0][2].size(), 64 * 1024 - cut);
            // Only two rows come back, so the LF after a CR is not read as a further empty line.
            QCOMPARE(rows[1], (QStringList{"題", "著", "N1234A", ""}));
        }
    }

    void listFileRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.tsv");
        const Rows rows = {{"星の話🌟", "佐藤", "N1111AA", "/saved/1"}, {"題", "", kWork, ""}};
        QCOMPARE(ListFile::write(path, rows), QString());
        const ListFile::ReadResult back = ListFile::read(path);
        QCOMPARE(back.error, ListFile::ReadResult::Error::None);
        // The path does not survive the trip, while the emoji does.
        QCOMPARE(back.rows, (Rows{{"星の話🌟", "佐藤", "N1111AA", ""}, {"題", "", kWork, ""}}));

        const ListFile::ReadResult missing = ListFile::read(dir.filePath("none.tsv"));
        QCOMPARE(missing.error, ListFile::ReadResult::Error::CannotOpen);
        // A missing file gives CannotOpen and a detail text for the user.
        QVERIFY(!missing.detail.isEmpty());
    }

    // The queue as the limit test sees it: full at `maximum` rows outside
    // the hidden mode, with its message each time it refuses.
    void registration_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("queued");
        QTest::addColumn<QList<bool>>("selected");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<int>("limitMessages");
        using O = FolderRegistration::Outcome;
        const QList<bool> none(5, false);
        const QList<bool> three{true, false, true, false, true};
        // Four queued, three selected: N1111A fills place five, then the limit refuses the next.
        // One message is counted and the run stops.
        QTest::newRow("one place left, three selected") << false << 4 << three << int(O::QueueFull)
                                                        << QStringList{"N1111A"} << 1;
        QTest::newRow("room for all selected") << false << 0 << three << int(O::Done)
                                               << QStringList{"N1111A", "N3333C", "N5555E"} << 0;
        // A full queue refuses with its message before the empty selection is looked at; with
        // room, the same selection gives NotSelected.
        QTest::newRow("full, none selected") << false << 5 << none << int(O::QueueFull) << QStringList{} << 1;
        QTest::newRow("room, none selected") << false << 0 << none << int(O::NotSelected) << QStringList{} << 0;
        // In hidden mode the limit check passes despite nine queued, and an empty selection takes
        // every row.
        QTest::newRow("hidden, none selected: every row") << true << 9 << none << int(O::Done)
                                                          << QStringList{"N1111A", "N2222B", "N3333C", "N4444D", "N5555E"}
                                                          << 0;
        QTest::newRow("hidden, selected only") << true << 9 << three << int(O::Done)
                                               << QStringList{"N1111A", "N3333C", "N5555E"} << 0;
    }
    void registration()
    {
        QFETCH(bool, hidden);
        QFETCH(int, queued);
        QFETCH(QList<bool>, selected);
        QFETCH(int, outcome);
        QFETCH(QStringList, added);
        QFETCH(int, limitMessages);
        const Rows rows = {{"一", "甲", "N1111A", "/1"}, {"二", "乙", "N2222B", "/2"}, {"三", "丙", "N3333C", "/3"},
                           {"四", "丁", "N4444D", "/4"}, {"五", "戊", "N5555E", "/5"}};
        // Placeholder rows have eight columns, as the rows run appends do.
        Rows queue(queued, QStringList(8, "queued"));
        int messages = 0;
        const FolderRegistration::Result result = FolderRegistration::run(
            rows, selected, hidden,
            [&] {
                if (hidden || queue.size() < 5)
                    return false;
                ++messages;
                return true;
            },
            [&](const QStringList &row) { queue.append(row); });
        QCOMPARE(int(result.outcome), outcome);
        QStringList codes;
        // Only rows after the placeholders are new. Column 6 holds each one's lookup text.
        for (const QStringList &row : queue.mid(queued))
            codes << row[6];
        QCOMPARE(codes, added);
        QCOMPARE(result.added, added.size());
        QCOMPARE(messages, limitMessages);
    }

    // Only what the lookup can use reaches the queue; the rest is counted.
    void registrationSkipsUnusableCodes()
    {
        const Rows rows = {{"", "", "", ""},
                           {"題", "著", "N1234AB", "/p"},
                           {"題2", "", "N12", ""},
                           {"題3", "著3", kWork, "/w"},
                           {"題4", "", "1177354054-1.txt", ""}};
        Rows queue;
        bool asked = false;
        const FolderRegistration::Result result = FolderRegistration::run(
            rows, {}, true, [&] { return asked = true, false; }, [&](const QStringList &row) { queue.append(row); });
        QCOMPARE(int(result.outcome), int(FolderRegistration::Outcome::Done));
        // The empty row, N12 and the file-name text can't be looked up. These three are skipped;
        // the two usable rows are queued.
        QCOMPARE(result.skipped, 3);
        // Queue rows are title, author, code, three empty columns, lookup text, and an empty last
        // column. The path isn't carried.
        QCOMPARE(queue, (Rows{{"題", "著", "N1234AB", "", "", "", "N1234AB", ""},
                              {"題3", "著3", kWork, "", "", "", "https://" + Hosts::current().second + "/works/" + kWork,
                               ""}}));
        QCOMPARE(FolderRegistration::doneMessage(result),
                 QStringLiteral("登録完了\nNコードでも作品番号でもないコードの 3 行は登録していません"));
        // This result gives only the first line, with neither count line.
        QCOMPARE(FolderRegistration::doneMessage({FolderRegistration::Outcome::Done, 2, 0, 0}), QStringLiteral("登録完了"));

        // Outside the hidden mode the work number is a code the lookup would
        // refuse there: counted on a line of its own, which says why.
        queue.clear();
        const FolderRegistration::Result normal = FolderRegistration::run(
            rows, {true, true, true, true, true}, false, [] { return false; },
            [&](const QStringList &row) { queue.append(row); });
        // Outside hidden mode only N1234AB is queued. The work number is counted in workNumbers,
        // not in skipped.
        QCOMPARE(queue.size(), 1);
        QCOMPARE(normal.skipped, 3);
        QCOMPARE(normal.workNumbers, 1);
        QCOMPARE(FolderRegistration::doneMessage(normal),
                 QStringLiteral("登録完了\n作品番号の 1 行は、今のモードでは登録できないため登録していません"
                                "\nNコードでも作品番号でもないコードの 3 行は登録していません"));

        // An empty folder list registers nothing and asks nothing.
        asked = false;
        // With no rows, run returns Nothing before consulting the limit.
        QCOMPARE(int(FolderRegistration::run({}, {}, false, [&] { return asked = true, false; }, {}).outcome),
                 int(FolderRegistration::Outcome::Nothing));
        QVERIFY(!asked);
    }
};

// Runs the tests under a console-only application. The moc include below is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_GUILESS_MAIN(FolderUnitsTest)
#include "tst_folderunits.moc"
