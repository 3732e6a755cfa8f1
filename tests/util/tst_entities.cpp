/*
 * Tests the HTML entity table and its decoder: that the table is filled lazily on the first
 * decode, that each slot holds the expected name and character, that the lookup functions map both
 * ways, and that UnescapeHTML and URIed::MG_DecodeEscapeHTML agree on fixed cases. Random and
 * exhaustive texts are checked against restartingDecoder, a slow reference that searches from the
 * start again after every replacement. Texts built from table names and numbers are checked
 * against Python's html.unescape, and very long runs check that the chained result still comes
 * out.
 */
#include "util/HTMLEntities.h"
#include "util/URIed.h"

#include <QRandomGenerator>
#include <functional>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

using namespace HTMLEntities;

namespace {

// The decoding rule written the slow, obvious way: replace the leftmost
// reference and search again from the start, names first, then numbers.
QString restartingDecoder(QString text)
{
    // A name is one or more word characters, so digits and '_' count but '#' does not; a number is
    // exactly three or four decimal digits.
    static const QRegularExpression named(QStringLiteral("&(\\w+);"));
    static const QRegularExpression numeric(QStringLiteral("&#(\\d{3,4});"));
    // Trace: "&am&p;;" first matches "&p;", which gives "&amp;"; that matches again and gives "&".
    // Searching from the start again is what lets a decoded piece join the text before it.
    for (QRegularExpressionMatch m = named.match(text); m.hasMatch(); m = named.match(text))
        text.replace(m.capturedStart(), m.capturedLength(), ReverseHTMLCharacter(m.captured(1)));
    // Numbers are decoded only after every name is done, so "&#038;lt;" becomes "&lt;" and stays,
    // while "&amp;#039;" reaches "'" because the name pass leaves "&#039;" for this pass.
    for (QRegularExpressionMatch m = numeric.match(text); m.hasMatch(); m = numeric.match(text))
        text.replace(m.capturedStart(), m.capturedLength(), QChar(char16_t(m.captured(1).toInt())));
    return text;
}

} // namespace

class EntitiesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order they are declared, so this one runs before any other has
    // touched the table, as its first check needs.
    void tableIsFilledOnFirstUse();
    void tableContent();
    void rows_data();
    void rows();
    void everySlotInOrder();
    void lookups_data();
    void lookups();
    void decoding_data();
    void decoding();
    void decodingMatchesRestartingRule();
    void decodingMatchesRestartingRuleExhaustively();
    void decodingMatchesPythonOnTableNames();
    void longRunsDecodeQuickly();
};

void EntitiesTest::tableIsFilledOnFirstUse()
{
    // Nothing in this process has decoded yet, so every row must still be empty.
    QVERIFY(!ArrayPopulated());
    for (const HTMLEntity &row : Entities())
        QVERIFY(row.Character.isEmpty() && row.Symbol.isEmpty());

    // Decoding through URIed fills the table as a side effect.
    QCOMPARE(URIed::MG_DecodeEscapeHTML(QStringLiteral("a&lt;b")), QStringLiteral("a<b"));
    QVERIFY(ArrayPopulated());
    // Slot 0's name data is remembered to show that TestHTMLDictionary keeps an already filled
    // table rather than building its strings again.
    const QChar *slot0 = Entities()[0].Symbol.constData();
    TestHTMLDictionary();
    QVERIFY(ArrayPopulated());
    QCOMPARE(Entities()[0].Symbol.constData(), slot0);
}

void EntitiesTest::tableContent()
{
    TestHTMLDictionary();
    QSet<QString> names;
    QSet<QString> characters;
    for (const HTMLEntity &row : Entities()) {
        QCOMPARE(row.Character.size(), 1);
        QVERIFY(!row.Symbol.isEmpty());
        names.insert(row.Symbol);
        characters.insert(row.Character);
    }
    // Distinct names and distinct characters both number EntityCount, so no name and no character
    // appears twice.
    QCOMPARE(names.size(), EntityCount);
    QCOMPARE(characters.size(), EntityCount);
    // The nbsp row holds a plain space, so the no-break space itself is in no row.
    QVERIFY(!characters.contains(QString(QChar(0x00A0))));
    // Names the table must not know: capital forms of known names and HTML names it leaves out.
    for (const char *missing : {"AMP", "Quot", "NBSP", "mdash", "ndash", "lsquo", "rsquo", "ldquo",
                                "rdquo", "euro", "fnof", "lang", "rang", "OElig", "circ", "tilde"})
        QVERIFY2(!names.contains(QLatin1String(missing)), missing);
}

void EntitiesTest::rows_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("code");

    // Spot checks where the groups start and end; the last row shows nbsp holding a plain space.
    QTest::newRow("quot") << 0 << "quot" << 0x22;
    QTest::newRow("amp") << 1 << "amp" << 0x26;
    QTest::newRow("gt") << 3 << "gt" << 0x3E;
    QTest::newRow("trade") << 4 << "trade" << 0x2122;
    QTest::newRow("iexcl") << 5 << "iexcl" << 0xA1;
    QTest::newRow("yuml") << 99 << "yuml" << 0xFF;
    QTest::newRow("Alpha") << 100 << "Alpha" << 0x391;
    QTest::newRow("Omega") << 123 << "Omega" << 0x3A9;
    QTest::newRow("alpha") << 124 << "alpha" << 0x3B1;
    QTest::newRow("sigmaf") << 141 << "sigmaf" << 0x3C2;
    QTest::newRow("sigma") << 142 << "sigma" << 0x3C3;
    QTest::newRow("piv") << 151 << "piv" << 0x3D6;
    QTest::newRow("bull") << 152 << "bull" << 0x2022;
    QTest::newRow("alefsym") << 161 << "alefsym" << 0x2135;
    QTest::newRow("larr") << 162 << "larr" << 0x2190;
    QTest::newRow("hArr") << 172 << "hArr" << 0x21D4;
    QTest::newRow("forall") << 173 << "forall" << 0x2200;
    QTest::newRow("sdot") << 210 << "sdot" << 0x22C5;
    QTest::newRow("lceil") << 211 << "lceil" << 0x2308;
    QTest::newRow("loz") << 215 << "loz" << 0x25CA;
    QTest::newRow("diams") << 219 << "diams" << 0x2666;
    QTest::newRow("nbsp is a plain space") << 220 << "nbsp" << 0x20;
}

void EntitiesTest::rows()
{
    QFETCH(int, slot);
    QFETCH(QString, symbol);
    QFETCH(int, code);
    TestHTMLDictionary();
    const HTMLEntity &row = Entities()[size_t(slot)];
    QCOMPARE(row.Symbol, symbol);
    QCOMPARE(row.Character, QString(QChar(char16_t(code))));
}

// The whole table, slot by slot: the HTML 4.01 names in their groups' order,
// each with its standard character (nbsp with a plain space).
void EntitiesTest::everySlotInOrder()
{
    const QStringList names = QStringLiteral(
        "quot amp lt gt trade iexcl cent pound curren yen brvbar sect uml copy ordf laquo not shy "
        "reg macr deg plusmn sup2 sup3 acute micro para middot cedil sup1 ordm raquo frac14 frac12 "
        "frac34 iquest Agrave Aacute Acirc Atilde Auml Aring AElig Ccedil Egrave Eacute Ecirc Euml "
        "Igrave Iacute Icirc Iuml ETH Ntilde Ograve Oacute Ocirc Otilde Ouml times Oslash Ugrave "
        "Uacute Ucirc Uuml Yacute THORN szlig agrave aacute acirc atilde auml aring aelig ccedil "
        "egrave eacute ecirc euml igrave iacute icirc iuml eth ntilde ograve oacute ocirc otilde "
        "ouml divide oslash ugrave uacute ucirc uuml yacute thorn yuml Alpha Beta Gamma Delta "
        "Epsilon Zeta Eta Theta Iota Kappa Lambda Mu Nu Xi Omicron Pi Rho Sigma Tau Upsilon Phi Chi "
        "Psi Omega alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron "
        "pi rho sigmaf sigma tau upsilon phi chi psi omega thetasym upsih piv bull hellip prime "
        "Prime oline frasl weierp image real alefsym larr uarr rarr darr harr crarr lArr uArr rArr "
        "dArr hArr forall part exist empty nabla isin notin ni prod sum minus lowast radic prop "
        "infin ang and or cap cup int there4 sim cong asymp ne equiv le ge sub sup nsub sube supe "
        "oplus otimes perp sdot lceil rceil lfloor rfloor loz spades clubs hearts diams nbsp")
        .split(u' ');
    // Guards the literal list itself, since a dropped or doubled name would shift every later
    // slot.
    QCOMPARE(names.size(), EntityCount);

    QList<char16_t> codes = {0x22, 0x26, 0x3C, 0x3E, 0x2122};
    // 0xA1 to 0xFF, one slot per code, from iexcl to yuml.
    for (char16_t c = 0xA1; c <= 0xFF; ++c)
        codes << c;
    // Capital Greek letters, skipping 0x3A2, which no name in the list takes.
    for (char16_t c = 0x391; c <= 0x3A9; ++c)
        if (c != 0x3A2)
            codes << c;
    // The lower-case run puts 0x3C2 (sigmaf) before 0x3C3 (sigma), matching the name order.
    for (char16_t c = 0x3B1; c <= 0x3C9; ++c)
        codes << c;
    codes << 0x3D1 << 0x3D2 << 0x3D6;
    codes << QList<char16_t>{
        0x2022, 0x2026, 0x2032, 0x2033, 0x203E, 0x2044, 0x2118, 0x2111, 0x211C, 0x2135, 0x2190,
        0x2191, 0x2192, 0x2193, 0x2194, 0x21B5, 0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x21D4, 0x2200,
        0x2202, 0x2203, 0x2205, 0x2207, 0x2208, 0x2209, 0x220B, 0x220F, 0x2211, 0x2212, 0x2217,
        0x221A, 0x221D, 0x221E, 0x2220, 0x2227, 0x2228, 0x2229, 0x222A, 0x222B, 0x2234, 0x223C,
        0x2245, 0x2248, 0x2260, 0x2261, 0x2264, 0x2265, 0x2282, 0x2283, 0x2284, 0x2286, 0x2287,
        0x2295, 0x2297, 0x22A5, 0x22C5, 0x2308, 0x2309, 0x230A, 0x230B, 0x25CA, 0x2660, 0x2663,
        0x2665, 0x2666, 0x20};
    // The same guard for the codes; the last entry, 0x20, is the space of the nbsp row.
    QCOMPARE(codes.size(), EntityCount);

    TestHTMLDictionary();
    for (int slot = 0; slot < EntityCount; ++slot) {
        const HTMLEntity &row = Entities()[size_t(slot)];
        // Each failure message names the slot and the name expected there.
        const QByteArray where = QByteArray::number(slot) + ' ' + names.at(slot).toLatin1();
        QVERIFY2(row.Symbol == names.at(slot), where.constData());
        QVERIFY2(row.Character == QString(QChar(codes.at(slot))), where.constData());
    }
}

void EntitiesTest::lookups_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");

    // GetSymbolForCharacter returns a character without a name unchanged: a space is not turned
    // into nbsp, and a no-break space stays as it is.
    QTest::newRow("symbol of space") << "symbol" << " " << " ";
    QTest::newRow("symbol of <") << "symbol" << "<" << "lt";
    QTest::newRow("symbol of trade") << "symbol" << "™" << "trade";
    QTest::newRow("symbol of a") << "symbol" << "a" << "a";
    QTest::newRow("symbol of no-break space") << "symbol" << "\u00A0" << "\u00A0";
    QTest::newRow("character of hellip") << "character" << "hellip" << "…";
    // GetCharacterForSymbol returns an unknown name unchanged and tells case apart, as Prime and
    // prime show.
    QTest::newRow("character of AMP") << "character" << "AMP" << "AMP";
    QTest::newRow("character of Prime") << "character" << "Prime" << "\u2033";
    QTest::newRow("character of prime") << "character" << "prime" << "\u2032";
    QTest::newRow("character of lArr") << "character" << "lArr" << "\u21D0";
    // ReverseHTMLCharacter maps both ways: a character gives its name, a name gives its character
    // and an empty text gives an empty one.
    QTest::newRow("reverse <") << "reverse" << "<" << "lt";
    QTest::newRow("reverse lt") << "reverse" << "lt" << "<";
    QTest::newRow("reverse trade sign") << "reverse" << "™" << "trade";
    QTest::newRow("reverse empty") << "reverse" << "" << "";
}

void EntitiesTest::lookups()
{
    QFETCH(QString, function);
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    TestHTMLDictionary();
    if (function == QLatin1String("symbol"))
        QCOMPARE(GetSymbolForCharacter(argument), expected);
    else if (function == QLatin1String("character"))
        QCOMPARE(GetCharacterForSymbol(argument), expected);
    else
        QCOMPARE(ReverseHTMLCharacter(argument), expected);
}

void EntitiesTest::decoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << "" << "";
    QTest::newRow("no ampersand") << "本文 text" << "本文 text";
    QTest::newRow("named") << "a &lt;b&gt; &quot;c&quot;" << "a <b> \"c\"";
    // Chaining: the "&" produced by "&amp;" joins the text after it into a new reference.
    QTest::newRow("amp then lt chains") << "&amp;lt;" << "<";
    QTest::newRow("amp twice chains") << "&amp;amp;lt;" << "<";
    QTest::newRow("amp then numeric") << "&amp;#039;" << "'";
    // A number decoded to "&" cannot start a name any more, because names are decoded before
    // numbers.
    QTest::newRow("numeric amp then name stays") << "&#038;lt;" << "&lt;";
    QTest::newRow("numeric amp then numeric") << "&#038;#039;" << "'";
    // In "&#039&#059;" the "&#059;" becomes ";", which completes "&#039;".
    QTest::newRow("numeric semicolon completes") << "&#039&#059;" << "'";
    QTest::newRow("numeric digit completes") << "&#0&#048;39;" << "'";
    // Capitals and unknown names lose their "&" and ";" and keep their letters.
    QTest::newRow("capitals not a name") << "&AMP;" << "AMP";
    QTest::newRow("unknown name loses marks") << "&mdash;" << "mdash";
    QTest::newRow("one-character name") << "&x;" << "x";
    // In "&am&p;;" the "&p;" gives "p", which completes "&amp;" with the "&am" before it and the
    // ";" after it.
    QTest::newRow("bare name joins the run before") << "&am&p;;" << "&";
    QTest::newRow("bare name joins, no table name") << "&a&b;;" << "ab";
    QTest::newRow("nbsp is a space") << "a&nbsp;b" << "a b";
    QTest::newRow("three digits") << "&#039;" << "'";
    QTest::newRow("four digits") << "&#8230;" << "…";
    // Numbers need three or four decimal digits; any other form is left as it is.
    QTest::newRow("two digits stay") << "&#39;" << "&#39;";
    QTest::newRow("hexadecimal stays") << "&#x27;" << "&#x27;";
    QTest::newRow("five digits stay") << "&#12354;" << "&#12354;";
    // A number maps straight to that code, C1 controls included.
    QTest::newRow("C1 control, no mapping") << "&#150;" << "\u0096";
    QTest::newRow("zero") << "&#000;" << QString(QChar(0));
    QTest::newRow("no semicolon") << "&lt" << "&lt";
    QTest::newRow("empty name") << "&;" << "&;";
    QTest::newRow("ampersand alone") << "a & b" << "a & b";
    QTest::newRow("space inside") << "&l t;" << "&l t;";
    QTest::newRow("non-ASCII is no word character") << "&日;" << "&日;";
    QTest::newRow("underscore is a word character") << "&a_b;" << "a_b";
    QTest::newRow("adjacent references") << "&lt;&lt;&#060;" << "<<<";
    QTest::newRow("long unknown name") << "&abcdefghijklmnop;" << "abcdefghijklmnop";
    QTest::newRow("Greek by case") << "&Alpha;&alpha;" << "\u0391\u03B1";
    QTest::newRow("surrogate pair passes") << "\U0001F600&amp;" << "\U0001F600&";
}

void EntitiesTest::decoding()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Both entry points must give the same result on every row.
    QCOMPARE(UnescapeHTML(text), expected);
    QCOMPARE(URIed::MG_DecodeEscapeHTML(text), expected);
}

// Random texts over the characters that make references, checked against the
// restart-from-the-start rule.
void EntitiesTest::decodingMatchesRestartingRule()
{
    static const char *const pieces[] = {
        "&", ";", "#", "a", "m", "p", "l", "t", "g", "0", "3", "5", "8", "9", "x", " ", "日",
        "amp", "lt", "quot", "nbsp", "thetasym", "alpha", "AMP", "&amp;", "&#038;", "&#059;",
        "&#035;", "&#048;", "&#0", "abcdefghijk", "_", "&a", "&am", "&l", "mp;", "t;", "p;",
        "&#", "03", "&#03"};
    // A fixed seed makes every run try the same 4000 texts.
    QRandomGenerator random(20240601);
    for (int round = 0; round < 4000; ++round) {
        QString text;
        // Between 1 and 24 pieces per text.
        const int count = 1 + int(random.bounded(24));
        for (int i = 0; i < count; ++i)
            text += QString::fromUtf8(pieces[random.bounded(int(std::size(pieces)))]);
        const QString expected = restartingDecoder(text);
        if (UnescapeHTML(text) != expected)
            QFAIL(qPrintable(QStringLiteral("text «%1»: got «%2», expected «%3»")
                                 .arg(text, UnescapeHTML(text), expected)));
    }
}

// Every text of up to eight characters over "&;amp": all the ways a bare
// name can join the run before it and complete "&amp;" with what follows.
void EntitiesTest::decodingMatchesRestartingRuleExhaustively()
{
    // Five characters over lengths 0 to 8 give 1 + 5 + ... + 5^8 = 488281 texts, the empty one
    // included.
    const QString alphabet = QStringLiteral("&;amp");
    QString text;
    std::function<void()> walk = [&]() {
        const QString expected = restartingDecoder(text);
        if (UnescapeHTML(text) != expected)
            QFAIL(qPrintable(QStringLiteral("text «%1»: got «%2», expected «%3»")
                                 .arg(text, UnescapeHTML(text), expected)));
        if (text.size() == 8)
            return;
        for (const QChar c : alphabet) {
            text.append(c);
            walk();
            text.chop(1);
            // QFAIL returns only from the current call of the lambda, so each level checks for a
            // failure and stops the walk itself.
            if (QTest::currentTestFailed())
                return;
        }
    };
    walk();
}

// html.unescape knows the same names with the same characters (but nbsp),
// decodes numbers of every length and does not chain; on texts where those
// differences cannot show, both must agree.
void EntitiesTest::decodingMatchesPythonOnTableNames()
{
    // Skips rather than fails when python3 cannot be found.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    TestHTMLDictionary();

    QRandomGenerator random(7);
    QStringList lines;
    static const char *const plain[] = {" ", " text", " 本文。", " a=b", " 1;2", " #3"};
    for (int line = 0; line < 300; ++line) {
        QString text;
        const int count = 1 + int(random.bounded(30));
        for (int i = 0; i < count; ++i) {
            switch (random.bounded(3)) {
            case 0: {
                // bounded(EntityCount - 1) stops before the last slot, nbsp, whose character
                // differs from Python's.
                const HTMLEntity &row = Entities()[size_t(random.bounded(EntityCount - 1))]; // not nbsp
                text += u'&' + row.Symbol + u';';
                break;
            }
            case 1:
                // 160 to 9999: always three or four digits, and above the C1 control range.
                text += QStringLiteral("&#%1;").arg(160 + random.bounded(9840));
                break;
            default:
                text += QString::fromUtf8(plain[random.bounded(int(std::size(plain)))]);
            }
            text += u' '; // nothing decoded can join what follows
        }
        lines << text;
    }

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    process.setProcessEnvironment(env);
    process.start(python, {QStringLiteral("-c"),
                           QStringLiteral("import sys, html\n"
                                          "data = sys.stdin.buffer.read().decode('utf-8')\n"
                                          "sys.stdout.buffer.write(html.unescape(data).encode('utf-8'))\n")});
    QVERIFY(process.waitForStarted());
    // All lines go to one Python run joined by '\n' and come back split on '\n'; no piece holds a
    // '\n' and no number decodes to one, so the line counts must match.
    process.write(lines.join(u'\n').toUtf8());
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QStringList expected = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
    QCOMPARE(expected.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(UnescapeHTML(lines.at(i)), expected.at(i));
}

// Shapes that make a restart-from-the-start decoder quadratic: each must
// still come out right (the benchmark measures the time).
void EntitiesTest::longRunsDecodeQuickly()
{
    // Large enough that a quadratic decoder would take very long on each shape.
    const int n = 200000;
    const QString amps(n, u'&');
    const QString semicolons(n, u';');
    // The last "&" with "amp;" gives "&", which then meets ";" as "&;", an empty name, so n
    // ampersands and n semicolons remain.
    QCOMPARE(UnescapeHTML(amps + QStringLiteral("amp;") + semicolons), amps + semicolons);
    const QString word(n, u'w');
    // Each pass strips one "&" and one ";": "&w...w;" gives the word, which the next "&" and ";"
    // enclose again, n times over.
    QCOMPARE(UnescapeHTML(amps + word + semicolons), word);
    // Each "&amp;" yields an "&" that joins the next "amp;", and the final "&lt;" gives "<".
    QCOMPARE(UnescapeHTML(u'&' + QStringLiteral("amp;").repeated(n) + QStringLiteral("lt;")),
             QStringLiteral("<"));
    // Numbers are replaced leftmost first, so the first n - 1 copies of "&#038;" each leave an
    // "&"; the last one's "&" completes "&#039;", which gives "'".
    QCOMPARE(UnescapeHTML(QStringLiteral("&#038;").repeated(n) + QStringLiteral("#039;")),
             QString(n - 1, u'&') + u'\'');
}

QTEST_GUILESS_MAIN(EntitiesTest)
#include "tst_entities.moc"
