// The header rules both socket clients share: where an answer's header ends,
// how it splits into fields, and the one length a Content-Length may give.

#include "pageclient/HttpHeader.h"

#include <QtTest>

class HttpHeaderTest : public QObject
{
    Q_OBJECT

private slots:
    void headerEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("end");
        QTest::newRow("CR LF CR LF") << QByteArray("HTTP/1.1 200 OK\r\nA: 1\r\n\r\nbody") << qsizetype(25);
        QTest::newRow("LF LF") << QByteArray("HTTP/1.1 200 OK\nA: 1\n\nbody") << qsizetype(22);
        QTest::newRow("CR LF LF") << QByteArray("HTTP/1.1 200 OK\r\nA: 1\r\n\nbody") << qsizetype(24);
        QTest::newRow("LF CR LF") << QByteArray("HTTP/1.1 200 OK\nA: 1\n\r\nbody") << qsizetype(23);
        QTest::newRow("the first blank line, not a later CR LF CR LF")
            << QByteArray("HTTP/1.0 200 OK\n\nline1\r\n\r\nline2") << qsizetype(17);
        QTest::newRow("a lone CR is no line end") << QByteArray("HTTP/1.0 200 OK\r\rA: 1\r\r") << qsizetype(-1);
        QTest::newRow("CR still to come") << QByteArray("HTTP/1.0 200 OK\r\nA: 1\r\n\r") << qsizetype(-1);
        QTest::newRow("nothing yet") << QByteArray("HTTP/1.0 200 OK\r\nA: 1\r\n") << qsizetype(-1);
    }

    void headerEnd()
    {
        QFETCH(QByteArray, bytes);
        QTEST(HttpHeader::end(bytes), "end");
    }

    void fieldsComeFromHeaderLinesOnly()
    {
        const QByteArray answer = "HTTP/1.1 200 OK\nContent-Type: text/plain\r\nX-Note: a\r\n\tb\r\n Content-Length: 9\n\n"
                                  "Content-Disposition: attachment; filename=evil.sh\r\n\r\n";
        const HttpHeader::Head head = HttpHeader::parse(answer.left(HttpHeader::end(answer)));
        QCOMPARE(head.status, 200);
        QCOMPARE(head.value("content-type"), QByteArray("text/plain"));
        // Folded lines continue the field before them.
        QCOMPARE(head.value("x-note"), QByteArray("a b Content-Length: 9"));
        QVERIFY(!head.has("content-length"));
        QVERIFY(!head.has("content-disposition"));
        QCOMPARE(HttpHeader::body(answer), answer.mid(answer.indexOf("\n\n") + 2));
    }

    void contentLength_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("value");
        const int absent = int(HttpHeader::Head::Length::Absent);
        const int valid = int(HttpHeader::Head::Length::Valid);
        const int invalid = int(HttpHeader::Head::Length::Invalid);
        QTest::newRow("none") << QByteArray("Content-Type: a\r\n") << absent << qint64(0);
        QTest::newRow("one") << QByteArray("Content-Length: 42\r\n") << valid << qint64(42);
        QTest::newRow("zero") << QByteArray("content-length:0\r\n") << valid << qint64(0);
        QTest::newRow("equal repeats") << QByteArray("Content-Length: 7\r\nCONTENT-LENGTH: 7\r\n") << valid << qint64(7);
        QTest::newRow("equal list") << QByteArray("Content-Length: 7, 7\r\n") << valid << qint64(7);
        QTest::newRow("repeats that disagree") << QByteArray("Content-Length: 5\r\nContent-Length: 10\r\n") << invalid
                                               << qint64(0);
        QTest::newRow("list that disagrees") << QByteArray("Content-Length: 5, 10\r\n") << invalid << qint64(0);
        QTest::newRow("trailing bytes") << QByteArray("Content-Length: 6badness\r\n") << invalid << qint64(0);
        QTest::newRow("sign") << QByteArray("Content-Length: +6\r\n") << invalid << qint64(0);
        QTest::newRow("inner blank") << QByteArray("Content-Length: 1 2\r\n") << invalid << qint64(0);
        QTest::newRow("empty") << QByteArray("Content-Length:\r\n") << invalid << qint64(0);
        QTest::newRow("too large to hold") << QByteArray("Content-Length: 99999999999999999999\r\n") << invalid
                                           << qint64(0);
    }

    void contentLength()
    {
        QFETCH(QByteArray, lines);
        const HttpHeader::Head head = HttpHeader::parse("HTTP/1.1 200 OK\r\n" + lines + "\r\n");
        qint64 value = -1;
        QTEST(int(head.contentLength(&value)), "kind");
        QTEST(value, "value");
    }
};

QTEST_MAIN(HttpHeaderTest)
#include "tst_httpheader.moc"
