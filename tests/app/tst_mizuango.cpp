/*
 * Checks the scrambling of stored credentials at three levels: frame and unframe, which the tests
 * pair as inverses, MP_Encode and MP_Decode, which scramble raw bytes under a key, and
 * MG_angoEncode and MG_angoDecode, which turn text into an alphanumeric line twice as long as the
 * text's framing. The tests fix the round trip for texts of up to 101 UTF-8 bytes, an empty result
 * past that, the exact lines that preference files already hold, the start index myinitialize
 * derives from a key, and that damaged lines or framings decode without failing.
 */
#include "app/Mizuango.h"
#include "app/PrefFile.h"

#include <QRegularExpression>
#include <QtTest>

using namespace mizuango;

class MizuangoTest : public QObject
{
    Q_OBJECT

private:
    // These are the three keys the preference file scrambles with, plus an empty key. Every loop
    // over this list therefore also covers the empty-key case of myinitialize, which startIndex
    // pins at 1.
    static QStringList keys()
    {
        return {QLatin1String(PrefFile::UserIDKey), QLatin1String(PrefFile::PasswordKey),
                QLatin1String(PrefFile::CookieKey), QString()};
    }

private slots:
    void framingOfAbc()
    {
        // Three bytes give a framing of sixteen digits. The encoded line checked below is then 2 ×
        // 16 = 32 characters, the same rule that roundTrip checks for every text and key.
        QCOMPARE(frame("abc"), QByteArray("1259712599126101"));
        QCOMPARE(unframe("1259712599126101"), QByteArray("abc"));
        const QString line = MG_angoEncode(QStringLiteral("abc"), QLatin1String(PrefFile::UserIDKey));
        QCOMPARE(line.size(), 32);
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]+$")).match(line).hasMatch());
    }

    // The 101-byte rows sit at the longest text that still reads back, and
    // beyondTheLimitReadsEmpty covers 102. The mixed row reaches 101 as 33 × 3 + 2. The empty,
    // one-byte, low-byte and trailing-control rows probe the edges of the framing.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("one byte") << QStringLiteral("a");
        QTest::newRow("one low byte") << QStringLiteral("\x01");
        QTest::newRow("ascii id") << QStringLiteral("reader.42@example.com");
        QTest::newRow("blanks") << QStringLiteral("  ");
        QTest::newRow("cookie") << QStringLiteral("userl=1234567%3C%3Eabcdef");
        QTest::newRow("japanese") << QStringLiteral("読み籠のパスワード");
        QTest::newRow("ends in a control byte") << QStringLiteral("ab") + QChar(1);
        QTest::newRow("101 ascii bytes") << QString(101, QLatin1Char('z'));
        // 33 three-byte characters and two ASCII bytes: 101 bytes.
        QTest::newRow("101 mixed bytes") << QString(33, QChar(0x30A2)) + QStringLiteral("!~");
    }

    void roundTrip()
    {
        QFETCH(QString, text);
        for (const QString &key : keys()) {
            const QString line = MG_angoEncode(text, key);
            // The length rule ties the line to the framing of the UTF-8 bytes, not to the
            // character count. A Japanese text of 9 characters is framed from its 27 bytes.
            QCOMPARE(line.size(), 2 * frame(text.toUtf8()).size());
            QCOMPARE(MG_angoDecode(line, key), text);
            // Texts of three bytes or fewer are exempt, because a short text such as "a" or "  "
            // can occur by chance inside an alphanumeric line.
            if (!text.isEmpty() && text.toUtf8().size() > 3)
                QVERIFY(!line.contains(text)); // never the plain text
        }
    }

    // Lines as preference files already hold them, one per file key: a change
    // to the scrambling that stays its own inverse would pass the round trips
    // above and still leave every stored file unreadable.
    void storedLines_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("user ID") << QString::fromLatin1(PrefFile::UserIDKey) << QStringLiteral("user@example.com")
                                 << QStringLiteral(
                                        "y5y5yTyTyoypyjnbySnnnbnby3y3nFyDyDyDyzy9ylyXy9yUywywy0yNyqyUyiysyuyIyWyWyVyuysyB"
                                        "yxy1yhyByJydy1yOyPybyfynyfygyny7yQyQyvykyHyQy7FcFSFpFcF5FNFTFmFSyFF6F3FNFRFRFSFX"
                                        "F9F9F8FKFDFqF1FlF0F0FlFlFiFw");
        QTest::newRow("password") << QString::fromLatin1(PrefFile::PasswordKey) << QStringLiteral("p@ss w0rd!")
                                  << QStringLiteral(
                                         "F4F4FGFGFwFwF0FBF8F8F9FDFXFKF9F6FCFMF6FRyyFSFcFTFmFcFoFNF5F5FTFkFPF7FfF7FZFPFPFn"
                                         "FFFeFyFLFeFgFOFdFJFIFEFhFxFtFtFv");
        QTest::newRow("cookie") << QString::fromLatin1(PrefFile::CookieKey) << QStringLiteral("userl=5m3xQ9kA1b7Yz")
                                << QStringLiteral(
                                       "F8F8FqFqFKFDFBF0FlFUF0F0F4F4FGFpFpFpFjFNFcFmFNFMyyyyF6F6F3F3FRFLFbFbFnFnFFFgFLFO"
                                       "FQFQFkFkFZFQFfFsFYFEFdFWFEFuFvFdFuFxFhFhFYFtFIy8y9y9yGyXyqyzyKymyzyGymymywyKy4y5"
                                       "yjyjyRycyTyRyonnnynFnnnnnyy6y3yeynyOyOyeyLyLyPyEyHyQ");
    }

    // Both directions are checked. The encoder must produce the stored line exactly, not merely
    // some line that decodes back to the text.
    void storedLines()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(MG_angoEncode(text, key), line);
        QCOMPARE(MG_angoDecode(line, key), text);
    }

    void beyondTheLimitReadsEmpty_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("102 bytes") << QString(102, QLatin1Char('x'));
        QTest::newRow("34 japanese characters") << QString(34, QChar(0x30A2));
        QTest::newRow("4000 bytes") << QString(4000, QLatin1Char('c'));
    }

    // Past 101 UTF-8 bytes the round trip gives an empty string, not a cut-off text. The Japanese
    // row is 34 × 3 = 102 bytes, one past the limit.
    void beyondTheLimitReadsEmpty()
    {
        QFETCH(QString, text);
        const QString key = QLatin1String(PrefFile::CookieKey);
        QCOMPARE(MG_angoDecode(MG_angoEncode(text, key), key), QString());
    }

    // Every byte value from 0 to 255 goes through MP_Encode and MP_Decode under each key, so the
    // scrambling is checked on its own, without the framing. An empty input must come back empty.
    void scramblingAloneIsReversible()
    {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        for (const QString &key : keys())
            QCOMPARE(MP_Decode(MP_Encode(all, key), key), all);
        QCOMPARE(MP_Decode(QByteArray(), QStringLiteral("pilzor")), QByteArray());
    }

    // The grid steps the second character by 7, so it covers 95 × 14 = 1330 two-character prefixes
    // across the printable ASCII range.
    void startIndex()
    {
        QCOMPARE(myinitialize(QString()), 1);
        // Every printable ASCII key lands in the table.
        for (int a = 32; a <= 126; ++a) {
            for (int b = 32; b <= 126; b += 7) {
                const QString key = QString(QChar(a)) + QChar(b) + QStringLiteral("key");
                const qint64 s = myinitialize(key);
                QVERIFY2(s >= 0 && s <= 100, qPrintable(key));
            }
        }
        // Keys outside printable ASCII fall back to an index in range.
        for (const QString &key : {QStringLiteral("\x01\x02"), QStringLiteral("鍵"), QStringLiteral("~~~~")}) {
            const qint64 s = myinitialize(key);
            QVERIFY(s >= 0 && s <= 100);
        }
    }

    // When two keys share a myinitialize value they encode identically, so a key acts only through
    // that index. The search runs over the 676 two-letter keys aa to zz and stops at the first
    // match.
    void keysMatterOnlyThroughTheirStartIndex()
    {
        const QString text = QStringLiteral("secret-id");
        const QString userKey = QLatin1String(PrefFile::UserIDKey);
        // Another key with the same start index, found among short keys.
        QString twin;
        for (int a = 'a'; a <= 'z' && twin.isEmpty(); ++a)
            for (int b = 'a'; b <= 'z' && twin.isEmpty(); ++b)
                if (const QString k = QString(QChar(a)) + QChar(b); myinitialize(k) == myinitialize(userKey))
                    twin = k;
        QVERIFY(!twin.isEmpty());
        QCOMPARE(MG_angoEncode(text, twin), MG_angoEncode(text, userKey));

        // The three keys of the file differ, so one line does not read under another.
        const QString passwordKey = QLatin1String(PrefFile::PasswordKey);
        // The three file keys must have distinct start indexes. Otherwise a line stored under one
        // key would decode to the same text under another.
        QVERIFY(myinitialize(userKey) != myinitialize(passwordKey));
        QVERIFY(myinitialize(userKey) != myinitialize(QLatin1String(PrefFile::CookieKey)));
        const QString line = MG_angoEncode(text, userKey);
        QVERIFY(MG_angoDecode(line, passwordKey) != text);
    }

    // These rows are lines that no encoder produced: odd lengths, characters outside the alphabet,
    // non-ASCII text and thousands of characters. Each must decode to at most MaxBytes characters
    // instead of failing or growing with the input.
    void damagedLinesDecodeWithoutFailing_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << QString();
        QTest::newRow("one symbol") << QStringLiteral("F");
        QTest::newRow("odd length") << QStringLiteral("Fynbg");
        QTest::newRow("outside the alphabet") << QStringLiteral("!!??##--");
        QTest::newRow("non-ascii") << QStringLiteral("ログイン名ログイン名");
        QTest::newRow("long digits") << QString(5000, QLatin1Char('9'));
        QTest::newRow("long letters") << QString(3001, QLatin1Char('a'));
    }

    void damagedLinesDecodeWithoutFailing()
    {
        QFETCH(QString, line);
        for (const QString &key : keys()) {
            // At most one character per byte kept.
            QVERIFY(MG_angoDecode(line, key).size() <= MaxBytes);
        }
        QCOMPARE(MG_angoDecode(QString(), QStringLiteral("pilzor")), QString());
    }

    // These framings are cut short, begin with a marker below 123 or an oversized one, or hold
    // letters instead of digits. unframe must still return no more than MaxBytes bytes.
    void damagedFramingsUnframeWithoutFailing_data()
    {
        QTest::addColumn<QByteArray>("framing");
        QTest::newRow("marker only") << QByteArray("125");
        QTest::newRow("marker below 123") << QByteArray("0009712599");
        QTest::newRow("huge marker") << QByteArray("999") + QByteArray(2000, '7');
        QTest::newRow("letters") << QByteArray("abcdefghijklmnop");
        QTest::newRow("cut in a group") << QByteArray("12597125");
    }

    void damagedFramingsUnframeWithoutFailing()
    {
        QFETCH(QByteArray, framing);
        QVERIFY(unframe(framing).size() <= MaxBytes);
    }
};

// QTEST_APPLESS_MAIN builds no application object, since these checks use no event loop or
// widgets.
QTEST_APPLESS_MAIN(MizuangoTest)
#include "tst_mizuango.moc"
