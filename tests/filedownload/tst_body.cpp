// The download-to-file client fed packet by packet: the tests choose every
// packet boundary (the connection stays open to a silent server meanwhile).

#include "Waits.h"
#include "Transfer.h"

#include "app/prefa.h"

#include <QFileInfo>

namespace {

// Declares a chunked body and no length, so the client must find the end in the chunk framing
// alone.
const QByteArray ChunkedHeader = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

struct Fed : Transfer
{
    TestServer server;

    Fed()
    {
        server.listen();
        // Every request gets a reply of no bytes with false, so only the bytes a test feeds reach
        // the client and the connection stays open.
        server.setHandler([](const QByteArray &) { return TestServer::Reply{{}, false}; });
    }

    void begin(const QString &path) { start(address(server, path)); }
    // Hands bytes straight to the client's data handler, so each call is exactly one packet.
    void feed(const QByteArray &bytes) { client.Event_DataAvailable(bytes); }
};

} // namespace

class BodyTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Creates the shared prefa only when no earlier test has made one.
        if (!Pref)
            Pref = new prefa;
    }

    void chunkedSplitAtEveryOffset()
    {
        const QByteArray wire = ChunkedHeader + "5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\n\r\n";
        // Each cut from 1 to size-1 puts the packet boundary somewhere new: inside the header, a
        // size line, the ";ext=1" extension, the data, a closing CR LF or the last chunk. The data
        // is 5 + 6 = 11 bytes, hence "DownloadComplete false 11".
        for (qsizetype cut = 1; cut < wire.size(); ++cut) {
            Fed f;
            f.begin(QStringLiteral("/c.txt"));
            f.feed(wire.left(cut));
            f.feed(wire.mid(cut));
            const QByteArray at = "cut at " + QByteArray::number(cut);
            QVERIFY2(f.waitForEnd(), at.constData());
            QVERIFY2(f.events.endsWith(QStringLiteral("Error")) && f.errors.isEmpty(), at.constData());
            QVERIFY2(f.events.contains(QStringLiteral("DownloadComplete false 11")), at.constData());
            QVERIFY2(f.read(QStringLiteral("c.txt")) == "hello world", at.constData());
        }
    }

    void malformedChunkedBodyFails_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("size line not hexadecimal") << QByteArray("zz\r\nhello\r\n0\r\n\r\n");
        QTest::newRow("digits followed by junk") << QByteArray("5x\r\nhello\r\n0\r\n\r\n");
        QTest::newRow("data not closed by CR LF") << QByteArray("5\r\nhelloXX0\r\n\r\n");
        QTest::newRow("chunk size beyond the bound") << QByteArray("FFFFFFFFFFFF\r\nhello");
        // A size line of MaxSizeLine + 10 digits with no CR LF, so the decoder must fail on length
        // before any line end arrives.
        QTest::newRow("size line without end") << QByteArray(ChunkDecoder::MaxSizeLine + 10, '1');
    }

    void malformedChunkedBodyFails()
    {
        QFETCH(QByteArray, body);
        Fed f;
        f.client.SameFileName = 2;
        f.begin(QStringLiteral("/m.txt"));
        f.feed(ChunkedHeader);
        // Waiting for DownloadCheck makes sure the header has been taken in before the bad body
        // comes, so the failure is in the body decoding.
        QVERIFY(QTest::qWaitFor([&f] { return f.client.DownloadCheck; }, MustComeMs));
        f.feed(body);
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.events.last(), QStringLiteral("DownloadError 1"));
        // A failed chunked body leaves no partial file behind.
        QVERIFY(f.files().isEmpty());
    }

    void announcedLength_data()
    {
        QTest::addColumn<QList<QByteArray>>("packets");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("events");
        // Content-Length 5 with "hel" then "loEXTRA": 3 + 2 bytes are written and the 5 extra
        // bytes are dropped.
        QTest::newRow("bytes beyond the length are not written")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel", "loEXTRA"} << QByteArray("hello")
            << QStringList{"I_DownloadStart 5 0 n.txt", "DownloadComplete false 5", "Error"};
        QTest::newRow("length 0: complete at once")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"} << QByteArray()
            << QStringList{"I_DownloadStart 0 0 n.txt", "DownloadComplete false 0", "Error"};
        // The header is split inside a field name and between its two closing CR LFs.
        QTest::newRow("header gathered across packets, body after it")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Le", "ngth: 4\r\n", "\r\nbo", "dy"} << QByteArray("body")
            << QStringList{"I_DownloadStart 4 0 n.txt", "DownloadComplete false 4", "Error"};
    }

    void announcedLength()
    {
        QFETCH(QList<QByteArray>, packets);
        Fed f;
        f.begin(QStringLiteral("/n.txt"));
        for (const QByteArray &packet : packets)
            f.feed(packet);
        QVERIFY(f.waitForEnd());
        QTEST(f.events, "events");
        QTEST(f.read(QStringLiteral("n.txt")), "file");
    }

    void headerWithoutEndIsBounded()
    {
        Fed f;
        f.begin(QStringLiteral("/h.txt"));
        f.feed("HTTP/1.1 200 OK\r\nX-Long: ");
        // With the bytes already sent, this pushes the header past MaxHeaderBytes; the error is
        // raised during the feed, because the check follows with no wait.
        f.feed(QByteArray(DownloadSocket::MaxHeaderBytes, 'a'));
        QCOMPARE(f.events, QStringList{"DownloadError 5"});
    }

    // Interim answers count against the same bound as the header after them.
    void interimAnswersAreBounded()
    {
        const QByteArray proceed = "HTTP/1.1 100 Continue\r\n\r\n";
        Fed f;
        f.begin(QStringLiteral("/h.txt"));
        // As many whole 100 Continue answers as fit in MaxHeaderBytes, so nothing fails yet; the
        // one extra answer fed next crosses the bound, and even the complete 200 answer after it
        // is refused with 5.
        f.feed(proceed.repeated(DownloadSocket::MaxHeaderBytes / proceed.size()));
        QVERIFY(f.events.isEmpty());
        f.feed(proceed + "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
        QCOMPARE(f.events, QStringList{"DownloadError 5"});
    }

    void sizeRestriction_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("refused");
        // With DownloadRestriction 1000, lengths of 1000 or less and chunked bodies are refused
        // with code 12; a larger length or no length goes on.
        QTest::newRow("length below") << QByteArray("Content-Length: 800") << true;
        QTest::newRow("length equal") << QByteArray("Content-Length: 1000") << true;
        QTest::newRow("length above") << QByteArray("Content-Length: 5000") << false;
        QTest::newRow("chunked") << QByteArray("Transfer-Encoding: chunked") << true;
        QTest::newRow("no length") << QByteArray("X-Note: none") << false;
    }

    void sizeRestriction()
    {
        QFETCH(QByteArray, header);
        QFETCH(bool, refused);
        Fed f;
        f.client.DownloadRestriction = 1000;
        f.begin(QStringLiteral("/r.bin"));
        f.feed("HTTP/1.1 200 OK\r\n" + header + "\r\n\r\n");
        QVERIFY(QTest::qWaitFor([&f] { return !f.events.isEmpty(); }, MustComeMs));
        QCOMPARE(f.events.first() == QLatin1String("DownloadError 12"), refused);
        // Stops the transfer that was left open in the cases that were not refused.
        f.client.MP_Initialize();
    }

    void resetWhileTheFolderIsLaidOut()
    {
        Fed f;
        // The saved path gets a folder per host and port and per path segment, as the check below
        // shows.
        f.client.DirectorySave = 1;
        f.begin(QStringLiteral("/deep/er/late.txt"));
        f.feed("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc");
        QVERIFY(f.client.TrueDownloadCheck);
        // The reset comes right after the whole body was fed; the 200 ms wait then shows that no
        // event arrives late and no file is left.
        f.client.MP_Initialize();
        QTest::qWait(200);
        QVERIFY(f.events.isEmpty());
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("127.0.0.1_%1/deep/er/late.txt").arg(f.server.port()))));

        // The next transfer on the same client is not disturbed by the last one.
        TestServer server;
        QVERIFY(server.listen());
        server.enqueue(TestServer::answer("HTTP/1.1 200 OK", {}, "fresh"));
        // Sets the test time-out and agent again after the client's own reset, as the constructor
        // does.
        f.reset();
        f.client.MP_DownloadStart(address(server, QStringLiteral("/next.txt")), f.folder());
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.events, (QStringList{"I_DownloadStart 5 0 next.txt", "DownloadComplete false 5", "Error"}));
        QCOMPARE(f.read(QStringLiteral("next.txt")), QByteArray("fresh"));
    }

    void finalStepNamesAndDatesTheFile()
    {
        Fed f;
        f.client.KakuchoshiCheck = true;
        f.client.ModifiedDateCheck = true;
        f.begin(QStringLiteral("/image"));
        // The 8-byte PNG signature plus 24 zero bytes make the 32 bytes the header announces.
        const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(24, '\0');
        // No extension known from the header: the content names it at the end.
        f.feed("HTTP/1.1 200 OK\r\nLast-Modified: Wed, 21 Oct 2015 07:28:00 GMT\r\nContent-Length: 32\r\n\r\n");
        QVERIFY(QTest::qWaitFor([&f] { return f.client.DownloadCheck; }, MustComeMs));
        f.feed(png);
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.files(), QStringList{"image.png"});
        // With ModifiedDateCheck, the file's modification time is taken from Last-Modified,
        // compared in UTC.
        QCOMPARE(QFileInfo(f.path(QStringLiteral("image.png"))).lastModified().toUTC(),
                 QDateTime(QDate(2015, 10, 21), QTime(7, 28), Qt::UTC));
    }

    void refreshTarget_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("target");
        const QByteArray head = "<html><META http-equiv=\"refresh\" content=\"0; URL=";
        // Targets are resolved against OriginalURL with its query dropped: "./" and a bare name
        // stay in "/dir/", "../" goes up one level, an empty target gives the folder itself, and a
        // page without the tag gives an empty result.
        QTest::newRow("root") << head + "/next.html\">" << QByteArray("http://host/next.html");
        QTest::newRow("same folder") << head + "./next.html\">" << QByteArray("http://host/dir/next.html");
        QTest::newRow("bare name") << head + "next.html\">" << QByteArray("http://host/dir/next.html");
        QTest::newRow("one up") << head + "../next.html\">" << QByteArray("http://host/next.html");
        QTest::newRow("absolute") << head + "HTTP://other/x.html\">" << QByteArray("http://other/x.html");
        QTest::newRow("empty") << head + "\">" << QByteArray("http://host/dir/");
        QTest::newRow("no meta tag") << QByteArray("<html>plain</html>") << QByteArray();
    }

    void refreshTarget()
    {
        QFETCH(QByteArray, page);
        DownloadSocket client;
        client.OriginalURL = QStringLiteral("http://host/dir/page.html?x=1");
        QTEST(client.MP_URLListupMeta(page), "target");
        // A URL inside text comes back without its query, while a string that is only a URL comes
        // back whole.
        QCOMPARE(DownloadSocket::MP_URLListup2("see http://a/b?c=1 here"), QByteArray("http://a/b"));
        QCOMPARE(DownloadSocket::MP_URLListup2("https://a/b?c=1"), QByteArray("https://a/b?c=1"));
    }

    void writeThresholdBatchesThePlainBody()
    {
        Fed f;
        // With a threshold of 4 bytes, "ab" stays in memory; "cd" brings the total to 4 and causes
        // one write, reported by one I_FileSize, and the remaining 6 bytes are written by the end.
        f.client.FileBufferSize = 4;
        f.begin(QStringLiteral("/b.txt"));
        f.feed("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n");
        QVERIFY(QTest::qWaitFor([&f] { return f.client.DownloadCheck; }, MustComeMs));
        f.feed("ab");
        QCOMPARE(QFileInfo(f.path(QStringLiteral("b.txt"))).size(), 0); // held below the threshold
        f.feed("cd");
        QCOMPARE(f.fileSizeEvents, 1);
        f.feed("efghij");
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.read(QStringLiteral("b.txt")), QByteArray("abcdefghij"));
    }
};

QTEST_GUILESS_MAIN(BodyTest)
#include "tst_body.moc"
