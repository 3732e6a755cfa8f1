// The header rules both socket clients share: where an answer's header ends,
// how it splits into fields, the status code, the one length a Content-Length
// may give, and how the body is framed.

#include "pageclient/HttpHeader.h"

#include <QtTest>

// Data-driven checks of the header helpers: each _data slot fills rows, and the slot of the same
// name reads them back through QFETCH and QTEST.
class HttpHeaderTest : public QObject
{
    Q_OBJECT

private slots:
    void headerEnd_data()
    {
        // The expected end is the offset of the first byte after the blank line that closes the
        // header, or -1 while no such line has arrived.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("end");
        // Worked: the 15-byte status line plus its CR LF gives 17, "A: 1" brings it to 21, its CR
        // LF to 23, and the blank CR LF to 25, where "body" starts.
        QTest::newRow("CR LF CR LF") << QByteArray("HTTP/1.1 200 OK\r\nA: 1\r\n\r\nbody") << qsizetype(25);
        // With bare LF ends: 15 + 1 + 4 + 1 + 1 = 22.
        QTest::newRow("LF LF") << QByteArray("HTTP/1.1 200 OK\nA: 1\n\nbody") << qsizetype(22);
        // Mixed ends still count: 17 + 4 + 2 for the CR LF is 23, and the lone LF that makes the
        // blank line brings it to 24.
        QTest::newRow("CR LF LF") << QByteArray("HTTP/1.1 200 OK\r\nA: 1\r\n\nbody") << qsizetype(24);
        // 16 + 4 + 1 gives 21, and the CR LF of the blank line brings it to 23.
        QTest::newRow("LF CR LF") << QByteArray("HTTP/1.1 200 OK\nA: 1\n\r\nbody") << qsizetype(23);
        // The two LFs right after the status line end the header at 17; the CR LF CR LF that comes
        // later is body.
        QTest::newRow("the first blank line, not a later CR LF CR LF")
            << QByteArray("HTTP/1.0 200 OK\n\nline1\r\n\r\nline2") << qsizetype(17);
        // A CR without an LF never ends a line, so even two of them in a row leave the end
        // unfound.
        QTest::newRow("a lone CR is no line end") << QByteArray("HTTP/1.0 200 OK\r\rA: 1\r\r") << qsizetype(-1);
        // A trailing CR may still be followed by an LF in a later read, so no end is reported yet.
        QTest::newRow("CR still to come") << QByteArray("HTTP/1.0 200 OK\r\nA: 1\r\n\r") << qsizetype(-1);
        // Every line so far has ended, but no blank line has come.
        QTest::newRow("nothing yet") << QByteArray("HTTP/1.0 200 OK\r\nA: 1\r\n") << qsizetype(-1);
    }

    void headerEnd()
    {
        QFETCH(QByteArray, bytes);
        // end works on raw bytes, so it can be called on a buffer that is still filling.
        QTEST(HttpHeader::end(bytes), "end");
    }

    void fieldsComeFromHeaderLinesOnly()
    {
        // The header part holds a field folded over two continuation lines, one starting with a
        // tab and one with a blank; the Content-Disposition line comes after the blank line and so
        // is body.
        const QByteArray answer = "HTTP/1.1 200 OK\nContent-Type: text/plain\r\nX-Note: a\r\n\tb\r\n Content-Length: 9\n\n"
                                  "Content-Disposition: attachment; filename=evil.sh\r\n\r\n";
        // Only the bytes up to the header's end reach parse, which keeps the later line out of the
        // fields.
        const HttpHeader::Head head = HttpHeader::parse(answer.left(HttpHeader::end(answer)));
        QCOMPARE(head.status, 200);
        // The lookup uses a lower-case name while the line says Content-Type, so names match in
        // any letter case.
        QCOMPARE(head.value("content-type"), QByteArray("text/plain"));
        // Folded lines continue the field before them.
        QCOMPARE(head.value("x-note"), QByteArray("a b Content-Length: 9"));
        // The Content-Length text lives inside X-Note's folded value and is never a field of its
        // own.
        QVERIFY(!head.has("content-length"));
        QVERIFY(!head.has("content-disposition"));
    }

    void contentLength_data()
    {
        // Each row holds some header lines, the Length kind cast to int, and the value
        // contentLength writes.
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("value");
        // The enum is turned into int so the column can hold it without registering the enum type
        // with QTest.
        const int absent = int(HttpHeader::Head::Length::Absent);
        const int valid = int(HttpHeader::Head::Length::Valid);
        const int invalid = int(HttpHeader::Head::Length::Invalid);
        QTest::newRow("none") << QByteArray("Content-Type: a\r\n") << absent << qint64(0);
        QTest::newRow("one") << QByteArray("Content-Length: 42\r\n") << valid << qint64(42);
        // A lower-case name with no blank after the colon still gives a valid length, and 0 is a
        // valid value, not the absent case.
        QTest::newRow("zero") << QByteArray("content-length:0\r\n") << valid << qint64(0);
        // Repeated lines in different letter cases are accepted only because their values agree.
        QTest::newRow("equal repeats") << QByteArray("Content-Length: 7\r\nCONTENT-LENGTH: 7\r\n") << valid << qint64(7);
        // A comma list counts like repeated lines: every member must name the same number.
        QTest::newRow("equal list") << QByteArray("Content-Length: 7, 7\r\n") << valid << qint64(7);
        // Where repeats disagree the length is Invalid, and the value written is 0, not either
        // number.
        QTest::newRow("repeats that disagree") << QByteArray("Content-Length: 5\r\nContent-Length: 10\r\n") << invalid
                                               << qint64(0);
        QTest::newRow("list that disagrees") << QByteArray("Content-Length: 5, 10\r\n") << invalid << qint64(0);
        // Digits followed by anything but blanks or a comma do not form a length.
        QTest::newRow("trailing bytes") << QByteArray("Content-Length: 6badness\r\n") << invalid << qint64(0);
        // Only bare digits are read, so a plus sign makes the length Invalid.
        QTest::newRow("sign") << QByteArray("Content-Length: +6\r\n") << invalid << qint64(0);
        QTest::newRow("inner blank") << QByteArray("Content-Length: 1 2\r\n") << invalid << qint64(0);
        QTest::newRow("empty") << QByteArray("Content-Length:\r\n") << invalid << qint64(0);
        // Twenty digits exceed what a qint64 can hold, so the length is Invalid rather than
        // wrapped or cut.
        QTest::newRow("too large to hold") << QByteArray("Content-Length: 99999999999999999999\r\n") << invalid
                                           << qint64(0);
        // Only blanks may stand around a member: any other byte there, a line
        // end's stray CR among them, leaves the length unusable.
        QTest::newRow("blanks and tabs around members") << QByteArray("Content-Length: \t7 ,\t7 \t\r\n") << valid
                                                        << qint64(7);
        // A vertical tab, a form feed and a stray CR are not blanks here, unlike the blank and the
        // tab of the row above.
        QTest::newRow("vertical tab after") << QByteArray("Content-Length: 5\x0b\r\n") << invalid << qint64(0);
        // The escape and the 5 are split into two literals so that the 5 is not read as a further
        // hex digit of the escape.
        QTest::newRow("form feed before") << QByteArray("Content-Length: \x0c" "5\r\n") << invalid << qint64(0);
        QTest::newRow("vertical tab in a list") << QByteArray("Content-Length: 5,\x0b" "5\r\n") << invalid << qint64(0);
        QTest::newRow("CR before the line's CR LF") << QByteArray("Content-Length: 5\r\r\n") << invalid << qint64(0);
        // Nor does any byte but a blank stand around a name.
        QTest::newRow("CR before the name") << QByteArray("\rContent-Length: 5\r\n") << absent << qint64(0);
        QTest::newRow("vertical tab before the colon") << QByteArray("Content-Length\x0b: 5\r\n") << absent
                                                       << qint64(0);
        // Blanks and tabs between the name and the colon are allowed, unlike the vertical tab of
        // the row above.
        QTest::newRow("blanks before the colon") << QByteArray("Content-Length \t: 5\r\n") << valid
                                                << qint64(5);
        // Whatever the next line ends with, the doubled CR leaves a CR in the length's value,
        // which makes it Invalid.
        QTest::newRow("CR before a bare LF") << QByteArray("Content-Length: 5\r\r\nX: 1\n") << invalid << qint64(0);
    }

    void contentLength()
    {
        QFETCH(QByteArray, lines);
        // Each row's lines are wrapped in a status line and a closing blank line, so parse sees a
        // whole header.
        const HttpHeader::Head head = HttpHeader::parse("HTTP/1.1 200 OK\r\n" + lines + "\r\n");
        // Starting from -1 shows that contentLength writes the out value in every case, and writes
        // 0 when there is no usable length.
        qint64 value = -1;
        QTEST(int(head.contentLength(&value)), "kind");
        QTEST(value, "value");
    }

    void statusCode_data()
    {
        // A status code is exactly three digits followed by a blank or the line's end; anything
        // else gives 0.
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<int>("status");
        QTest::newRow("with a reason") << QByteArray("HTTP/1.0 404 Not Found") << 404;
        QTest::newRow("without a reason") << QByteArray("HTTP/1.1 200") << 200;
        // A blank after the code with no reason text still makes a valid status line.
        QTest::newRow("blank, no reason") << QByteArray("HTTP/1.1 206 ") << 206;
        // A fourth digit is not cut off to give 200; the whole code is rejected.
        QTest::newRow("four digits") << QByteArray("HTTP/1.1 2000 OK") << 0;
        QTest::newRow("four digits, no reason") << QByteArray("HTTP/1.1 4040") << 0;
        QTest::newRow("two digits") << QByteArray("HTTP/1.1 20 OK") << 0;
        QTest::newRow("two digits, line ends") << QByteArray("HTTP/1.1 20") << 0;
        QTest::newRow("letter inside") << QByteArray("HTTP/1.1 2x0 OK") << 0;
        QTest::newRow("letter after") << QByteArray("HTTP/1.1 200x OK") << 0;
        // A sign in front of the digits makes the code unreadable.
        QTest::newRow("sign") << QByteArray("HTTP/1.1 +20 OK") << 0;
    }

    void statusCode()
    {
        QFETCH(QByteArray, statusLine);
        // statusCode works on the bare status line; the two parses below must reach the same
        // status through HttpHeader::parse.
        QTEST(HttpHeader::statusCode(statusLine), "status");
        // Read alike from a header whose lines end in CR LF or in LF alone.
        QTEST(HttpHeader::parse(statusLine + "\r\nA: 1\r\n\r\n").status, "status");
        QTEST(HttpHeader::parse(statusLine + "\nA: 1\n\n").status, "status");
    }

    void framing_data()
    {
        using Framing = HttpHeader::Head::Framing;
        // Each row gives header lines, the framing parse chooses, and the length written beside
        // it, which is nonzero only for ByLength.
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<Framing>("framing");
        QTest::addColumn<qint64>("length");
        // With neither field present, the body runs until the connection closes.
        QTest::newRow("nothing: to the close") << QByteArray("Content-Type: a\r\n") << Framing::ToClose << qint64(0);
        QTest::newRow("length") << QByteArray("Content-Length: 42\r\n") << Framing::ByLength << qint64(42);
        // A Content-Length that cannot be used gives BadLength rather than a fallback to reading
        // until the close.
        QTest::newRow("unusable length") << QByteArray("Content-Length: 5, 10\r\n") << Framing::BadLength
                                         << qint64(0);
        // When Transfer-Encoding names chunked last, chunked framing wins, the Content-Length is
        // ignored and the length stays 0.
        QTest::newRow("chunked beside a length")
            << QByteArray("Transfer-Encoding: chunked\r\nContent-Length: 5\r\n") << Framing::Chunked << qint64(0);
        // Any other coding also overrides the length, but the body then runs until the close.
        QTest::newRow("gzip beside a length") << QByteArray("Transfer-Encoding: gzip\r\nContent-Length: 5\r\n")
                                              << Framing::ToClose << qint64(0);
        // chunked counts only as the last coding of the list; here identity comes after it.
        QTest::newRow("chunked not last") << QByteArray("Content-Length: 5\r\nTransfer-Encoding: chunked, identity\r\n")
                                          << Framing::ToClose << qint64(0);
        QTest::newRow("chunked last") << QByteArray("Transfer-Encoding: identity, chunked\r\nContent-Length: 5\r\n")
                                      << Framing::Chunked << qint64(0);
        // Codings from several Transfer-Encoding lines join in order, so chunked on the last line
        // is last overall.
        QTest::newRow("two lines, chunked on the last")
            << QByteArray("Transfer-Encoding: gzip\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n")
            << Framing::Chunked << qint64(0);
        // The reverse order puts gzip last, so the framing is ToClose.
        QTest::newRow("two lines, chunked on the first")
            << QByteArray("Transfer-Encoding: chunked\r\nContent-Length: 5\r\nTransfer-Encoding: gzip\r\n")
            << Framing::ToClose << qint64(0);
        // Coding names match in any letter case, and blanks and tabs around list members are
        // ignored.
        QTest::newRow("any case, tabs and blanks") << QByteArray("TRANSFER-ENCODING:\tGzip ,\tChunKed \t\r\n")
                                                   << Framing::Chunked << qint64(0);
        // Empty list members and an empty line add no coding, so chunked stays last.
        QTest::newRow("empty list members") << QByteArray("Transfer-Encoding: chunked, ,\r\nTransfer-Encoding:\r\n")
                                            << Framing::Chunked << qint64(0);
        // Coding names match as whole words: x-chunked is some other coding.
        QTest::newRow("a word that holds chunked") << QByteArray("Transfer-Encoding: x-chunked\r\nContent-Length: 5\r\n")
                                                   << Framing::ToClose << qint64(0);
        QTest::newRow("empty line beside a chunked one")
            << QByteArray("Transfer-Encoding:\r\nContent-Length: 5\r\nTransfer-Encoding: ,chunked\r\n")
            << Framing::Chunked << qint64(0);
        // With a coding present the length is never examined, so its bad value does not give
        // BadLength.
        QTest::newRow("unusable length beside a coding is not read")
            << QByteArray("Transfer-Encoding: gzip\r\nContent-Length: 6badness\r\n") << Framing::ToClose << qint64(0);
        // A coding may carry parameters; they do not change its name.
        QTest::newRow("chunked with a parameter") << QByteArray("Transfer-Encoding: chunked;x=1\r\nContent-Length: 5\r\n")
                                                  << Framing::Chunked << qint64(0);
        QTest::newRow("chunked with blanks around the parameter")
            << QByteArray("Transfer-Encoding: gzip, chunked ; x=1\r\n") << Framing::Chunked << qint64(0);
        // Commas and semicolons inside a quoted parameter value, even after an escaped quote, do
        // not start a new coding.
        QTest::newRow("quoted comma in a parameter parts nothing")
            << QByteArray("Transfer-Encoding: chunked;x=\"a, gzip\";y=\"\\\";,b\"\r\n") << Framing::Chunked << qint64(0);
        // The chunked inside gzip's quoted parameter is just text; the list's real last coding is
        // chunked with its own parameter.
        QTest::newRow("parameters on an earlier coding")
            << QByteArray("Transfer-Encoding: gzip;q=\"1,chunked\", chunked;x=y\r\n") << Framing::Chunked << qint64(0);
        // Parameters do not change the rule: gzip follows chunked here.
        QTest::newRow("chunked with a parameter, not last")
            << QByteArray("Transfer-Encoding: chunked;x=1, gzip;y=2\r\n") << Framing::ToClose << qint64(0);
        // chunked used as a parameter name is not a coding.
        QTest::newRow("a parameter named chunked") << QByteArray("Transfer-Encoding: gzip;chunked=1\r\n")
                                                   << Framing::ToClose << qint64(0);
        // Quoted values that the grammar allows: blanks, tabs, bytes above
        // 7F, escaped quotes and backslashes, nothing at all.
        QTest::newRow("quoted values that stay valid")
            << QByteArray("Transfer-Encoding: gzip;a=\"x y\tz\";b=\"\";c=\"\xe3\x81\x82\", chunked;d=\"\\\\\\\"\"\r\n")
            << Framing::Chunked << qint64(0);
        // Blanks around the equals sign are allowed.
        QTest::newRow("blanks around the equals sign")
            << QByteArray("Transfer-Encoding: chunked;x = 1\r\n") << Framing::Chunked << qint64(0);

        // A coding list that does not parse leaves the body's end unknown,
        // whatever Content-Length says.
        const auto unreadable = [](const char *name, const QByteArray &value) {
            // Each row here also carries Content-Length: 5, which shows that BadCoding wins over a
            // usable length and the length stays 0.
            QTest::newRow(name) << "Transfer-Encoding: " + value + "\r\nContent-Length: 5\r\n" << Framing::BadCoding
                                << qint64(0);
        };
        unreadable("quoted string that never ends", "gzip;x=\"abc, chunked");
        unreadable("escaped quote in a quoted string that never ends", "gzip;x=\"a\\\",chunked");
        unreadable("quote inside a token", "gzip;x=a\"b,chunked");
        unreadable("backslash at the end of a quoted string", "chunked;x=\"a\\");
        // The size is given because the NUL would otherwise end the literal at the point where
        // strlen stops.
        unreadable("NUL after the coding", QByteArray("chunked\0;x=1", 12));
        unreadable("NUL inside the coding", QByteArray("chun\0ked", 8));
        unreadable("control byte after the coding", "chunked\x01");
        unreadable("DEL after the coding", "chunked\x7f;x=1");
        unreadable("vertical tab after the coding", "chunked\x0b");
        unreadable("CR inside the value", "chunked\r;x=1");
        unreadable("control byte in a quoted value", "chunked;x=\"a\x01\"");
        unreadable("parameter without a coding", ";chunked");
        unreadable("a lone semicolon", ";");
        unreadable("quoted coding", "\"chunked\"");
        unreadable("quoted parameter name", "gzip;\"x,chunked\"");
        unreadable("quote after a coding", "gzip\"a,chunked\"");
        unreadable("at sign in a coding", "chunked@;x=1");
        unreadable("braces in a coding", "chunked{};x=1");
        unreadable("slash in a coding", "chunked/1.1");
        unreadable("blank inside a coding", "chun ked");
        unreadable("parameter without a semicolon", "chunked x=1");
        // A coding name cannot take a value of its own; only parameters after a semicolon do.
        unreadable("value on a coding", "chunked=1");
        unreadable("parameter without a value", "gzip;chunked");
        // A parameter needs a nonempty value, either a token or a quoted string.
        unreadable("parameter with an empty value", "chunked;x=");
        unreadable("parameter without a name", "chunked;=1");
        unreadable("empty parameter", "chunked;");
        // A backslash escape does not make a control byte or DEL acceptable in a quoted value.
        unreadable("backslash before a control byte in a quoted value", "chunked;x=\"\\\x01\"");
        unreadable("backslash before DEL in a quoted value", "chunked;x=\"\\\x7f\"");
        unreadable("DEL in a quoted value", "chunked;x=\"a\x7f\"");
        // The escape and the d are split into two literals so that the d is not taken as part of
        // the hex escape.
        unreadable("byte above 7F in a coding", "chunk\xe9" "d");
        unreadable("byte above 7F after a coding", "chunked\xe9");
        // Bytes above 7F are allowed only inside quoted values, not in a token value as here.
        unreadable("byte above 7F in a parameter value", "chunked;x=\xe9");
        unreadable("form feed after the coding", "chunked\x0c");
        // Codings that name nothing leave the body's end as unknown as
        // codings that cannot be read.
        unreadable("empty coding beside a length", "");
        // A list of nothing but commas and blanks names no coding, and that counts as unreadable.
        unreadable("a lone comma beside a length", ",");
        unreadable("blanks and commas only", " \t, ,\t");
        // Even without any length, the empty coding makes the framing BadCoding, not ToClose.
        QTest::newRow("empty coding, no length") << QByteArray("Transfer-Encoding:\r\n") << Framing::BadCoding
                                                 << qint64(0);
        QTest::newRow("two empty codings") << QByteArray("Transfer-Encoding:\r\nTransfer-Encoding: ,\r\n")
                                           << Framing::BadCoding << qint64(0);
        QTest::newRow("unreadable coding, no length")
            << QByteArray("Transfer-Encoding: ;x=1\r\n") << Framing::BadCoding << qint64(0);
        // One unreadable line spoils the whole list, even when another line reads as chunked.
        QTest::newRow("unreadable line beside a readable one")
            << QByteArray("Transfer-Encoding: chunked\r\nTransfer-Encoding: chun ked\r\n") << Framing::BadCoding
            << qint64(0);
        // A body chunked twice would be decoded once and kept still framed.
        unreadable("chunked twice", "chunked, chunked");
        unreadable("chunked twice, with a parameter", "chunked;x=1, Chunked");
        unreadable("chunked twice, a coding between", "chunked, gzip, chunked");
        // Two lines that each end in chunked count as chunked twice.
        QTest::newRow("chunked on two lines")
            << QByteArray("Transfer-Encoding: chunked\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n")
            << Framing::BadCoding << qint64(0);
        // The same length rule as in contentLength applies: a vertical tab after the digits gives
        // BadLength.
        QTest::newRow("vertical tab after the length") << QByteArray("Content-Length: 5\x0b\r\n") << Framing::BadLength
                                                       << qint64(0);
        // The folded Transfer-Encoding text is part of X-Note's value, so only the length frames
        // the body.
        QTest::newRow("folded coding is no field")
            << QByteArray("X-Note: a\r\n Transfer-Encoding: chunked\r\nContent-Length: 5\r\n") << Framing::ByLength
            << qint64(5);
    }

    void framing()
    {
        QFETCH(QByteArray, lines);
        // Every row runs twice: once as written, and once with every CR LF, the status line's
        // included, turned into a bare LF.
        for (const QByteArray &end : {QByteArray("\r\n"), QByteArray("\n")}) {
            QByteArray header = "HTTP/1.1 200 OK\r\n" + lines + "\r\n";
            // Only whole CR LF pairs are replaced, so a lone CR written into a row stays in both
            // runs.
            header.replace("\r\n", end);
            // The value is reset before each run so the second run cannot pass on what the first
            // one wrote.
            qint64 length = -1;
            QTEST(HttpHeader::parse(header).framing(&length), "framing");
            QTEST(length, "length");
        }
    }
};

QTEST_MAIN(HttpHeaderTest)
#include "tst_httpheader.moc"
