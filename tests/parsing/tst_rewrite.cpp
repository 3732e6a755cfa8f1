// The in-place rewrite of received episode files, byte for byte.
#include "ScriptedDesktop.h"
#include "TestWindow.h"

#include "parsing/InPlaceRewrite.h"
#include "util/HTMLEntities.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

QByteArray utf8(const char *text)
{
    return QByteArray(text);
}

// What the rewrite means, on decoded text: the three replacements, then the
// references decoded.
QString model(QString text)
{
    text.replace(QStringLiteral("《"), QStringLiteral("≪"));
    text.replace(QStringLiteral("》"), QStringLiteral("≫"));
    text.replace(QStringLiteral("［＃"), QStringLiteral("［#"));
    return HTMLEntities::UnescapeHTML(text);
}

// Empty when the rewrite of ISO-2022-JP bytes reads as the rewrite of what
// the bytes read, replacement characters included; else what went wrong.
QString isoMisreading(const QByteArray &input)
{
    const char *name = encoderName(TextCode::Iso2022Jp);
    QStringDecoder before(name, QStringConverter::Flag::Stateless);
    const QString expected = model(before.decode(input));
    const QByteArray output = InPlaceRewrite::rewrite(input, TextCode::Iso2022Jp);
    QStringDecoder after(name, QStringConverter::Flag::Stateless);
    const QString read = after.decode(output);
    if (read == expected)
        return QString();
    return input.toHex(' ') + " gives " + output.toHex(' ') + ", which reads " + read + " instead of " + expected;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

Q_DECLARE_METATYPE(TextCode)

class RewriteTest : public QObject
{
    Q_OBJECT

private slots:
    void bytes_data()
    {
        QTest::addColumn<TextCode>("code");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");

        const TextCode u8 = TextCode::Utf8;
        QTest::newRow("utf8 ruby and annotation")
            << u8 << utf8("|漢字《かんじ》を［＃ここから２字下げ］\r\n")
            << utf8("|漢字≪かんじ≫を［#ここから２字下げ］\r\n");
        QTest::newRow("utf8 twice in a row") << u8 << utf8("《《》》") << utf8("≪≪≫≫");
        QTest::newRow("utf8 sharps that stay") << u8 << utf8("［#a＃b［c＃［") << utf8("［#a＃b［c＃［");
        QTest::newRow("utf8 bracket before annotation") << u8 << utf8("［［＃") << utf8("［［#");
        // Byte-order mark, line ends, invalid and cut-off sequences stay.
        QTest::newRow("utf8 other bytes kept")
            << u8 << hex("efbbbf e3808a 0d0a ff fec3 0a0d e3808b e380")
            << hex("efbbbf e289aa 0d0a ff fec3 0a0d e289ab e380");
        QTest::newRow("utf8 lone continuation") << u8 << hex("80 bc e3808a") << hex("80 bc e289aa");
        QTest::newRow("utf8 references")
            << u8 << utf8("&amp; &amp;lt; &#039; &#39; &#12354; &#x41; &foo; &hellip; &a;")
            << utf8("& < ' &#39; &#12354; &#x41; foo … a");
        QTest::newRow("utf8 references in Japanese") << u8 << utf8("台詞&quot;本文&quot;です《&lt;》")
                                                     << utf8("台詞\"本文\"です≪<≫");
        QTest::newRow("utf8 reference is decoded once replaced") << u8 << utf8("&#038;#039;x") << utf8("'x");
        QTest::newRow("utf8 empty") << u8 << QByteArray() << QByteArray();

        const TextCode sj = TextCode::ShiftJis;
        QTest::newRow("sjis three replacements") << sj << hex("8173 82a0 8174 816d 8194 82a2")
                                                 << hex("81e1 82a0 81e2 816d 23 82a2");
        // "刀" is 93 81: its trail byte and the "s" after it are not "《".
        QTest::newRow("sjis trail byte trap") << sj << hex("9381 73 9381 74") << hex("9381 73 9381 74");
        QTest::newRow("sjis trail byte before sharp") << sj << hex("9381 6d 8194") << hex("9381 6d 8194");
        QTest::newRow("sjis invalid bytes kept") << sj << hex("ff 80 a0 fd 8173 810a 8174 81")
                                                 << hex("ff 80 a0 fd 81e1 810a 81e2 81");
        QTest::newRow("sjis half-width kana") << sj << hex("b1 8173 df") << hex("b1 81e1 df");
        QTest::newRow("sjis references") << sj << QByteArray("\x95\x5c&amp;&hellip;&trade;")
                                         << QByteArray("\x95\x5c&\x81\x63&#8482;");

        const TextCode euc = TextCode::EucJp;
        QTest::newRow("euc three replacements") << euc << hex("a1d4 a4a2 a1d5 a1ce a1f4")
                                                << hex("a2e3 a4a2 a2e4 a1ce 23");
        // "ぁ" A4 A1 then a kanji D4 A1; a JIS X 0212 character 8F A1 D4.
        QTest::newRow("euc trail byte trap") << euc << hex("a4a1 d4a1 8fa1d4 a1ce") << hex("a4a1 d4a1 8fa1d4 a1ce");
        QTest::newRow("euc kana and invalid") << euc << hex("8eb1 a1d4 ff 8e") << hex("8eb1 a2e3 ff 8e");
        QTest::newRow("euc references") << euc << QByteArray("&lt;&hellip;") << hex("3c a1c4");

        const TextCode u16 = TextCode::Utf16LE;
        QTest::newRow("utf16 three replacements, mark kept")
            << u16 << hex("fffe 0a30 4100 0b30 3bff 03ff 0d00 0a00")
            << hex("fffe 6a22 4100 6b22 3bff 2300 0d00 0a00");
        // The bytes 0A 30 across two code units are not "《".
        QTest::newRow("utf16 whole units only") << u16 << hex("410a 3000") << hex("410a 3000");
        QTest::newRow("utf16 references and odd byte")
            << u16 << hex("2600 6100 6d00 7000 3b00 0a30 26") << hex("2600 6a22 26");

        const TextCode jis = TextCode::Iso2022Jp;
        QTest::newRow("jis brackets") << jis << hex("1b2442 2154 3441 2155 1b2842") << hex("1b2442 2263 3441 2264 1b2842");
        // "#" needs ASCII, and the two-byte set comes back after it.
        QTest::newRow("jis annotation") << jis << hex("1b2442 214e 2174 3441 1b2842")
                                        << hex("1b2442 214e 1b2842 23 1b2442 3441 1b2842");
        QTest::newRow("jis annotation before a switch") << jis << hex("1b2440 214e 2174 1b2842 61")
                                                        << hex("1b2440 214e 1b2842 23 1b2842 61");
        QTest::newRow("jis reference to kanji") << jis << QByteArray("a&hellip;b") << hex("61 1b2442 2144 1b2842 62");
        QTest::newRow("jis kanji bytes spelling a reference")
            << jis << hex("1b2442 2641 3b21 1b2842 26413b") << hex("1b2442 2641 3b21 1b2842 41");
        QTest::newRow("jis other two-byte set") << jis << hex("1b242844 2154 1b2842") << hex("1b242844 2154 1b2842");
        // JIS-Roman has the yen sign at 5C: a decoded backslash goes in ASCII.
        QTest::newRow("jis roman") << jis << QByteArray("\x1b(Ja&amp;&#092; \x1b(J&#092;")
                                   << QByteArray("\x1b(Ja\x1b(B&\\\x1b(J \x1b(B\\\x1b(J");
        // A decoded text that designates a set of its own replaces the Roman
        // designation before it, and Roman comes back in place of ASCII at its
        // end: never one escape sequence right after another.
        QTest::newRow("jis roman, reference that shifts by itself")
            << jis << QByteArray("\x1b(J&yen;&#092;~") << QByteArray("\x1b(J\\\x1b(B\\\x1b(J~");
        // A line end returns to ASCII by itself: no set is designated before it.
        QTest::newRow("jis annotation at a line end") << jis << hex("1b2442 214e 2174 0d0a 41")
                                                      << hex("1b2442 214e 1b2842 23 0d0a 41");
        // At the end of the text "#" ends it in ASCII, with no set designated after it.
        QTest::newRow("jis annotation at the end") << jis << hex("1b2442 214e 2174") << hex("1b2442 214e 1b2842 23");
        // No escape sequence right after another, which decoders refuse.
        QTest::newRow("jis no back-to-back escapes") << jis << hex("1b2442 214e 1b2842 26 68656c6c6970 3b 1b2442 2154 1b2842")
                                                     << hex("1b2442 214e 1b2442 2144 1b2442 2263 1b2842");
        QTest::newRow("jis kana bytes") << jis << QByteArray("\x1b(I&amp;\x1b(B") << QByteArray("\x1b(I&amp;\x1b(B");
        QTest::newRow("jis not representable") << jis << QByteArray("&trade;&amp;") << QByteArray("&#8482;&");
    }

    void bytes()
    {
        QFETCH(TextCode, code);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        QCOMPARE(InPlaceRewrite::rewrite(input, code).toHex(' '), expected.toHex(' '));
    }

    // ISO-2022-JP as the decoder reads it: the file must read, after the
    // rewrite, as the rewrite of what it read before. Every line end (CR or
    // LF) returns to ASCII from the two-byte sets and half-width kana;
    // JIS-Roman stays. An escape sequence that keeps the characters where
    // they were parts neither a reference nor "［＃".
    void isoReadsAsTheDecoderReads_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("decoded"); // how the input reads
        const QString kanji = QStringLiteral("亜");
        QTest::newRow("ASCII after the line is not an annotation")
            << hex("1b2442 4268 3021 4f43 6a69 7073 0a 4a42 214e 2174 32")
            << QStringLiteral("第亜話裼頌\nJB!N!t2");
        for (const char *end : {"0a", "0d0a", "0d"}) {
            const QString lineEnd = QString::fromLatin1(QByteArray::fromHex(end));
            QTest::newRow(qPrintable(QStringLiteral("ASCII after %1 is not a ruby bracket").arg(end)))
                << hex("1b2442 3021") + hex(end) + "!T!U" << kanji + lineEnd + QStringLiteral("!T!U");
            QTest::newRow(qPrintable(QStringLiteral("reference after %1 is decoded").arg(end)))
                << hex("1b2442 3021") + hex(end) + "&amp;" << kanji + lineEnd + QStringLiteral("&amp;");
        }
        QTest::newRow("reference after a half-width kana line")
            << QByteArray("\x1b(I1\n&amp;") << QStringLiteral("ｱ\n&amp;");
        QTest::newRow("JIS-Roman goes on past the line end")
            << QByteArray("\x1b(Ja\n&#092;~") << QStringLiteral("a\n&#092;‾");
        QTest::newRow("lines that end in ASCII")
            << hex("1b2442 2154 1b2842 0d0a 1b2442 2155 1b2842 0a 266c743b")
            << QStringLiteral("《\r\n》\n&lt;");

        QTest::newRow("reference across a repeated ASCII designation")
            << QByteArray("&am\x1b(Bp;") << QStringLiteral("&amp;");
        QTest::newRow("reference from ASCII into JIS-Roman")
            << QByteArray("&\x1b(Jyen;~") << QStringLiteral("&yen;‾");
        QTest::newRow("reference from JIS-Roman into ASCII")
            << QByteArray("\x1b(J&#09\x1b(B2;\\") << QStringLiteral("&#092;\\");
        QTest::newRow("reference from JIS-Roman designated right before it")
            << QByteArray("\x1b(J&yen;&t\x1b(Bflt;") << QStringLiteral("&yen;&tflt;");
        QTest::newRow("ESC ( H reads as JIS-Roman")
            << QByteArray("\x1b(H&lt;\\") << QStringLiteral("&lt;¥");
        QTest::newRow("annotation across a repeated two-byte designation")
            << hex("1b2442 214e 1b2440 2174 3021") << QStringLiteral("［＃亜");
        QTest::newRow("two designations between are an error, not an annotation")
            << hex("1b2442 214e 1b2442 1b2442 2174") << QStringLiteral("［\uFFFD＃");

        // Escape sequences the decoder does not take as designations: one it
        // knows but refuses is one error that changes no set; any other ESC
        // is an error by itself, and what follows it is read as characters.
        const QString bad(QChar::ReplacementCharacter);
        QTest::newRow("unknown designation, then letters")
            << hex("26736563743b 1b286c 6162") << "&sect;" + bad + "(lab";
        QTest::newRow("refused designation keeps the two-byte set")
            << hex("1b2442 214e 2174 1b242844 3021 1b2842") << "［＃" + bad + kanji;
        QTest::newRow("a line end does not end an escape")
            << hex("78 1b28 0a 26616d703b") << "x" + bad + "(\n&amp;";
        QTest::newRow("an ESC does not end an escape")
            << hex("1b28 1b2842 26616d703b") << bad + "(&amp;";
        QTest::newRow("JIS X 0213 is no designation here")
            << hex("1b24284f 2154 2155") << bad + "$(O!T!U";
        QTest::newRow("ESC O is read whole") << hex("1b4f 26616d703b") << bad + "&amp;";
        QTest::newRow("ESC & @ designates JIS X 0208") << hex("1b2640 2154 2155 1b2842") << QStringLiteral("《》");
        QTest::newRow("reference that designates, after a refused designation")
            << hex("1b2441 26736563743b") << bad + "&sect;";
        // Decoded text must not complete the escape of an ESC read alone.
        QTest::newRow("decoded letter after ESC (") << QByteArray("\x1b(&#066;a") << bad + "(&#066;a";
        QTest::newRow("decoded ampersand after ESC, then @") << QByteArray("\x1b&amp;@") << bad + "&amp;@";
        QTest::newRow("a line end read with the byte before it ends no line")
            << hex("1b2442 3021 24 0a 2154") << QStringLiteral("亜") + bad + QStringLiteral("《");
        QTest::newRow("broken character before a designation, then a reference")
            << hex("1b2442 30 1b2842 26616d703b") << bad + "&amp;";
        QTest::newRow("decoded ampersand after ESC in JIS-Roman")
            << QByteArray("\x1b(Ja\x1b&amp;@") << "a" + bad + "&amp;@";
    }

    void isoReadsAsTheDecoderReads()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, decoded);
        const TextCode jis = TextCode::Iso2022Jp;
        // Stateless: a character cut off at the end is an error too.
        QStringDecoder before(encoderName(jis), QStringConverter::Flag::Stateless);
        QCOMPARE(QString(before.decode(input)), decoded);
        QCOMPARE(before.hasError(), decoded.contains(QChar::ReplacementCharacter));
        const QByteArray output = InPlaceRewrite::rewrite(input, jis);
        QStringDecoder after(encoderName(jis), QStringConverter::Flag::Stateless);
        const QString read = after.decode(output);
        QVERIFY2(read == model(decoded), qPrintable(output.toHex(' ') + " reads " + read));
        QCOMPARE(after.hasError(), decoded.contains(QChar::ReplacementCharacter));
    }

    // Every escape sequence of up to four bytes that the decoder knows, its
    // prefixes, and their neighbours, in each set, before text that the
    // rewrite changes: the output reads as the rewrite of what the input
    // reads, replacement characters included.
    void everyEscapeReadsAsTheDecoderReads()
    {
        QByteArray finals;
        for (int b = 0x20; b < 0x80; ++b)
            finals.append(char(b));
        finals.append("\r\n\x1b\x0e\x80", 5);
        finals.append('\0');
        QList<QByteArray> escapes;
        for (const char b : finals)
            escapes << QByteArray("\x1b") + b;
        for (const char *start : {"$", "(", ")", "*", "+", ".", "%", "&"})
            for (const char b : finals)
                escapes << "\x1b" + QByteArray(start) + b;
        for (const char *start : {"$(", "$)", "$*", "$+", "%/"})
            for (const char b : finals)
                escapes << "\x1b" + QByteArray(start) + b;
        // Each set entered with a character after it, so that no escape
        // follows another straight away.
        const QList<QByteArray> sets = {"a", "\x1b(Ja", "\x1b(I1", "\x1b$B0!"};
        const QList<QByteArray> after = {"&#066;x", "&#064;", "&amp;@", "&sect;", "!N!t!T", "\\~"};
        int compared = 0;
        for (const QByteArray &set : sets) {
            for (const QByteArray &escape : escapes) {
                for (const QByteArray &text : after) {
                    const QString wrong = isoMisreading(set + escape + text);
                    if (!wrong.isEmpty())
                        QFAIL(qPrintable(wrong));
                    ++compared;
                }
            }
        }
        QVERIFY(compared > 0);
    }

    // Every pair of bytes that stands where JIS X 0208 expects a character,
    // before text that the rewrite changes: the decoder reads some such
    // pairs as one error, a line end in second place included, and the
    // rewrite must read them alike.
    void everyBytePairInTheTwoByteSet()
    {
        for (int first = 0; first < 256; ++first) {
            for (int second = 0; second < 256; ++second) {
                const QString wrong = isoMisreading("\x1b$B0!" + QByteArray(1, char(first)) + char(second) + "&amp;!T");
                if (!wrong.isEmpty())
                    QFAIL(qPrintable(wrong));
            }
        }
    }

    // Decoding stretch by stretch gives what decoding the whole text gives:
    // random texts built from pieces of references, brackets and text, in
    // every code, against the model applied to the decoded text.
    void agreesWithTheWholeTextModel_data()
    {
        QTest::addColumn<TextCode>("code");
        QTest::newRow("UTF-8") << TextCode::Utf8;
        QTest::newRow("Shift_JIS") << TextCode::ShiftJis;
        QTest::newRow("EUC-JP") << TextCode::EucJp;
        QTest::newRow("UTF-16LE") << TextCode::Utf16LE;
        QTest::newRow("ISO-2022-JP") << TextCode::Iso2022Jp;
    }

    void agreesWithTheWholeTextModel()
    {
        QFETCH(TextCode, code);
        static const char *const pieces[] = {
            "《", "》", "［", "＃", "［＃", "&", "&", "amp", ";", ";", "#", "039", "0", "6", "lt", "gt",
            "&amp;", "&lt;", "&#", "&#038;", "quot", "hellip", "&hellip;", "&nbsp;", "Alpha", "x", "_",
            "本", "文", "ルビ", " ", "\n", "\r\n", "a", "Z", "9", "刀", "s", "ｱ"};
        QRandomGenerator random(20240305);
        int compared = 0;
        for (int sample = 0; sample < 3000; ++sample) {
            QString text;
            const int count = 1 + int(random.bounded(24));
            for (int i = 0; i < count; ++i)
                text += QString::fromUtf8(pieces[random.bounded(int(std::size(pieces)))]);
            const QString expected = model(text);

            if (code == TextCode::Utf8) {
                QCOMPARE(QString::fromUtf8(InPlaceRewrite::rewrite(text.toUtf8(), code)), expected);
                ++compared;
                continue;
            }
            QStringEncoder encoder(encoderName(code));
            const QByteArray input = encoder.encode(text);
            if (encoder.hasError())
                continue; // the input itself cannot be written in this code
            QStringEncoder check(encoderName(code));
            const QByteArray wanted = check.encode(expected);
            if (check.hasError())
                continue; // a decoded reference this code cannot hold: kept as written
            const QByteArray actual = InPlaceRewrite::rewrite(input, code);
            if (code == TextCode::Iso2022Jp) {
                // Escapes may sit elsewhere; the text must be the same.
                QStringDecoder decoder(encoderName(code));
                QCOMPARE(QString(decoder.decode(actual)), expected);
            } else {
                QCOMPARE(actual.toHex(' '), wanted.toHex(' '));
            }
            ++compared;
        }
        QVERIFY2(compared > 1000, "the generator must give mostly comparable samples");
    }

    // Through the window: the code comes from the character-code list.
    void windowRewritesTheFile_data()
    {
        QTest::addColumn<QString>("codeName");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("UTF-8") << "UTF-8" << utf8("《a》&amp;") << utf8("≪a≫&");
        QTest::newRow("small letters select Shift_JIS") << "shift_jis" << hex("8173 61 8174") << hex("81e1 61 81e2");
        QTest::newRow("unknown name is UTF-8") << "Mac Japanese" << hex("8173 e3808a") << hex("8173 e289aa");
        QTest::newRow("JIS") << "JIS" << hex("1b2442 2154 1b2842") << hex("1b2442 2263 1b2842");
        QTest::newRow("nothing to change") << "UTF-8" << utf8("本文\r\n") << utf8("本文\r\n");
        QTest::newRow("empty file") << "UTF-8" << QByteArray() << QByteArray();
    }

    void windowRewritesTheFile()
    {
        QFETCH(QString, codeName);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        TestWindow window;
        ScriptedDesktop desktop;
        window.PopupMenu2->clear();
        window.PopupMenu2->addItems({QStringLiteral("UTF-8"), codeName});
        window.PopupMenu2->setCurrentIndex(1);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("N1234AB-00001.txt"));
        QVERIFY(writeFile(path, input));
        window.MP_AozoraHenkan(path);
        QCOMPARE(readFile(path).toHex(' '), expected.toHex(' '));
        QVERIFY(desktop.shown.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"N1234AB-00001.txt"});
    }

    void windowLeavesAloneWhatIsNotAnEpisode()
    {
        TestWindow window;
        ScriptedDesktop desktop;
        QTemporaryDir dir;

        // No file: nothing shown, nothing made.
        window.MP_AozoraHenkan(QString());
        window.MP_AozoraHenkan(dir.filePath(QStringLiteral("missing.txt")));
        QVERIFY(desktop.shown.isEmpty());
        QVERIFY(QDir(dir.path()).isEmpty());

        // The PDF edition keeps every byte, even ones that look like text.
        const QByteArray pdf = utf8("%PDF-1.4 《》&amp;");
        const QString pdfPath = dir.filePath(QStringLiteral("N1234AB-000My.pdf"));
        QVERIFY(writeFile(pdfPath, pdf));
        window.MP_AozoraHenkan(pdfPath);
        QCOMPARE(readFile(pdfPath), pdf);
        const QString textPath = dir.filePath(QStringLiteral("oddly.txt"));
        QVERIFY(writeFile(textPath, pdf));
        window.p_PDF_DownloadCheck = true;
        window.MP_AozoraHenkan(textPath);
        QCOMPARE(readFile(textPath), pdf);
        QVERIFY(desktop.shown.isEmpty());
    }

    // A write that fails names the file and leaves it as it arrived. The save
    // file's temporary name does not fit beside a name of 250 characters.
    void failedWriteKeepsTheFile()
    {
        TestWindow window;
        ScriptedDesktop desktop;
        QTemporaryDir dir;
        const QString path = dir.filePath(QString(250, u'a'));
        const QByteArray original = utf8("《ルビ》");
        QVERIFY(writeFile(path, original));

        const InPlaceRewrite::FileResult result = InPlaceRewrite::rewriteFile(path, TextCode::Utf8);
        QCOMPARE(result.outcome, InPlaceRewrite::Outcome::WriteFailed);
        QCOMPARE(readFile(path), original);

        window.MP_AozoraHenkan(path);
        QCOMPARE(desktop.shown.size(), 1);
        QVERIFY(desktop.shown.first().startsWith(QLatin1String("Error accessing file.\n")));
        QVERIFY(desktop.shown.first().contains(QDir::toNativeSeparators(path)));
        QCOMPARE(readFile(path), original);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void failedReadIsReportedOnce()
    {
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("locked.txt"));
        if (geteuid() == 0) {
            // Permissions do not stop root; a write-only kernel setting does.
            path = QStringLiteral("/proc/sys/vm/compact_memory");
            QFile probe(path);
            if (!QFileInfo(path).isFile() || probe.open(QIODevice::ReadOnly))
                QSKIP("no unreadable file available");
        } else {
            QVERIFY(writeFile(path, utf8("《》")));
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        }
        TestWindow window;
        ScriptedDesktop desktop;
        window.MP_AozoraHenkan(path);
        QCOMPARE(desktop.shown.size(), 1);
        QVERIFY(desktop.shown.first().startsWith(QLatin1String("Error accessing file.\n")));
        QVERIFY(desktop.shown.first().contains(QDir::toNativeSeparators(path)));
    }
};

QTEST_MAIN(RewriteTest)
#include "tst_rewrite.moc"
