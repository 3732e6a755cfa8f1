/*
 * Data-driven Qt tests fix the expected output of the URIed encoders. Each _data slot builds a
 * table of named rows, and the slot with the same name without _data runs once per row: it fetches
 * that row's input and compares the encoder's result with the expected string. The rows cover
 * form-value encoding, a yes/no check of whether text can be sent unchanged, path encoding, and a
 * request-target encoder whose integer setting chooses how much gets encoded. A last slot checks a
 * component encoder with fixed strings.
 */
#include "util/URIed.h"

#include <QtTest>

using namespace URIed;

class UrlEncodingTest : public QObject
{
    Q_OBJECT

private slots:
    void formValue_data();
    void formValue();
    void encodeCheck_data();
    void encodeCheck();
    void pathEncoding_data();
    void pathEncoding();
    void requestTarget_data();
    void requestTarget();
    void componentEncoding();
};

void UrlEncodingTest::formValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("digits") << "0123" << "0123";
    QTest::newRow("kept marks") << "A-z_.*" << "A-z_.*";
    QTest::newRow("space") << "a b" << "a+b";
    QTest::newRow("slash") << "/" << "%2F";
    QTest::newRow("plus") << "+" << "%2B";
    QTest::newRow("tilde") << "~" << "%7E";
    // Each escaped unit is two hex digits, so a tab (9) is written with a leading zero as %09.
    QTest::newRow("tab, leading zero") << "\t" << "%09";
    QTest::newRow("empty") << "" << "";
    // URLencode writes the character's code point in hex, not its UTF-8 bytes: U+00E9 gives %E9,
    // U+3042 gives %30%42, and U+1F600 gives %01%F6%00, so the number of escapes grows with the
    // code point.
    QTest::newRow("latin-1 code") << "\u00E9" << "%E9";
    QTest::newRow("hiragana code point") << "あ" << "%30%42";
    QTest::newRow("above FFFF") << "\U0001F600" << "%01%F6%00";
    QTest::newRow("option value") << "yen=1&x" << "yen%3D1%26x";
}

void UrlEncodingTest::formValue()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(URLencode(text), expected);
}

void UrlEncodingTest::encodeCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("safe");

    QTest::newRow("empty") << "" << true;
    QTest::newRow("letters") << "abc" << true;
    QTest::newRow("path") << "/a/b.html" << true;
    // Percent signs count as safe, so text that is already percent-encoded passes as it is.
    QTest::newRow("already encoded") << "%E6%97%A5" << true;
    QTest::newRow("marks in the set") << "!$'()*+,-.:@_" << true;
    // DEL (0x7F) is accepted, but the control 0x01 below is not, so the check is not a plain
    // printable-ASCII test.
    QTest::newRow("DEL") << "a\x7F" << true;
    QTest::newRow("space") << "a b" << false;
    QTest::newRow("question mark") << "a?b" << false;
    QTest::newRow("hash") << "a#b" << false;
    QTest::newRow("equals") << "a=b" << false;
    QTest::newRow("ampersand") << "a&b" << false;
    // Tilde is outside the safe set here, and the path encoder below also turns it into %7E.
    QTest::newRow("tilde") << "a~b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("control") << "a\x01" << false;
    QTest::newRow("non-ASCII") << "a日" << false;
    QTest::newRow("yen sign") << "\u00A5" << false;
    QTest::newRow("half-width katakana") << "\uFF71" << false;
}

void UrlEncodingTest::encodeCheck()
{
    QFETCH(QString, text);
    QFETCH(bool, safe);
    QCOMPARE(MP_EncodeCheck(text), safe);
}

void UrlEncodingTest::pathEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("safe path unchanged") << "/novel/list.html" << "/novel/list.html";
    // Safe text is returned untouched, but once any character needs encoding the percent sign is
    // encoded too: "100% off" has a space, so it becomes 100%25%20off.
    QTest::newRow("already encoded unchanged") << "%E6%97%A5" << "%E6%97%A5";
    QTest::newRow("japanese word") << "日本語" << "%E6%97%A5%E6%9C%AC%E8%AA%9E";
    QTest::newRow("space, slash and tilde") << "/a b/c~d" << "/a%20b/c%7Ed";
    // Only the part before the first question mark is encoded. Query and fragment are copied raw,
    // even spaces and non-ASCII.
    QTest::newRow("query and fragment kept") << "/p?x=1&y=2#top" << "/p?x=1&y=2#top";
    QTest::newRow("path encoded, query not") << "/日?q=日 本" << "/%E6%97%A5?q=日 本";
    // Input is split on ? and #. Empty query pieces between question marks are dropped, text after
    // a second hash is lost, and an empty fragment disappears with its hash. A trailing "?" and
    // "?#f" are kept.
    QTest::newRow("second hash drops the rest") << "a#b#c" << "a#b";
    QTest::newRow("double question mark") << "p??q" << "p?q";
    QTest::newRow("trailing question mark") << "p?" << "p?";
    QTest::newRow("question mark, empty fragment") << "p?#f" << "p?#f";
    QTest::newRow("query pieces joined") << "p?a?b??c" << "p?a?b?c";
    QTest::newRow("empty fragment dropped") << "a b#" << "a%20b";
    QTest::newRow("percent encoded when not safe") << "100% off" << "100%25%20off";
    // Stars are never encoded, whether next to a slash, repeated, or followed by "7e".
    QTest::newRow("star next to slash") << "/a*/b c" << "/a*/b%20c";
    QTest::newRow("stars stay stars") << "*** x" << "***%20x";
    QTest::newRow("star-7E stays") << "*7e x" << "*7e%20x";
    // The colon is encoded, so a full address becomes http%3A//h/a%20b. Callers should pass only
    // the path part.
    QTest::newRow("whole address") << "http://h/a b" << "http%3A//h/a%20b";
}

void UrlEncodingTest::pathEncoding()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(MG_URLencode_UTF8(text), expected);
}

void UrlEncodingTest::requestTarget_data()
{
    QTest::addColumn<qint64>("setting");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Setting 0 leaves the text alone, 1 encodes only spaces, and 2 matches MG_URLencode_UTF8. Any
    // other value, including negatives, gives an empty result.
    QTest::newRow("0: unchanged") << qint64(0) << "/a b/日~" << "/a b/日~";
    QTest::newRow("1: spaces") << qint64(1) << "/a b/c d" << "/a%20b/c%20d";
    QTest::newRow("1: nothing else") << qint64(1) << "/日~" << "/日~";
    QTest::newRow("2: path encoding") << qint64(2) << "/a b/日?x=1" << "/a%20b/%E6%97%A5?x=1";
    QTest::newRow("other: empty") << qint64(3) << "/a" << "";
    QTest::newRow("negative: empty") << qint64(-1) << "/a" << "";
}

void UrlEncodingTest::requestTarget()
{
    QFETCH(qint64, setting);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(MG_URLEncode(text, setting), expected);
    // The QByteArray overload must give the same bytes as the QString overload on the UTF-8 form.
    QCOMPARE(MG_URLEncode(text.toUtf8(), setting), expected.toUtf8());
}

void UrlEncodingTest::componentEncoding()
{
    // MG_URLEncode2 keeps letters, digits and star. It writes a space as %20 rather than "+" and
    // encodes %, &, +, = and @. Non-ASCII goes out as UTF-8 bytes, unlike URLencode.
    QCOMPARE(MG_URLEncode2(QStringLiteral("AZaz09*")), QStringLiteral("AZaz09*"));
    QCOMPARE(MG_URLEncode2(QStringLiteral("a b%&+=")), QStringLiteral("a%20b%25%26%2B%3D"));
    QCOMPARE(MG_URLEncode2(QStringLiteral("user@example.jp")), QStringLiteral("user%40example.jp"));
    QCOMPARE(MG_URLEncode2(QStringLiteral("日")), QStringLiteral("%E6%97%A5"));
}

QTEST_GUILESS_MAIN(UrlEncodingTest)
#include "tst_urlencoding.moc"
