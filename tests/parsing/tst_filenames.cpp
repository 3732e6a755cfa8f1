// Episode and PDF file names, the name sanitiser and the title tidy.
#include "ScriptedDesktop.h"
#include "TestWindow.h"

#include "filedownload/DownloadNames.h"
#include "parsing/FileNames.h"
#include "parsing/SafeName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kDefaultTemplate = QStringLiteral("$[ncode]_$[number]_$[title]  $[subtitle]");

FileNames::Inputs inputs(const QString &nameTemplate = QString())
{
    FileNames::Inputs in;
    in.ncode = QStringLiteral("n1234ab");
    in.novelTitle = QStringLiteral("星の話");
    in.writerName = QStringLiteral("山田");
    in.nameTemplate = nameTemplate;
    in.now = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    return in;
}

// No component the sanitiser makes may be anything but one plain child name.
void verifyHarmless(const QString &name, qsizetype maxBytes = SafeName::MaxBytes)
{
    QVERIFY2(!name.isEmpty(), "empty");
    QVERIFY(name != QLatin1String(".") && name != QLatin1String(".."));
    QVERIFY2(!name.contains(u'/') && !name.contains(u'\\'), qPrintable(name));
    for (const QChar c : name)
        QVERIFY2(c.unicode() >= 0x20 && !(c.unicode() >= 0x7F && c.unicode() <= 0x9F),
                 qPrintable(name));
    QVERIFY2(name.toUtf8().size() <= maxBytes, qPrintable(name));
    QVERIFY(!name.front().isSpace() && !name.back().isSpace());
    QVERIFY(name.front() != u'.' && name.back() != u'.');
}

} // namespace

class FileNamesTest : public QObject
{
    Q_OBJECT

private slots:
    void naming_data()
    {
        QTest::addColumn<QString>("nameTemplate");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("cut"); // the name was too long: it must come close to the limit

        const QString t = QStringLiteral("星の話");
        const QString part = QStringLiteral("第一話");
        // The five types with and without a part title.
        QTest::newRow("0") << "" << t << "00001" << part << 0 << false << "N1234AB-00001.txt" << false;
        QTest::newRow("1") << "" << t << "00001" << part << 1 << false << "第一話.txt" << false;
        QTest::newRow("2") << "" << t << "00001" << part << 2 << false << "第一話 N1234AB-00001.txt" << false;
        QTest::newRow("3") << "" << t << "00001" << part << 3 << false << "N1234AB-00001 第一話.txt" << false;
        QTest::newRow("1 no part") << "" << t << "00001" << "" << 1 << false << "星の話.txt" << false;
        QTest::newRow("2 no part") << "" << t << "00001" << "" << 2 << false << "星の話 N1234AB-00001.txt" << false;
        QTest::newRow("3 no part") << "" << t << "00001" << "" << 3 << false << "N1234AB-00001 星の話.txt" << false;
        QTest::newRow("4 template") << kDefaultTemplate << t << "00001" << part << 4 << false
                                    << "n1234ab_00001_星の話  第一話.txt" << false;
        QTest::newRow("4 no part") << kDefaultTemplate << t << "00002" << "" << 4 << false
                                   << "n1234ab_00002_星の話.txt" << false;
        QTest::newRow("4 empty template") << "" << t << "00001" << part << 4 << false << "00001.txt" << false;
        QTest::newRow("other type: base as given") << "" << t << "12.x" << part << 7 << false << "12.x.txt" << false;

        // Padding counts bytes; the dot step drops a last extension.
        QTest::newRow("pad 1") << "" << t << "7" << "" << 0 << false << "N1234AB-00007.txt" << false;
        QTest::newRow("pad 4") << "" << t << "1234" << "" << 0 << false << "N1234AB-01234.txt" << false;
        QTest::newRow("six digits") << "" << t << "123456" << "" << 0 << false << "N1234AB-123456.txt" << false;
        QTest::newRow("two kanji not padded") << "" << t << "第一" << "" << 0 << false << "N1234AB-第一.txt" << false;
        QTest::newRow("dot step") << "" << t << "12.txt" << "" << 0 << false << "N1234AB-00012.txt" << false;
        QTest::newRow("trailing dot: padded, then dropped at the end") << "" << t << "abc." << "" << 0 << false << "N1234AB-0abc.txt" << false;

        // PDF edition: the novel title is the base, the row index the type.
        QTest::newRow("pdf 0 dotted") << "" << "My.Story" << "My.Story" << "" << 0 << true << "N1234AB-000My.pdf" << false;
        QTest::newRow("pdf 1 long") << "" << t << t << "" << 1 << true << "N1234AB-星の話.pdf" << false;
        QTest::newRow("pdf template") << kDefaultTemplate << t << t << "" << 4 << true << "n1234ab__星の話.pdf" << false;
        QTest::newRow("pdf no row") << "" << "My.Story" << "My.Story" << "" << -1 << true << "My.Story.pdf" << false;

        // Template keys: any letter case, each value inserted as it is, once.
        QTest::newRow("keys") << "$[TITLE]|$[Writer]|$[ncode]|$[date]|$[time]|$[number]|$[subtitle]"
                              << t << "00003" << part << 4 << false
                              << "星の話｜山田｜n1234ab｜202435｜1479｜00003｜第一話.txt" << false;
        QTest::newRow("unknown key stays") << "$[foo]$[title" << t << "00001" << "" << 4 << false
                                           << "$[foo]$[title.txt" << false;
        QTest::newRow("title holding a key") << kDefaultTemplate << "A$[subtitle]B" << "00001" << "X" << 4
                                             << false << "n1234ab_00001_A$[subtitle]B  X.txt" << false;
        QTest::newRow("title holding replacement syntax") << "$[title]" << "\\1$1$0&" << "00001" << "" << 4
                                                          << false << "＼1$1$0&.txt" << false;
        QTest::newRow("part holding a key") << "$[subtitle]$[number]" << t << "00001" << "$[number]" << 4
                                            << false << "$[number]00001.txt" << false;

        // Values that would leave the folder come out as one harmless name.
        QTest::newRow("template value with / and :") << kDefaultTemplate << "上/下:完" << "00001" << "" << 4
                                                     << false << "n1234ab_00001_上／下：完.txt" << false;
        QTest::newRow("pdf title climbing") << "" << "../../etc" << "../../etc" << "" << -1 << true
                                            << "／..／etc.pdf" << false;
        QTest::newRow("template leaving nothing") << "$[subtitle]" << t << "00004" << "" << 4 << false
                                                  << "00004.txt" << false;
        QTest::newRow("template of dots") << ".." << t << "00004" << "" << 4 << false << "00004.txt" << false;

        // Titles of 100 characters (300 bytes): the name fits the limit with
        // its extension (room left for the safe save's temporary name), and
        // the cut comes out of the title, never the code or the number.
        const auto kanji = [](int n, char16_t c = u'長') { return QString(n, QChar(c)); };
        const QString journey = QStringLiteral("第十話　旅の終わり");
        QTest::newRow("type 1, 84-kanji part") << "" << "t" << "00001" << kanji(84) << 1 << false
                                               << kanji(81) + ".txt" << true;
        QTest::newRow("type 1, 100-kanji title") << "" << kanji(100) << "00001" << "" << 1 << false
                                                 << kanji(81) + ".txt" << true;
        QTest::newRow("type 2, 100-kanji part") << "" << "t" << "00001" << kanji(100) << 2 << false
                                                << kanji(76) + " N1234AB-00001.txt" << true;
        QTest::newRow("type 3, 90-kanji part") << "" << "t" << "00001" << kanji(90) << 3 << false
                                               << "N1234AB-00001 " + kanji(76) + ".txt" << true;
        QTest::newRow("default template, 70-kanji title") << kDefaultTemplate << kanji(70) << "00001" << journey
                                                          << 4 << false
                                                          << "n1234ab_00001_" + kanji(67) + "  " + journey + ".txt" << true;
        QTest::newRow("title and number, 82 kanji") << "$[title]_$[number]" << kanji(82) << "00002" << "" << 4
                                                    << false << kanji(79) + "_00002.txt" << true;
        QTest::newRow("template text alone too long") << QString(300, u'x') + "$[number]" << "t" << "00003" << ""
                                                      << 4 << false << QString(239, u'x') + "00003.txt" << true;
        QTest::newRow("pdf 0, 84-kanji title") << "" << kanji(84) << kanji(84) << "" << 0 << true
                                               << "N1234AB-" + kanji(78) + ".pdf" << true;
        QTest::newRow("pdf 3, 100-kanji title") << "" << kanji(100) << kanji(100) << "" << 3 << true
                                                << "N1234AB-" + kanji(78) + ".pdf" << true;
        QTest::newRow("pdf no row, 100-kanji title") << "" << kanji(100) << kanji(100) << "" << -1 << true
                                                     << kanji(81) + ".pdf" << true;
        QTest::newRow("pdf template, 100-kanji title") << kDefaultTemplate << kanji(100) << kanji(100) << "" << 4
                                                       << true << "n1234ab__" + kanji(78) + ".pdf" << true;
        QString emoji;
        for (int i = 0; i < 100; ++i)
            emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("type 3, 100 emoji: no pair split") << "" << "t" << "00001" << emoji << 3 << false
                                                          << "N1234AB-00001 " + emoji.left(2 * 57) + ".txt" << true;
        QTest::newRow("cut leaves a blank before the code") << "" << "t" << "00001" << kanji(76) + " " + kanji(10)
                                                            << 2 << false << kanji(76) + " N1234AB-00001.txt" << true;

        // Each part is measured as it stands in the cleaned name, and a key
        // the template repeats counts every time it appears.
        QTest::newRow("90 question marks, 3 bytes each in the name") << "$[title]_$[number]" << QString(90, u'?')
                                                                     << "00001" << "" << 4 << false
                                                                     << QString(79, u'？') + "_00001.txt" << true;
        QTest::newRow("marks before a short title") << "$[title]/$[subtitle]-$[number]"
                                                    << QString(100, QChar(0x202E)) + kanji(10, u'筆') << "00001"
                                                    << kanji(100, u'旅') << 4 << false
                                                    << kanji(10, u'筆') + "／" + kanji(68, u'旅') + "-00001.txt" << true;
        QTest::newRow("title twice, 60 kanji") << "$[title]-$[title]-$[number]" << kanji(60) << "00001" << "" << 4
                                               << false << kanji(39) + "-" + kanji(39) + "-00001.txt" << true;
        // The template's own text goes only when no free text is left, and
        // the number never: each episode keeps a name of its own.
        QTest::newRow("template text, episode 1") << QString(240, u'x') + "$[number]" << "t" << "00001" << "" << 4
                                                  << false << QString(239, u'x') + "00001.txt" << true;
        QTest::newRow("template text, episode 2") << QString(240, u'x') + "$[number]" << "t" << "00002" << "" << 4
                                                  << false << QString(239, u'x') + "00002.txt" << true;
        QTest::newRow("title gone, then template text") << QString(250, u'x') + "$[title]$[number]" << kanji(100)
                                                        << "00001" << "" << 4 << false
                                                        << QString(239, u'x') + "00001.txt" << true;
        // A PDF template that leaves nothing falls back to the novel title,
        // held to the same limit.
        QTest::newRow("pdf, part-title template, 100-kanji title") << "$[subtitle]" << kanji(100) << kanji(100) << ""
                                                                   << 4 << true << kanji(81) + ".pdf" << true;
        QTest::newRow("pdf, number template, 100-kanji title") << "$[number]" << kanji(100) << kanji(100) << "" << 4
                                                               << true << kanji(81) + ".pdf" << true;
    }

    void naming()
    {
        QFETCH(QString, nameTemplate);
        QFETCH(QString, title);
        QFETCH(QString, base);
        QFETCH(QString, part);
        QFETCH(int, type);
        QFETCH(bool, pdf);
        QFETCH(QString, expected);
        QFETCH(bool, cut);
        FileNames::Inputs in = inputs(nameTemplate);
        in.novelTitle = title;
        const FileNames::Name name = FileNames::fileName(in, base, part, type, pdf);
        QCOMPARE(name.fileName, expected);
        const qsizetype bytes = name.fileName.toUtf8().size();
        QVERIFY2(bytes <= SafeName::FileNameLimit, qPrintable(QString::number(bytes)));
        // A cut takes no more than it must: what is left of the last
        // character cut, of a blank or dot behind it, or of a repeated key.
        if (cut)
            QVERIFY2(bytes >= SafeName::FileNameLimit - 6, qPrintable(QString::number(bytes)));
        QVERIFY(name.regexError.isEmpty());
    }

    // Several long values share the cut: values of one length shrink
    // together, a longer one is never left shorter than a shorter one, a
    // value short enough keeps all of it, and the fixed parts stay whole.
    void longValuesShareTheCut_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QList<int>>("left"); // characters left of the writer, the title and the part

        const auto kanji = [](int n, char16_t c) { return QString(n, QChar(c)); };
        const QString marks(100, QChar(0x202E));
        QTest::newRow("three of 100") << kanji(100, u'筆') << kanji(100, u'長') << kanji(100, u'旅')
                                      << QList<int>{26, 26, 25};
        QTest::newRow("writer 40, title and part 60") << kanji(40, u'筆') << kanji(60, u'長') << kanji(60, u'旅')
                                                      << QList<int>{25, 26, 26};
        QTest::newRow("writer 83, title and part 84") << kanji(83, u'筆') << kanji(84, u'長') << kanji(84, u'旅')
                                                      << QList<int>{25, 26, 26};
        QTest::newRow("short writer kept") << kanji(10, u'筆') << kanji(90, u'長') << kanji(90, u'旅')
                                           << QList<int>{10, 34, 33};
        QTest::newRow("writer of marks and 10 kanji") << marks + kanji(10, u'筆') << kanji(100, u'長')
                                                      << kanji(100, u'旅') << QList<int>{10, 34, 33};
        QTest::newRow("longest cut alone") << kanji(100, u'筆') << kanji(20, u'長') << kanji(10, u'旅')
                                           << QList<int>{47, 20, 10};
    }

    void longValuesShareTheCut()
    {
        QFETCH(QString, writer);
        QFETCH(QString, title);
        QFETCH(QString, part);
        QFETCH(QList<int>, left);
        FileNames::Inputs in = inputs(QStringLiteral("$[writer]/$[title]/$[subtitle]-$[number]"));
        in.novelTitle = title;
        in.writerName = writer;
        const QString name = FileNames::fileName(in, QStringLiteral("00042"), part, 4, false).fileName;
        const qsizetype bytes = name.toUtf8().size();
        QVERIFY2(bytes <= SafeName::FileNameLimit && bytes >= SafeName::FileNameLimit - 6, qPrintable(name));
        QVERIFY(name.endsWith(QLatin1String("-00042.txt")));
        const QStringList ends = name.chopped(10).split(QStringLiteral("／"));
        const QStringList starts{SafeName::cleaned(writer), SafeName::cleaned(title), SafeName::cleaned(part)};
        QCOMPARE(ends.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(starts[i].startsWith(ends[i]), qPrintable(ends[i]));
            QCOMPARE(ends[i].size(), left[i]);
        }
        // No value ends shorter than one that started no longer, but for
        // the one character that values of one length may differ by.
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                if (starts[b].size() <= starts[a].size())
                    QVERIFY2(ends[a].size() + 1 >= ends[b].size(), qPrintable(ends[a] + u' ' + ends[b]));
    }

    // The user's expression runs on the joined name; what it adds is cut
    // like the rest, so the name still fits.
    void expressionThatLengthens()
    {
        FileNames::Inputs in = inputs(QStringLiteral("$[title]-$[number]"));
        in.novelTitle = QString(70, QChar(u'長'));
        in.userRegex = true;
        in.userPattern = QStringLiteral("^");
        in.userReplacement = QString(100, u'y');
        const QString name = FileNames::fileName(in, QStringLiteral("00001"), QString(), 4, false).fileName;
        QCOMPARE(name, QString(100, u'y') + QString(46, QChar(u'長')) + "-00001.txt");
    }

    void userExpression_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");

        // Template "$[title]-$[number]" with the title 「Star Story 12」.
        QTest::newRow("ignores case") << "STORY" << "Tale" << 4 << "Star Tale 12-00001.txt";
        QTest::newRow("yen is the escape") << "¥d+" << "#" << 4 << "Star Story #-#.txt";
        QTest::newRow("backslash stays one") << "\\s" << "_" << 4 << "Star_Story_12-00001.txt";
        QTest::newRow("back reference") << "(Star) (Story)" << "\\2 \\1" << 4 << "Story Star 12-00001.txt";
        QTest::newRow("template type only") << "Star" << "X" << 0 << "N1234AB-00001.txt";
        QTest::newRow("replacement may not escape") << "Story" << "../x" << 4 << "Star ..／x 12-00001.txt";
    }

    void userExpression()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, replacement);
        QFETCH(int, type);
        QFETCH(QString, expected);
        FileNames::Inputs in = inputs(QStringLiteral("$[title]-$[number]"));
        in.novelTitle = QStringLiteral("Star Story 12");
        in.userRegex = true;
        in.userPattern = pattern;
        in.userReplacement = replacement;
        QCOMPARE(FileNames::fileName(in, QStringLiteral("00001"), QString(), type, false).fileName, expected);
        in.userRegex = false;
        QVERIFY(!FileNames::fileName(in, QStringLiteral("00001"), QString(), type, false)
                     .fileName.contains(QLatin1String("Tale")));
    }

    // An invalid expression: the engine's message, and the name as if the
    // expression were not there (never ".txt" for every episode).
    void invalidExpressionIsLeftOut()
    {
        FileNames::Inputs in = inputs(kDefaultTemplate);
        in.userRegex = true;
        in.userPattern = QStringLiteral("(unclosed");
        in.userReplacement = QStringLiteral("x");
        const FileNames::Name name = FileNames::fileName(in, QStringLiteral("00009"), QString(), 4, false);
        QCOMPARE(name.fileName, QStringLiteral("n1234ab_00009_星の話.txt"));
        QVERIFY(!name.regexError.isEmpty());
        QCOMPARE(name.regexError, QRegularExpression(QStringLiteral("(unclosed")).errorString());
    }

    void hostileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // empty: only the general checks

        QTest::newRow("climb") << "../逃げる" << "／逃げる";
        QTest::newRow("climb inside") << "作者/../Ａ" << "作者／..／Ａ";
        QTest::newRow("dot dot") << ".." << "_";
        QTest::newRow("dot") << "." << "_";
        QTest::newRow("empty") << "" << "_";
        QTest::newRow("blanks and dots") << "  . .  " << "_";
        QTest::newRow("NUL") << QString::fromUtf16(u"a\0b", 3) << "ab";
        QTest::newRow("controls") << QString::fromUtf8("a\tb\nc\x7f\xc2\x85" "d\x01") << "a b c d";
        QTest::newRow("table") << "\\/?:*\"><|" << "＼／？：＊”＞＜｜";
        QTest::newRow("edges") << "  .hidden name...  " << "hidden name";
        QTest::newRow("absolute") << "/etc/passwd" << "／etc／passwd";
        QTest::newRow("windows drive") << "C:\\Windows" << "C：＼Windows";
        // Marks that would show the name in another order go; the joiner of
        // emoji sequences stays.
        QTest::newRow("right-to-left override") << QString::fromUtf16(u"\u202Eあ.txt") << "あ.txt";
        QTest::newRow("every bidirectional control")
            << QString::fromUtf16(u"a\u200Eb\u200Fc\u202Ad\u202Be\u202Cf\u202Dg\u202Eh\u2066i\u2067j\u2068k\u2069l")
            << "abcdefghijkl";
        QTest::newRow("byte-order mark") << QString::fromUtf16(u"\uFEFF星\uFEFFの話") << "星の話";
        QTest::newRow("controls at the edges") << QString::fromUtf16(u"\u202E .話. \u2069") << "話";
        QTest::newRow("only controls") << QString::fromUtf16(u"\u202E\uFEFF") << "_";
        QTest::newRow("emoji joiner kept") << QString::fromUtf16(u"家族\U0001F468\u200D\U0001F469")
                                           << QString::fromUtf16(u"家族\U0001F468\u200D\U0001F469");
        QTest::newRow("300 kanji") << QString(300, QChar(u'漢')) << QString(83, QChar(u'漢'));
        QString emoji;
        for (int i = 0; i < 70; ++i)
            emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("70 emoji") << emoji << emoji.left(62 * 2);
        QTest::newRow("cut before a blank") << QString(249, u'a') + QStringLiteral(" b") << QString(249, u'a');
        QTest::newRow("cut before dots") << QString(248, u'a') + QStringLiteral("...b") << QString(248, u'a');
    }

    // Every hostile name becomes one child of its folder, on the real file
    // system, and cleaning it again changes nothing.
    void hostileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString safe = SafeName::component(name);
        verifyHarmless(safe);
        if (!expected.isEmpty())
            QCOMPARE(safe, expected);
        QCOMPARE(SafeName::component(safe), safe);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = QDir(dir.path()).filePath(safe);
        QVERIFY(SafeName::isInside(dir.path(), path));
        QFile file(path + QStringLiteral(".txt"));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        file.close();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{safe + ".txt"});
    }

    // The same names arriving through the template, the part title or the
    // PDF title.
    void hostileValuesInFileNames()
    {
        const QString hostile[] = {QStringLiteral("../逃げる"), QStringLiteral(".."), QStringLiteral("a/../../b"),
                                   QString(300, QChar(u'漢')), QString::fromUtf16(u"x\0y", 3)};
        for (const QString &value : hostile) {
            FileNames::Inputs in = inputs(QStringLiteral("$[title]$[writer]$[subtitle]"));
            in.novelTitle = value;
            in.writerName = value;
            for (int type = -1; type <= 5; ++type) {
                for (bool pdf : {false, true}) {
                    const QString name = FileNames::fileName(in, pdf ? value : QStringLiteral("00001"),
                                                             value, type, pdf).fileName;
                    QVERIFY(name.endsWith(pdf ? QLatin1String(".pdf") : QLatin1String(".txt")));
                    verifyHarmless(name.chopped(4), SafeName::FileNameLimit - 4);
                    QVERIFY(name.toUtf8().size() <= 255);
                    QVERIFY(SafeName::isInside(QStringLiteral("/novels/w/t"),
                                               QStringLiteral("/novels/w/t/") + name));
                }
            }
        }
    }

    // Names a server gives go through the same rules: a long one keeps its
    // extension, a reordering mark cannot disguise it.
    void serverNames_data()
    {
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("expected");
        QTest::newRow("100-kanji name") << ("attachment; filename=\"" + QString(100, QChar(u'長')).toUtf8() + ".pdf\"")
                                        << QString(82, QChar(u'長')) + ".pdf";
        QTest::newRow("long name, long tail") << ("attachment; filename=" + QByteArray(260, 'a') + "." + QByteArray(20, 'b'))
                                              << QString(250, u'a');
        QTest::newRow("right-to-left override")
            << QByteArray("attachment; filename=\"\xE2\x80\xAEtxt.exe\"") << QStringLiteral("txt.exe");
    }
    void serverNames()
    {
        QFETCH(QByteArray, disposition);
        QFETCH(QString, expected);
        const QString name = DownloadNames::fromDisposition(disposition);
        QCOMPARE(name, expected);
        QVERIFY(name.toUtf8().size() <= SafeName::MaxBytes);
    }

    void isInside_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inside");
        QTest::newRow("child") << "/a/b" << "/a/b/c.txt" << true;
        QTest::newRow("grandchild") << "/a/b/" << "/a/b/c/d" << true;
        QTest::newRow("itself") << "/a/b" << "/a/b" << false;
        QTest::newRow("itself with slash") << "/a/b" << "/a/b/" << false;
        QTest::newRow("climbs out") << "/a/b" << "/a/b/../c" << false;
        QTest::newRow("climbs back in") << "/a/b" << "/a/b/../b/c" << true;
        QTest::newRow("prefix sibling") << "/a/b" << "/a/bc/d" << false;
        QTest::newRow("dot only") << "/a/b" << "/a/b/./." << false;
        QTest::newRow("root folder") << "/" << "/x" << true;
        QTest::newRow("empty path") << "/a/b" << "" << false;
        QTest::newRow("empty folder") << "" << "/a/b" << false;
    }

    void isInside()
    {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        QFETCH(bool, inside);
        QCOMPARE(SafeName::isInside(folder, path), inside);
    }

    void tidy_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("leading") << "【完結】星の話" << "星の話";
        QTest::newRow("trailing") << "星の話【書籍化】" << "星の話";
        QTest::newRow("not a status") << "【悲報】星の話" << "【悲報】星の話";
        QTest::newRow("numbers") << "星の話【1/2】" << "星の話【1/2】";
        QTest::newRow("word after the group") << "【外伝】完結編" << "【外伝】完結編";
        QTest::newRow("both") << "【連載版】星の話【完結済】" << "星の話";
        QTest::newRow("blank kept for the cleanup") << "【連載】 星の話" << " 星の話";
        QTest::newRow("repeated group") << "A【完結】B【完結】" << "A";
        QTest::newRow("letter case") << "【10万pv突破】星の話" << "星の話";
        QTest::newRow("only open") << "【完結 星の話" << "【完結 星の話";
        QTest::newRow("middle group") << "星【完結】の話" << "星【完結】の話";
        // Tidying must not leave a folder without a name.
        QTest::newRow("nothing left") << "【完結】" << "【完結】";
        QTest::newRow("blank left") << "【完結】 【連載中】" << "【完結】 【連載中】";
    }

    void tidy()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(FileNames::tidyTitle(title), expected);
    }

    void statusWords()
    {
        const char *const words[] = {"完結", "連載", "更新", "書籍", "コミカライズ", "再開", "発売", "ストック", "万PV",
                                     "コミック", "予定", "投稿", "終了", "アニメ", "進行", "開始", "中断", "執筆"};
        for (const char *word : words)
            QVERIFY2(FileNames::hasStatusWord(QStringLiteral("x") + QString::fromUtf8(word) + "y"), word);
        QVERIFY(FileNames::hasStatusWord(QStringLiteral("１０万pv")));
        QVERIFY(!FileNames::hasStatusWord(QStringLiteral("外伝")));
        QVERIFY(!FileNames::hasStatusWord(QString()));
    }

    // The window reads its fields and the settings, and reports an invalid
    // user expression once for the whole run of names, not once per episode.
    void windowNamesAndOneReport()
    {
        TestWindow window;
        ScriptedDesktop desktop;
        window.p_ncode = QStringLiteral("n9999zz");
        window.p_NovelTitle = QStringLiteral("題名");
        window.p_WriterName = QStringLiteral("作者");
        Pref->CustomFileName = QStringLiteral("$[writer]-$[number]");
        Pref->Seikihyogen = 1;
        Pref->SeikihyogenTextKensaku = QStringLiteral("[");
        Pref->SeikihyogenTextOkikae = QString();

        QCOMPARE(window.MP_FileName(QStringLiteral("00001"), QString(), 4, false), QStringLiteral("作者-00001.txt"));
        QCOMPARE(window.MP_FileName(QStringLiteral("00002"), QString(), 4, false), QStringLiteral("作者-00002.txt"));
        QCOMPARE(window.MP_FileName(QStringLiteral("00003"), QString(), 0, false), QStringLiteral("N9999ZZ-00003.txt"));
        QCOMPARE(desktop.shown, QStringList{QRegularExpression(QStringLiteral("[")).errorString()});

        // A working expression, then a new mistake: reported again.
        Pref->SeikihyogenTextKensaku = QStringLiteral("作者");
        Pref->SeikihyogenTextOkikae = QStringLiteral("著者");
        QCOMPARE(window.MP_FileName(QStringLiteral("00004"), QString(), 4, false), QStringLiteral("著者-00004.txt"));
        Pref->SeikihyogenTextKensaku = QStringLiteral("(");
        window.MP_FileName(QStringLiteral("00005"), QString(), 4, false);
        window.MP_FileName(QStringLiteral("00006"), QString(), 4, false);
        QCOMPARE(desktop.shown.size(), 2);

        // The operation itself behaves the same way.
        QCOMPARE(window.MP_RegEX(QStringLiteral("abc"), QStringLiteral("("), QStringLiteral("x"), false),
                 QStringLiteral("abc"));
        QCOMPARE(desktop.shown.size(), 2);
        QCOMPARE(window.MP_RegEX(QStringLiteral("aBc"), QStringLiteral("b"), QStringLiteral("x"), false),
                 QStringLiteral("axc"));
        QCOMPARE(window.MP_RegEX(QStringLiteral("aBc"), QStringLiteral("b"), QStringLiteral("x"), true),
                 QStringLiteral("aBc"));

        *Pref = prefa();
    }

    void windowFolderNames()
    {
        TestWindow window;
        QCOMPARE(window.MP_Rep_FileName(QStringLiteral("  a/b:c  "), QString()), QStringLiteral("a／b：c"));
        QCOMPARE(window.MP_Rep_FileName(QString(), QString()), QString());
        // Nothing usable left is no name at all, so a part title of blanks or
        // dots names its episode as an empty one would.
        for (const char *blank : {"..", " . . ", "\xE3\x80\x80.\xE2\x80\xAE"})
            QCOMPARE(window.MP_Rep_FileName(QString::fromUtf8(blank), QString()), QString());
        QCOMPARE(window.MP_HozonFoloderNovelTitleNameHenkan(QStringLiteral("【完結】星の話")), QStringLiteral("星の話"));
        QVERIFY(window.MP_TitleNamemyCheck(QStringLiteral("連載中")));
    }
};

QTEST_MAIN(FileNamesTest)
#include "tst_filenames.moc"
