/*
 * Qt tests of text helpers: HTMLTAGmodule::MG_HTMLtoTEXT turning HTML into plain text, its order
 * relative to HTMLEntities::UnescapeHTML, three ZenHan width conversions and myglobal::MG_textcon.
 * Each data table feeds a slot comparing one call per column with its expected string.
 */
#include "util/HTMLEntities.h"
#include "util/HTMLTAGmodule.h"
#include "util/ZenHan.h"
#include "util/myglobal.h"

#include <QtTest>

class TextTest : public QObject
{
    Q_OBJECT

private slots:
    void htmlToText_data();
    void htmlToText();
    void spacesGoBeforeReferencesAreDecoded();
    void widthConversion_data();
    void widthConversion();
    void textconIsIdentity_data();
    void textconIsIdentity();
};

void TextTest::htmlToText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << "" << "";
    QTest::newRow("br") << "a<br>b" << "a\nb";
    // Only the exact lower-case "<br>" becomes a line break; other spellings are stripped as
    // ordinary tags.
    QTest::newRow("BR is only a tag") << "a<BR>b" << "ab";
    QTest::newRow("self-closing br is only a tag") << "a<br />b" << "ab";
    QTest::newRow("list, nothing trimmed") << "<ul><li>x</li></ul>" << "\n\nx\n\n";
    // Each bare "<p>" and "</p>" gives a line break, and nothing is trimmed from the ends.
    QTest::newRow("paragraphs") << "<p>a</p><p>b</p>" << "\na\n\nb\n";
    QTest::newRow("p with attributes is only a tag") << "<p class=\"x\">a" << "a";
    // Whitespace, including CR LF, tab and the ideographic space, is removed, not turned into one
    // space.
    QTest::newRow("raw line break joins") << "one\r\ntwo" << "onetwo";
    QTest::newRow("tab joins") << "one\ttwo" << "onetwo";
    QTest::newRow("space joins") << "one two" << "onetwo";
    QTest::newRow("ideographic space joins") << "一　　二" << "一二";
    QTest::newRow("head block in capitals") << "<HEAD><title>t</title></HEAD>x" << "x";
    QTest::newRow("header element goes whole") << "<header>menu</header>x" << "x";
    QTest::newRow("script with >") << "<script>if(a>b)f();</script>x" << "x";
    QTest::newRow("comment") << "a<!-- note -->b" << "ab";
    // The "<p>" inside breaks the script block apart, so its text stays and only the tags go.
    QTest::newRow("script holding p is split") << "<script>a<p>b</script>x" << "a\nbx";
    // Traced: "<br>" becomes a line break first, then the comment ends at the first '>', leaving "
    // x -->c", whose spaces are removed.
    QTest::newRow("comment holding br ends at its first >") << "<!-- a<br>b > x -->c" << "x-->c";
    // Text from '<' to '>' goes even with spaces inside; a '<' with no later '>' stays.
    QTest::newRow("stray angle brackets") << "a < b > c" << "ac";
    QTest::newRow("lone less-than stays") << "a<b" << "a<b";
    QTest::newRow("tag spanning a marker") << "<a\nhref=x>y</a>" << "y";
    QTest::newRow("references left alone") << "&lt;b&gt;&nbsp;" << "&lt;b&gt;&nbsp;";
    QTest::newRow("synopsis") << "<div>\n  第一話　の<br>\n あらすじ</div>" << "第一話の\nあらすじ";
}

void TextTest::htmlToText()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(HTMLTAGmodule::MG_HTMLtoTEXT(html), expected);
}

void TextTest::spacesGoBeforeReferencesAreDecoded()
{
    // The raw space is removed first, giving "ab&nbsp;c&#032;d"; the spaces decoded afterwards
    // survive.
    const QString text = HTMLTAGmodule::MG_HTMLtoTEXT(QStringLiteral("a b&nbsp;c&#032;d"));
    QCOMPARE(HTMLEntities::UnescapeHTML(text), QStringLiteral("ab c d"));
}

void TextTest::widthConversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("both");

    QTest::newRow("empty") << "" << "" << "" << "";
    QTest::newRow("mixed") << "Ab1. z9"
                           << "Ab１. z９"
                           << "Ａｂ1. ｚ9"
                           << "Ａｂ１. ｚ９";
    // Characters just outside 0-9, A-Z and a-z stay as they are.
    QTest::newRow("edges of the ranges") << "09AZaz@[`{/:"
                                         << "０９AZaz@[`{/:"
                                         << "09ＡＺａｚ@[`{/:"
                                         << "０９ＡＺａｚ@[`{/:";
    QTest::newRow("marks and line ends stay") << "!-.\t\r\n " << "!-.\t\r\n " << "!-.\t\r\n " << "!-.\t\r\n ";
    QTest::newRow("already full width, kana, kanji, half-width katakana")
        << "Ａ１かな漢字ｱ" << "Ａ１かな漢字ｱ" << "Ａ１かな漢字ｱ" << "Ａ１かな漢字ｱ";
    // A surrogate pair must pass unchanged while the ASCII after it still converts.
    QTest::newRow("beyond the BMP") << "\U0001F600a1" << "\U0001F600a１" << "\U0001F600ａ1"
                                    << "\U0001F600ａ１";
}

void TextTest::widthConversion()
{
    QFETCH(QString, text);
    QFETCH(QString, digits);
    QFETCH(QString, letters);
    QFETCH(QString, both);
    QCOMPARE(ZenHan::MG_HankakuToZenkakuSuji(text), digits);
    QCOMPARE(ZenHan::MG_HankakuToZenkakuAB(text), letters);
    QCOMPARE(ZenHan::MG_HankakuToZenkakuSujiAB(text), both);
}

void TextTest::textconIsIdentity_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("digits") << "0123";
    QTest::newRow("japanese") << "第１話　はじまり";
    // MG_textcon is expected to return any input unchanged, even characters outside the encoding
    // this row names.
    QTest::newRow("outside Shift_JIS") << "\U0001F600한";
}

void TextTest::textconIsIdentity()
{
    QFETCH(QString, text);
    QCOMPARE(myglobal::MG_textcon(text), text);
}

QTEST_GUILESS_MAIN(TextTest)
#include "tst_text.moc"
