// The download-to-file client against raw server answers of every shape a
// peer may send: each answer whole, then in 1-byte and in 7-byte packets, must
// give the same file and the same events.

#include "Transfer.h"

#include "app/prefa.h"

namespace {

using Reply = TestServer::Reply;


// One raw answer and what it must produce; cases() lists them, and answersInAnyPackets_data turns
// each into three rows (whole, 1-byte and 7-byte packets) that share the same expected events and
// file.
struct Case
{
    // Stem of the test row names; the data function adds " / whole", " / 1" or " / 7", so a row
    // reads like "status 20 / 7".
    const char *name;
    // The exact bytes the server sends: status line, header and body as written, with no line ends
    // or lengths added, so a malformed answer reaches the client unchanged.
    QByteArray wire;
    // The whole event list the Transfer records, compared in full; an answer refused in its header
    // expects only its single DownloadError entry, with no I_DownloadStart before it.
    QStringList events;
    // Because empty also means no file, no case can expect an empty saved file;
    // answersInAnyPackets then requires files() to be empty.
    QByteArray file;  // what w.txt holds afterwards; empty: no file is left
};

// Fifty bytes used as a 206 body; the Content-Range totals beside it (100, 50, * and 100x) decide
// whether that part counts as the whole file.
const QByteArray Fifty(50, 'p');
// A hundred bytes sent beside a Content-Length of 5, so a file holding all 100 shows the length
// was set aside and the body ran to the close.
const QByteArray Hundred(100, 'z');
// One chunk of size 5 holding "hello", then the zero-size last chunk and an empty trailer: 15
// bytes on the wire, 5 once decoded, so a file of "hello" shows decoding rather than storage as it
// came.
const QByteArray HelloChunks = "5\r\nhello\r\n0\r\n\r\n";
// An interim answer with an empty header, put in front of other answers to check it is read and
// passed over.
const QByteArray Proceed = "HTTP/1.1 100 Continue\r\n\r\n";
// A final answer whose five-byte body matches its Content-Length, so "I_DownloadStart 5 0 w.txt"
// and a file of "hello" show the client got past whatever came before it.
const QByteArray Hello = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";

// A case that saves a complete file expects I_DownloadStart, "DownloadComplete false" and Error in
// that order; where the header gives no usable length, as in the chunked, to-the-close and
// folded-line cases, the first number of I_DownloadStart is -1.
QList<Case> cases()
{
    // Worked contrast: "body longer than its length" sends 10 bytes after Content-Length 5 and
    // keeps "hello" with a count of 5, while "206 covering half the file" receives 50 of a stated
    // total of 100 and ends in DownloadError 1, yet keeps the 50 bytes.
    return {
        // Where the header ends, and that nothing of the body is read as header.
        {"LF-only header, body holding a CRLF blank line",
         "HTTP/1.0 200 OK\nContent-Type: text/plain\n\nline1\r\n\r\nline2\n",
         {"I_DownloadStart -1 0 w.txt", "DownloadComplete false 15", "Error"},
         "line1\r\n\r\nline2\n"},
        {"LF-only header, body lines that look like header lines",
         "HTTP/1.0 200 OK\nContent-Type: text/plain\n\n"
         "Content-Disposition: attachment; filename=evil.sh\nContent-Length: 3\r\n\r\nabc",
         {"I_DownloadStart -1 0 w.txt", "DownloadComplete false 74", "Error"},
         "Content-Disposition: attachment; filename=evil.sh\nContent-Length: 3\r\n\r\nabc"},
        {"CR LF LF ends the header", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\nbody",
         {"I_DownloadStart 4 0 w.txt", "DownloadComplete false 4", "Error"}, "body"},
        {"LF CR LF ends the header", "HTTP/1.1 200 OK\nContent-Length: 4\n\r\nbody",
         {"I_DownloadStart 4 0 w.txt", "DownloadComplete false 4", "Error"}, "body"},
        {"folded line is no field of its own",
         "HTTP/1.0 200 OK\r\nX-Note: a\r\n Content-Length: 2\r\n\r\nhello",
         {"I_DownloadStart -1 0 w.txt", "DownloadComplete false 5", "Error"}, "hello"},
        {"CR before a name: no field of that name",
         "HTTP/1.1 200 OK\r\n\rContent-Length: 2\r\n\r\nhello",
         {"I_DownloadStart -1 0 w.txt", "DownloadComplete false 5", "Error"}, "hello"},
        // Content-Length must be one number.
        {"two Content-Length lines that disagree",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 10\r\n\r\nhelloworld", {"DownloadError 0"}, {}},
        {"Content-Length list", "HTTP/1.1 200 OK\r\nContent-Length: 5, 10\r\n\r\nhelloworld", {"DownloadError 0"}, {}},
        {"Content-Length with trailing bytes", "HTTP/1.1 200 OK\r\nContent-Length: 6badness\r\n\r\nhelloworld",
         {"DownloadError 0"}, {}},
        {"vertical tab after the length", "HTTP/1.1 200 OK\r\nContent-Length: 5\x0b\r\n\r\nhelloworld",
         {"DownloadError 0"}, {}},
        {"CR before the length's line end", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\r\n\r\nhelloworld",
         {"DownloadError 0"}, {}},
        {"body longer than its length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloWORLD",
         {"I_DownloadStart 5 0 w.txt", "DownloadComplete false 5", "Error"}, "hello"},
        {"equal repeated Content-Length",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\ncontent-length: 5\r\n\r\nhello",
         {"I_DownloadStart 5 0 w.txt", "DownloadComplete false 5", "Error"}, "hello"},
        // A 206 answer is complete only when the file holds the Content-Range total.
        {"206 covering half the file: kept for resuming, not complete",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-49/100\r\nContent-Length: 50\r\n\r\n" + Fifty,
         {"I_DownloadStart 100 0 w.txt", "DownloadError 1"}, Fifty},
        {"206 covering the whole file",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-49/50\r\nContent-Length: 50\r\n\r\n" + Fifty,
         {"I_DownloadStart 50 0 w.txt", "DownloadComplete false 50", "Error"}, Fifty},
        {"206 of unknown total",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-49/*\r\nContent-Length: 50\r\n\r\n" + Fifty,
         {"I_DownloadStart 50 0 w.txt", "DownloadComplete false 50", "Error"}, Fifty},
        {"206 whose total is no number",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-49/100x\r\nContent-Length: 50\r\n\r\n" + Fifty,
         {"DownloadError 1"}, {}},
        // A Transfer-Encoding voids the Content-Length: chunked last is
        // decoded, any other coding runs to the close and is kept as it came.
        {"gzip beside a length: to the close",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nContent-Length: 5\r\n\r\n" + Hundred,
         {"I_DownloadStart -1 0 w.txt", "DownloadComplete false 100", "Error"}, Hundred},
        {"chunked, identity beside a length: to the close",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, identity\r\nContent-Length: 5\r\n\r\n" + Hundred,
         {"I_DownloadStart -1 0 w.txt", "DownloadComplete false 100", "Error"}, Hundred},
        {"identity, chunked beside a length: decoded",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity, chunked\r\nContent-Length: 50\r\n\r\n" + HelloChunks,
         {"I_DownloadStart -1 0 w.txt", "DownloadComplete false 5", "Error"}, "hello"},
        {"two coding lines, chunked first: to the close",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\ntransfer-encoding: gzip\r\n\r\n"
             + Hundred,
         {"I_DownloadStart -1 0 w.txt", "DownloadComplete false 100", "Error"}, Hundred},
        {"two coding lines, chunked last: decoded",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nContent-Length: 50\r\nTRANSFER-ENCODING: Chunked\r\n\r\n"
             + HelloChunks,
         {"I_DownloadStart -1 0 w.txt", "DownloadComplete false 5", "Error"}, "hello"},
        {"chunked with a parameter: decoded",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked;x=1\r\nContent-Length: 50\r\n\r\n" + HelloChunks,
         {"I_DownloadStart -1 0 w.txt", "DownloadComplete false 5", "Error"}, "hello"},
        // A Transfer-Encoding that cannot be read leaves the body's end
        // unknown: nothing is saved, whatever Content-Length says.
        {"coding that is no token, beside a length",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: ;x=1\r\nContent-Length: 5\r\n\r\nhelloWORLD", {"DownloadError 18"},
         {}},
        {"control byte in the coding, LF-only header",
         "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\x7f;x=1\n\n" + HelloChunks, {"DownloadError 18"}, {}},
        {"DEL in a quoted parameter",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked;x=\"a\x7f\"\r\nContent-Length: 5\r\n\r\nhelloWORLD",
         {"DownloadError 18"}, {}},
        {"chunked twice", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "f\r\n" + HelloChunks + "\r\n0\r\n\r\n", {"DownloadError 18"}, {}},
        {"206 with an unreadable coding",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-49/50\r\nContent-Length: 50\r\n"
         "Transfer-Encoding: chunked;x=\"a\r\n\r\n" + Fifty, {"DownloadError 18"}, {}},
        // So does one that names no coding at all, unless another line names
        // chunked.
        {"empty coding beside a length, half the body",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding:\r\nContent-Length: 100\r\n\r\n" + Fifty, {"DownloadError 18"}, {}},
        {"a lone comma as the coding, LF-only header",
         "HTTP/1.1 200 OK\nTransfer-Encoding: ,\nContent-Length: 100\n\n" + Fifty, {"DownloadError 18"}, {}},
        {"empty coding beside chunked: decoded",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding:\r\nContent-Length: 50\r\nTransfer-Encoding: chunked\r\n\r\n"
             + HelloChunks,
         {"I_DownloadStart -1 0 w.txt", "DownloadComplete false 5", "Error"}, "hello"},
        {"unusable length beside a coding is not read",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nContent-Length: 6badness\r\n\r\n" + Hundred,
         {"I_DownloadStart -1 0 w.txt", "DownloadComplete false 100", "Error"}, Hundred},
        {"206 with a coding has no length to check",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-49/50\r\nContent-Length: 50\r\n"
         "Transfer-Encoding: chunked\r\n\r\n32\r\n" + Fifty + "\r\n0\r\n\r\n",
         {"DownloadError 0"}, {}},
        // A status code is three digits, no more and no fewer.
        {"status without a reason", "HTTP/1.1 200\r\nContent-Length: 4\r\n\r\nbody",
         {"I_DownloadStart 4 0 w.txt", "DownloadComplete false 4", "Error"}, "body"},
        {"status 2000", "HTTP/1.1 2000 OK\r\nContent-Length: 4\r\n\r\nbody", {"DownloadError 5"}, {}},
        {"status 4040", "HTTP/1.1 4040 Not Found\r\nContent-Length: 4\r\n\r\nbody", {"DownloadError 5"}, {}},
        {"status 20", "HTTP/1.1 20 OK\r\nContent-Length: 4\r\n\r\nbody", {"DownloadError 5"}, {}},
        {"status 2x0", "HTTP/1.1 2x0 OK\r\nContent-Length: 4\r\n\r\nbody", {"DownloadError 5"}, {}},
        {"HTTX is no status line", "HTTX/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody", {"DownloadError 5"}, {}},
        {"lower-case status line", "http/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody",
         {"I_DownloadStart 4 0 w.txt", "DownloadComplete false 4", "Error"}, "body"},
        {"status 200x", "HTTP/1.1 200x OK\r\nContent-Length: 4\r\n\r\nbody", {"DownloadError 5"}, {}},
        // Interim answers come before the final one on the same connection:
        // their headers are read and passed over, their framing lines frame
        // nothing, and only the final answer's body is saved.
        {"100 Continue, then the page", Proceed + Hello,
         {"I_DownloadStart 5 0 w.txt", "DownloadComplete false 5", "Error"}, "hello"},
        {"103 Early Hints with a Link line, then the page",
         "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload; as=style\r\n\r\n" + Hello,
         {"I_DownloadStart 5 0 w.txt", "DownloadComplete false 5", "Error"}, "hello"},
        {"two 100 answers, one bare-LF, then a chunked page",
         Proceed + "HTTP/1.1 100 Continue\n\nHTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + HelloChunks,
         {"I_DownloadStart -1 0 w.txt", "DownloadComplete false 5", "Error"}, "hello"},
        {"100 announcing a length and a disposition, then the page",
         "HTTP/1.1 100 Continue\r\nContent-Length: 50\r\nContent-Disposition: attachment; filename=x.bin\r\n\r\n"
             + Hello,
         {"I_DownloadStart 5 0 w.txt", "DownloadComplete false 5", "Error"}, "hello"},
        {"100, then a 404", Proceed + "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope",
         {"DownloadError 9 404 Not Found"}, {}},
        {"102 and 199 are interim too, then the page",
         "HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 199 Misc\r\n\r\n" + Hello,
         {"I_DownloadStart 5 0 w.txt", "DownloadComplete false 5", "Error"}, "hello"},
        {"100, then the close", Proceed, {"DownloadError 5"}, {}},
        {"100, then bytes with no status line", Proceed + "hello", {"DownloadError 5"}, {}},
        {"100, then HTTX is no status line", Proceed + "HTTX/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
         {"DownloadError 5"}, {}},
        {"101 is no interim answer", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\n\r\n" + Hello,
         {"DownloadError 5"}, {}},
    };
}

} // namespace

// Registers Reply as a metatype so that QTest::addColumn<Reply> and QFETCH(Reply, ...) can carry
// it as a column.
Q_DECLARE_METATYPE(TestServer::Reply)

class WireTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test function, so every transfer below starts with a prefa in
    // place.
    void initTestCase()
    {
        // Creates the global prefa only when none exists, so one made elsewhere is kept.
        if (!Pref)
            Pref = new prefa;
    }

    // Each case gives three rows that share the same events and file columns, so a packet split
    // that changes the outcome fails only its own row.
    void answersInAnyPackets_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QByteArray>("file");
        for (const Case &c : cases()) {
            // A size of 0 stands for the answer in one piece, as the row name shows; 1-byte
            // packets split every CR from its LF and every field across reads, and 7 bytes cuts at
            // other points.
            for (const qsizetype size : {0, 1, 7}) {
                const QByteArray row = QByteArray(c.name) + (size == 0 ? " / whole" : " / " + QByteArray::number(size));
                QTest::newRow(row.constData()) << TestServer::inPackets(c.wire, size) << c.events << c.file;
            }
        }
    }

    // The server answers the queued reply to a request for /w.txt; after the transfer ends, its
    // events and the files left behind are compared with the row.
    void answersInAnyPackets()
    {
        QFETCH(Reply, reply);
        QFETCH(QByteArray, file);
        TestServer server;
        QVERIFY(server.listen());
        server.enqueue(reply);
        Transfer t;
        t.start(address(server, QStringLiteral("/w.txt")));
        QVERIFY(t.waitForEnd());
        // QTEST reads the "events" column by name, which is why that column is never fetched.
        QTEST(t.events, "events");
        // The folder must hold exactly w.txt or nothing, so an answer refused in its header must
        // leave no partial file behind.
        QCOMPARE(t.files(), file.isEmpty() ? QStringList() : QStringList{QStringLiteral("w.txt")});
        // Contents are compared only when a file is expected; when none is, the check above has
        // already shown that the folder is empty.
        if (!file.isEmpty())
            QCOMPARE(t.read(QStringLiteral("w.txt")), file);
    }

    // A resume answered with only part of the rest: the file keeps every byte
    // that came and is not reported whole; the next start asks for the rest.
    void resumeAnsweredWithPartOfTheRest()
    {
        // The whole file of 100 bytes; each answer below is a slice of it, so the final comparison
        // shows every slice landed at its offset.
        const QByteArray full(100, 'r');
        TestServer server;
        QVERIFY(server.listen());
        // The handler picks its answer from the request's Range line: from 40 it sends only bytes
        // 40-59 of 100, from 60 it sends the rest, and any other request gets the whole file with
        // 200.
        server.setHandler([&](const QByteArray &request) {
            if (request.contains("Range: bytes=40-"))
                return Reply{{TestServer::answer("HTTP/1.1 206 Partial Content", {"Content-Range: bytes 40-59/100"},
                                                 full.mid(40, 20))}};
            if (request.contains("Range: bytes=60-"))
                return Reply{{TestServer::answer("HTTP/1.1 206 Partial Content", {"Content-Range: bytes 60-99/100"},
                                                 full.mid(60))}};
            return Reply{{TestServer::answer("HTTP/1.1 200 OK", {}, full)}};
        });
        Transfer t;
        // Forty bytes already on disk make the first start resume at 40, which the second number
        // of "I_DownloadStart 100 40 w.txt" shows.
        t.write(QStringLiteral("w.txt"), full.left(40));
        t.start(address(server, QStringLiteral("/w.txt")));
        QVERIFY(t.waitForEnd());
        // 40 kept plus 20 received makes 60 of 100, so the transfer ends in DownloadError 1 rather
        // than DownloadComplete, and the 60 bytes stay in the file.
        QCOMPARE(t.events, (QStringList{"I_DownloadStart 100 40 w.txt", "DownloadError 1"}));
        QCOMPARE(t.read(QStringLiteral("w.txt")), full.left(60));

        // The events and the ended flag are cleared by hand and the Transfer reset, so the next
        // waitForEnd and event list concern the second start alone.
        t.events.clear();
        t.ended = false;
        t.reset();
        // The file now holds 60 bytes, so this start asks from 60 and receives bytes 60-99; 60 +
        // 40 reaches the total of 100, and the transfer completes.
        t.start(address(server, QStringLiteral("/w.txt")));
        QVERIFY(t.waitForEnd());
        QCOMPARE(t.events, (QStringList{"I_DownloadStart 100 60 w.txt", "DownloadComplete false 100", "Error"}));
        QCOMPARE(t.read(QStringLiteral("w.txt")), full);
    }
};

// Unlike the time-out test's QTEST_GUILESS_MAIN, this creates the full application object and then
// runs the private slots in the order they are declared.
QTEST_MAIN(WireTest)
#include "tst_wire.moc"
