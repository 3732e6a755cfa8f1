// The text conversion chain: width, character code and line end, byte for byte.
#include "TestWindow.h"

#include "parsing/TextChain.h"

#include <QComboBox>
#include <QtTest>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the expected
// strings only group bytes for reading.
QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

// Used as the width option whenever a row tests something else; the line-end rows show that it
// leaves the text as it is.
const QString kKeep = QStringLiteral("そのままにする");

} // namespace

class TextChainTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a width option, a code name and a line-end name, then the input text and the
    // exact bytes expected.
    void bytes_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");

        // The sample mixes a half-width digit, half-width letters, a space and kanji, so each
        // width option changes a different part.
        const QString sample = QStringLiteral("第1話 ABC");
        // Width, on characters; full-width characters and symbols never change.
        QTest::newRow("digits") << "数字のみ全角に変更" << "UTF-8" << "LF" << sample
                                << QStringLiteral("第１話 ABC").toUtf8();
        QTest::newRow("letters") << "アルファベットのみ全角に変更" << "UTF-8" << "LF" << sample
                                 << QStringLiteral("第1話 ＡＢＣ").toUtf8();
        // "！" and "Ａ" are already full-width and stay as they are, while only "z" and "9" are
        // widened.
        QTest::newRow("digits and letters") << "数字とアルファベットを全角に変更" << "UTF-8" << "LF"
                                            << QStringLiteral("z9！Ａ") << QStringLiteral("ｚ９！Ａ").toUtf8();
        QTest::newRow("unknown width") << "全部" << "UTF-8" << "LF" << sample << sample.toUtf8();

        // Every line end becomes the chosen one, however the text mixes them.
        const QString mixed = QStringLiteral("a\r\nb\nc\rd\n\re");
        QTest::newRow("CR+LF") << kKeep << "UTF-8" << "CR+LF" << mixed << QByteArray("a\r\nb\r\nc\r\nd\r\n\r\ne");
        QTest::newRow("CR") << kKeep << "UTF-8" << "CR" << mixed << QByteArray("a\rb\rc\rd\r\re");
        QTest::newRow("LF") << kKeep << "UTF-8" << "LF" << mixed << QByteArray("a\nb\nc\nd\n\ne");
        // Line-end names match regardless of case.
        QTest::newRow("lf, any case") << kKeep << "UTF-8" << "lf" << QStringLiteral("a\r\nb") << QByteArray("a\nb");
        // Existing CR+LF pairs are not doubled.
        QTest::newRow("CR+LF kept") << kKeep << "UTF-8" << "CR+LF" << QStringLiteral("a\r\n\r\nb")
                                    << QByteArray("a\r\n\r\nb");
        // "CRLF" without the plus is not a known name, so the line ends pass through unchanged,
        // just as with an empty name.
        QTest::newRow("unknown line end") << kKeep << "UTF-8" << "CRLF" << mixed << mixed.toUtf8();
        QTest::newRow("no line end chosen") << kKeep << "UTF-8" << "" << mixed << mixed.toUtf8();

        // Character codes by name, without a byte-order mark.
        QTest::newRow("shift_jis, any case") << kKeep << "shift_jis" << "CR+LF" << QStringLiteral("《あ》\nA")
                                             << hex("8173 82a0 8174 0d0a 41");
        // Code names are trimmed of surrounding blanks and match regardless of case.
        QTest::newRow("shift_jis, blanks around") << kKeep << " SHIFT_JIS " << "LF" << QStringLiteral("あ")
                                                  << hex("82a0");
        QTest::newRow("EUC-JP") << kKeep << "EUC-JP" << "CR" << QStringLiteral("《ルビ》\n")
                                << hex("a1d4 a5eb a5d3 a1d5 0d");
        QTest::newRow("UTF-16LE") << kKeep << "Unicode(UTF-16LE)" << "CR+LF" << QStringLiteral("」\n")
                                  << hex("0d30 0d00 0a00");
        // The width step runs before encoding, and the CR still becomes LF under the LF option.
        QTest::newRow("UTF-16LE, width first") << "数字のみ全角に変更" << "unicode(utf-16le)" << "LF"
                                               << QStringLiteral("1\r") << hex("11ff 0a00");
        // ISO-2022-JP returns to ASCII before each line end and at its end.
        QTest::newRow("JIS") << kKeep << "JIS" << "CR+LF" << QStringLiteral("漢\n字")
                             << hex("1b2442 3441 1b2842 0d0a 1b2442 3b7a 1b2842");
        // Text that is all ASCII gets no escape sequences in JIS.
        QTest::newRow("JIS, ASCII only") << kKeep << "JIS" << "LF" << QStringLiteral("ab") << QByteArray("ab");
        // An unknown code name falls back to UTF-8.
        QTest::newRow("unknown code is UTF-8") << kKeep << "UTF-32" << "LF" << QStringLiteral("あ")
                                               << QStringLiteral("あ").toUtf8();

        // A character the code cannot hold is written as "?".
        QTest::newRow("Shift_JIS without ™") << kKeep << "SHIFT_JIS" << "LF" << QStringLiteral("a™b") << hex("613f62");
        // The emoji is a single character, so it becomes a single "?" even though it takes two
        // UTF-16 units.
        QTest::newRow("EUC-JP without emoji") << kKeep << "EUC-JP" << "LF" << QString::fromUtf8("\xF0\x9F\x98\x80あ")
                                              << hex("3f a4a2");
        QTest::newRow("JIS without half-width kana") << kKeep << "JIS" << "LF" << QStringLiteral("ｱ漢")
                                                     << hex("3f 1b2442 3441 1b2842");

        // Empty input gives empty output in every code, even with a width option and CR+LF chosen.
        for (const char *code : {"UTF-8", "Unicode(UTF-16LE)", "SHIFT_JIS", "EUC-JP", "JIS"})
            QTest::newRow(qPrintable(QStringLiteral("empty in ") + code))
                << "数字のみ全角に変更" << code << "CR+LF" << QString() << QByteArray();
    }

    void bytes()
    {
        QFETCH(QString, width);
        QFETCH(QString, code);
        QFETCH(QString, lineEnd);
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        // Both sides are compared as spaced hex, so a failure shows the bytes that differ.
        QCOMPARE(TextChain::convert(text, width, code, lineEnd).toHex(' '), expected.toHex(' '));
    }

    // The window reads the three popups as they stand and records them.
    void windowReadsThePopups()
    {
        // Each popup is cleared and refilled, so the rows and the chosen row are known before
        // MP_ConvertText reads them.
        TestWindow window;
        window.PopupMenu1->clear();
        window.PopupMenu1->addItems({kKeep, QStringLiteral("数字のみ全角に変更")});
        window.PopupMenu1->setCurrentIndex(1);
        window.PopupMenu2->clear();
        window.PopupMenu2->addItems({QStringLiteral("UTF-8"), QStringLiteral("SHIFT_JIS")});
        window.PopupMenu2->setCurrentIndex(1);
        window.PopupMenu3->clear();
        window.PopupMenu3->addItems({QStringLiteral("CR+LF"), QStringLiteral("LF")});
        window.PopupMenu3->setCurrentIndex(0);

        // The width, Shift_JIS and CR+LF steps all apply to one string.
        QCOMPARE(window.MP_ConvertText(QStringLiteral("第2話\n")).toHex(' '), hex("91e6 8251 9862 0d0a").toHex(' '));
        // The chosen text of each popup is recorded in p_Hankakumoji, p_TextCode and p_Kaigyo.
        QCOMPARE(window.p_Hankakumoji, QStringLiteral("数字のみ全角に変更"));
        QCOMPARE(window.p_TextCode, QStringLiteral("SHIFT_JIS"));
        QCOMPARE(window.p_Kaigyo, QStringLiteral("CR+LF"));

        // Popups without a chosen row leave every step out.
        window.PopupMenu1->setCurrentIndex(-1);
        window.PopupMenu2->setCurrentIndex(-1);
        window.PopupMenu3->setCurrentIndex(-1);
        // QComboBox gives an empty current text when no row is chosen, so the recorded names are
        // empty and the CR comes back unchanged in UTF-8.
        QCOMPARE(window.MP_ConvertText(QStringLiteral("第2話\r")), QStringLiteral("第2話\r").toUtf8());
        QCOMPARE(window.p_Hankakumoji, QString());
        QCOMPARE(window.p_TextCode, QString());
        QCOMPARE(window.p_Kaigyo, QString());
    }
};

QTEST_MAIN(TextChainTest)
#include "tst_textchain.moc"
