/*
 * Table-driven Qt tests for the MG_ field functions, run on the QByteArray and QString overloads
 * from one UTF-8 table so the two must agree. Fields are the pieces of a text between
 * non-overlapping separator matches, numbered from 1; MG_countFields counts them and
 * MG_splitFields lists them. splitAgreesWithNthField reuses the countFields table, so it checks
 * the list against both other functions.
 */
#include "util/myNTFCF.h"

#include <QtTest>

using namespace myNTFCF;

class FieldsTest : public QObject
{
    Q_OBJECT

private slots:
    void nthField_data();
    void nthField();
    void countFields_data();
    void countFields();
    void splitAgreesWithNthField_data() { countFields_data(); }
    void splitAgreesWithNthField();
    void emptySeparatorEnds();
};

// Texts are UTF-8; the same table drives the byte and the character overloads.
void FieldsTest::nthField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first") << "a/b/c" << "/" << qint64(1) << "a";
    QTest::newRow("middle") << "a/b/c" << "/" << qint64(2) << "b";
    QTest::newRow("last") << "a/b/c" << "/" << qint64(3) << "c";
    QTest::newRow("beyond the last") << "a/b/c" << "/" << qint64(4) << "";
    // Any n of 0 or less returns the whole text, separators included; n past the last field gives
    // an empty result.
    QTest::newRow("zero gives whole") << "a/b/c" << "/" << qint64(0) << "a/b/c";
    QTest::newRow("negative gives whole") << "a/b/c" << "/" << qint64(-1) << "a/b/c";
    // A leading separator makes an empty first field and a trailing one an empty last field, so
    // "a/" has two fields.
    QTest::newRow("separator at start, 1") << "/a" << "/" << qint64(1) << "";
    QTest::newRow("separator at start, 2") << "/a" << "/" << qint64(2) << "a";
    QTest::newRow("separator at end, 1") << "a/" << "/" << qint64(1) << "a";
    QTest::newRow("separator at end, 2") << "a/" << "/" << qint64(2) << "";
    QTest::newRow("separator at end, 3") << "a/" << "/" << qint64(3) << "";
    // Adjacent separators are not merged: "a//b" splits into "a", "" and "b".
    QTest::newRow("adjacent separators") << "a//b" << "/" << qint64(2) << "";
    QTest::newRow("after adjacent separators") << "a//b" << "/" << qint64(3) << "b";
    QTest::newRow("empty text, 1") << "" << "/" << qint64(1) << "";
    // An empty text is one empty field, so n of 0, 1 or 2 all give an empty result.
    QTest::newRow("empty text, 0") << "" << "/" << qint64(0) << "";
    QTest::newRow("empty text, 2") << "" << "/" << qint64(2) << "";
    QTest::newRow("no separator, 1") << "abc" << "/" << qint64(1) << "abc";
    QTest::newRow("no separator, 2") << "abc" << "/" << qint64(2) << "";
    // Matches are taken from the left without overlap: "aaa" with "aa" matches at 0 only, leaving
    // fields "" and "a".
    QTest::newRow("no overlap, 1") << "aaa" << "aa" << qint64(1) << "";
    QTest::newRow("no overlap, 2") << "aaa" << "aa" << qint64(2) << "a";
    // Matching is case-sensitive, so "<form" never matches "<FORM" and the text stays one field.
    QTest::newRow("case-sensitive") << "x<FORM y" << "<form" << qint64(1) << "x<FORM y";
    QTest::newRow("case-sensitive, 2") << "x<FORM y" << "<form" << qint64(2) << "";
    QTest::newRow("multi-byte text") << "日本/語" << "/" << qint64(2) << "語";
    // In UTF-8 this separator is three bytes, so the byte overload must match the whole sequence
    // while the character overload matches one QChar.
    QTest::newRow("multi-byte separator") << "a、b" << "、" << qint64(2) << "b";
    QTest::newRow("multi-byte separator, first") << "あ、い、う" << "、" << qint64(1) << "あ";
    QTest::newRow("long separator skipped whole") << "ab::cd::ef" << "::" << qint64(2) << "cd";
    QTest::newRow("long separator, last") << "ab::cd::ef" << "::" << qint64(3) << "ef";
    QTest::newRow("CRLF lines") << "HTTP/1.1 200 OK\r\nA: b\r\n\r\nbody" << "\r\n" << qint64(2) << "A: b";
    QTest::newRow("CRLFCRLF body") << "head\r\n\r\nbo\r\n\r\ndy" << "\r\n\r\n" << qint64(2) << "bo";
}

void FieldsTest::nthField()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(qint64, n);
    QFETCH(QString, expected);

    // Every column is encoded to UTF-8 for the byte overload, so one row tests both overloads.
    QCOMPARE(MG_nthField(text.toUtf8(), separator.toUtf8(), n), expected.toUtf8());
    QCOMPARE(MG_nthField(text, separator, n), expected);
}

void FieldsTest::countFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("three fields") << "a/b/c" << "/" << qint64(3);
    QTest::newRow("separator at start") << "/a" << "/" << qint64(2);
    QTest::newRow("separator at end") << "a/" << "/" << qint64(2);
    QTest::newRow("adjacent separators") << "a//b" << "/" << qint64(3);
    // Three separators give four fields, all empty.
    QTest::newRow("only separators") << "///" << "/" << qint64(4);
    QTest::newRow("empty text") << "" << "/" << qint64(1);
    QTest::newRow("no separator") << "abc" << "/" << qint64(1);
    QTest::newRow("no overlap") << "aaa" << "aa" << qint64(2);
    // The count is matches plus one: "aaaa" with "aa" matches at 0 and 2, giving three empty
    // fields.
    QTest::newRow("no overlap, even") << "aaaa" << "aa" << qint64(3);
    QTest::newRow("case-sensitive") << "x<FORM y" << "<form" << qint64(1);
    QTest::newRow("multi-byte separator") << "あ、い、う" << "、" << qint64(3);
    QTest::newRow("long separator") << "ab::cd::ef" << "::" << qint64(3);
}

void FieldsTest::countFields()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(qint64, expected);

    QCOMPARE(MG_countFields(text.toUtf8(), separator.toUtf8()), expected);
    QCOMPARE(MG_countFields(text, separator), expected);
}

void FieldsTest::splitAgreesWithNthField()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(qint64, expected);

    const QByteArray bytes = text.toUtf8();
    const QByteArray sep = separator.toUtf8();
    // Here expected is the field count, because this test borrows countFields_data.
    const QList<QByteArray> byteFields = MG_splitFields(bytes, sep);
    const QStringList charFields = MG_splitFields(text, separator);
    QCOMPARE(qint64(byteFields.size()), expected);
    QCOMPARE(qint64(charFields.size()), expected);
    // Fields are numbered from 1 and list entries from 0, so field n is entry n - 1.
    for (qint64 n = 1; n <= expected; ++n) {
        QCOMPARE(byteFields.at(n - 1), MG_nthField(bytes, sep, n));
        QCOMPARE(charFields.at(n - 1), MG_nthField(text, separator, n));
    }
}

void FieldsTest::emptySeparatorEnds()
{
    // No caller passes one; it must still end, and the text is one field.
    QCOMPARE(MG_countFields(QByteArray("abc"), QByteArray()), qint64(1));
    // With nothing to match, field 1 is the whole text and field 2 is empty, as for any one-field
    // text.
    QCOMPARE(MG_nthField(QByteArray("abc"), QByteArray(), 1), QByteArray("abc"));
    QCOMPARE(MG_nthField(QByteArray("abc"), QByteArray(), 2), QByteArray());
    QCOMPARE(MG_splitFields(QString("abc"), QString()), QStringList{"abc"});
}

QTEST_GUILESS_MAIN(FieldsTest)
#include "tst_fields.moc"
