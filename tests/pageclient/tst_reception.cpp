// Reception of the page client, fed packet by packet: the tests choose every
// packet boundary and every close.

#include "pageclient/InfoDownloadSocket.h"
#include "pageclient/InfoReception.h"

#include <QtTest>

namespace {

const QByteArray ChunkedHeader = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
// Two chunks, "hello" (size 5) and " world" (size 6), then the zero-size last chunk and an empty
// trailer. The second size line carries the extension ";name=value", and the expected text "hello
// world" shows it is skipped, not read as data.
const QByteArray ChunkedBody = "5\r\nhello\r\n6;name=value\r\n world\r\n0\r\n\r\n";

// Builds a 200 answer framed by Content-Length, with the length taken from the body's size. For
// example, "body" gives "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody". The tests expect this
// whole string, header included, as the handed-over text.
QByteArray plainAnswer(const QByteArray &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Drives the reception the way the client does for a 200 answer; counts the
// deliveries and keeps the text of the first.
struct Feeder
{
    // A new InfoReception for every Feeder, so no state carries over between cuts.
    InfoReception reception;
    int deliveries = 0;
    // Text of the first delivery only. Later deliveries are counted but not kept, so a second
    // handover shows as deliveries == 2.
    QByteArray delivered;

    // Every Feeder starts from reset(), so each one begins a fresh fetch.
    Feeder() { reception.reset(); }

    // Feeds with the second argument true, so the text is kept; interimAnswersWithoutTheText shows
    // that false leaves the text empty. When a packet completes the header, the status must be 200
    // and continueBody() is called. Its step replaces the feed's step, so body bytes in the same
    // packet are seen delivering through continueBody's result.
    void feed(const QByteArray &packet)
    {
        InfoReception::Step step = reception.feed(packet, true);
        if (step.header) {
            QCOMPARE(step.status, 200);
            step = reception.continueBody();
        }
        if (step.deliver) {
            if (++deliveries == 1)
                delivered = reception.text();
        }
    }
};

// Every event of a client, in order, as short texts.
struct Recorder
{
    // Signals in the order they were emitted, formatted as short strings that the tests compare
    // with QStringList literals.
    QStringList events;
    // One entry per Soce: the text that signal carried.
    QList<QByteArray> texts;

    explicit Recorder(InfoDownloadSocket &client)
    {
        // Soce carries the handed-over text. The client is the context object, so the connection
        // lasts as long as the client does.
        QObject::connect(&client, &InfoDownloadSocket::Soce, &client, [this](const QByteArray &text) {
            events << QStringLiteral("Soce");
            texts << text;
        });
        QObject::connect(&client, &InfoDownloadSocket::DownloadError, &client,
                         [this](int code, const QString &, const QString &, const QByteArray &,
                                const QString &status) {
                             // Only the code and the final status string are kept. trimmed() drops
                             // the trailing space when the status is empty. For example, code 9
                             // with status "404 Not Found" gives "DownloadError 9 404 Not Found",
                             // while code 5 with no status gives "DownloadError 5".
                             events << QStringLiteral("DownloadError %1 %2").arg(code).arg(status).trimmed();
                         });
    }
};

// The wire cut once anywhere (a cut at the end is one packet), then byte by
// byte: each time the text is handed over once, as expected, and the latest
// header is `header` when one is given.
void feedAtEveryBoundary(const QByteArray &wire, const QByteArray &expected, const QByteArray &header = {})
{
    // cut runs from 1 to size + 1. Values below size give two packets, size gives the whole wire
    // as one packet, and size + 1 means byte by byte. For a 10-byte wire: cuts 1 to 9 give two
    // packets, cut 10 gives one, and cut 11 gives ten packets. Starting at 1 means no empty first
    // packet is ever fed.
    for (qsizetype cut = 1; cut <= wire.size() + 1; ++cut) {
        Feeder feeder;
        if (cut <= wire.size()) {
            feeder.feed(wire.left(cut));
            // The second packet is skipped when the first already held every byte, so no empty
            // packet is fed.
            if (cut < wire.size())
                feeder.feed(wire.mid(cut));
        } else {
            for (const char byte : wire)
                feeder.feed(QByteArray(1, byte));
        }
        // Names the cut in each failure message, so a failing boundary can be found.
        const QString where = cut <= wire.size() ? QStringLiteral("cut at %1").arg(cut) : QStringLiteral("every byte");
        QVERIFY2(feeder.deliveries == 1, qPrintable(where));
        QVERIFY2(feeder.delivered == expected, qPrintable(where));
        // An empty expected header skips this check; only interim-answer tests pass one.
        if (!header.isEmpty())
            QVERIFY2(feeder.reception.header() == header, qPrintable(where));
    }
}

// Starts a fetch whose contents are wanted. withoutContentsOnlyTheStatusCounts shows that without
// p_ContentsCheck no text is kept and no Soce is emitted, only GotData.
void startFetch(InfoDownloadSocket &client)
{
    client.MP_Initialize();
    client.p_ContentsCheck = true;
}

} // namespace

class ReceptionTest : public QObject
{
    Q_OBJECT

private slots:
    // firstPacketBodyBytes counts from the end of the header, so a negative value cuts inside it.
    // The header ends "57\r\n\r\n", so -3 leaves "\n\r\n" for the second packet and the first
    // packet ends in "57\r". A value of 57 puts the whole answer in one packet.
    void contentLengthDelivers_data()
    {
        QTest::addColumn<int>("firstPacketBodyBytes");
        QTest::newRow("one packet") << 57;
        QTest::newRow("header with 20 body bytes, then the rest") << 20;
        QTest::newRow("header alone, then the body") << 0;
        QTest::newRow("header cut before its blank line") << -3;
    }

    void contentLengthDelivers()
    {
        QFETCH(int, firstPacketBodyBytes);
        const QByteArray body(57, 'x');
        const QByteArray whole = plainAnswer(body);
        // Header length plus the offset. With 57 this equals whole.size(), which is the
        // single-packet row.
        const qsizetype cut = whole.size() - body.size() + firstPacketBodyBytes;

        Feeder feeder;
        feeder.feed(whole.left(cut));
        // Nothing may be delivered before the body's last byte has come, except when the first
        // packet already held it all.
        QCOMPARE(feeder.deliveries, cut == whole.size() ? 1 : 0);
        if (cut < whole.size())
            feeder.feed(whole.mid(cut));
        QCOMPARE(feeder.deliveries, 1);
        // The text handed over is the raw header followed by the body, not the body alone.
        QCOMPARE(feeder.delivered, whole);
    }

    // The largest length that can be held: the body is read on, never past
    // what the arithmetic can hold, and not handed over before its end.
    void largestLengthReadsOn()
    {
        // A length far larger than anything these packets bring. The six body bytes must be read
        // on and kept, and nothing may be handed over, because the body never reaches its end.
        const QByteArray header = "HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775799\r\n\r\n";
        Feeder feeder;
        feeder.feed(header + "abc");
        feeder.feed("def");
        QCOMPARE(feeder.deliveries, 0);
        // text() grows as bytes come, even though nothing has been delivered yet.
        QCOMPARE(feeder.reception.text(), header + "abcdef");
    }

    // An HTTP/1.0 answer with no length, cut only by SizeBound. Reaching the bound exactly
    // delivers nothing, and only passing it by one byte hands the text over.
    void sizeBound_data()
    {
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("exactly 102400 bytes") << 0 << false;
        QTest::newRow("one byte more") << 1 << true;
    }

    void sizeBound()
    {
        QFETCH(int, extra);
        QFETCH(bool, delivered);
        const QByteArray header = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";
        Feeder feeder;
        feeder.feed(header);
        // Header plus these bytes total exactly SizeBound, so the bound is reached but not passed.
        feeder.feed(QByteArray(InfoReception::SizeBound - header.size(), 'a'));
        QCOMPARE(feeder.deliveries, 0);
        // With extra = 0 this feeds an empty packet, which must not deliver either.
        feeder.feed(QByteArray(extra, 'b'));
        QCOMPARE(feeder.deliveries, delivered ? 1 : 0);
        if (delivered)
            QCOMPARE(feeder.delivered.size(), InfoReception::SizeBound + 1);
    }

    void lengthAndBoundInOnePacketDeliverOnce()
    {
        InfoDownloadSocket client;
        Recorder recorder(client);
        startFetch(client);
        // The body is SizeBound + 10 bytes long, so one packet completes the Content-Length and
        // passes the size bound together. Exactly one Soce and no error must follow, and the later
        // close must add nothing.
        const QByteArray whole = plainAnswer(QByteArray(InfoReception::SizeBound + 10, 'z'));
        client.Event_DataAvailable(whole);
        client.Event_Error(InfoDownloadSocket::PeerClosed);
        QCOMPARE(recorder.events, QStringList{QStringLiteral("Soce")});
        QCOMPARE(recorder.texts.first(), whole);
    }

    void chunkedDecodesAtEveryBoundary()
    {
        // The chunk framing and extension are removed and the header is kept, at every cut.
        feedAtEveryBoundary(ChunkedHeader + ChunkedBody, ChunkedHeader + "hello world");
    }

    // Interim answers before the final one keep their headers in the text,
    // and their own framing lines frame nothing; the final answer is read as
    // if they had not come, wherever the packets are cut.
    void interimAnswersAtEveryBoundary()
    {
        // A 100 that carries a Content-Length of 3, which must frame nothing, and a 103 with a
        // lower-case version and bare LF line ends.
        const QByteArray interim = "HTTP/1.1 100 Continue\r\nContent-Length: 3\r\n\r\n"
                                   "http/1.1 103 Early Hints\nLink: </a.css>; rel=preload\n\n";
        // The third argument checks that header() ends up as the final answer's header alone.
        feedAtEveryBoundary(interim + ChunkedHeader + ChunkedBody, interim + ChunkedHeader + "hello world",
                            ChunkedHeader);
    }

    // Without the text, interim answers are passed over all the same.
    void interimAnswersWithoutTheText()
    {
        InfoReception reception;
        reception.reset();
        // The text is not kept here. The first packet stops inside the second status line at "10",
        // which only the next packet completes as 103.
        InfoReception::Step step = reception.feed("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 10", false);
        QVERIFY(!step.header);
        // The 103 is passed over and the 404 becomes the final answer, reported with step.header
        // even though its body follows in the same packet.
        step = reception.feed("3 Early Hints\r\n\r\nHTTP/1.0 404 Not Found\r\n\r\nbody", false);
        QVERIFY(step.header);
        QCOMPARE(step.status, 404);
        // header() holds the final answer's header alone, even without the text; the interim ones
        // are not in it.
        QCOMPARE(reception.header(), QByteArray("HTTP/1.0 404 Not Found\r\n\r\n"));
        QVERIFY(reception.text().isEmpty());
    }

    void chunkedDataKeepsItsLineEnds()
    {
        Feeder feeder;
        // A 4-byte chunk whose data "a\r\nb" holds a CRLF of its own, then the chunk's closing
        // CRLF.
        feeder.feed(ChunkedHeader + "4\r\na\r\nb\r\n");
        // Next comes a size line " 2" with a leading space, whose data is "\r\n", then the last
        // chunk "0\r\n". Delivery must come there, without waiting for the trailer's empty line.
        feeder.feed(" 2\r\n\r\n\r\n0\r\n");
        QCOMPARE(feeder.deliveries, 1);
        // The data of both chunks: "a\r\nb" + "\r\n". The chunk framing CRLFs are dropped.
        QCOMPARE(feeder.delivered, ChunkedHeader + "a\r\nb\r\n");
    }

    void chunkedAfterRedirectKeepsEveryHeader()
    {
        const QByteArray redirect = "HTTP/1.1 302 Found\r\nLocation: /next\r\nSet-Cookie: a=1\r\nContent-Length: 5\r\n\r\n";
        InfoReception reception;
        reception.reset();
        // The redirect's header plus 3 of its 5 announced body bytes.
        InfoReception::Step step = reception.feed(redirect + "mov", true);
        QVERIFY(step.header);
        QCOMPARE(step.status, 302);
        // Right after the header, the text holds the redirect's header but none of its body bytes.
        QCOMPARE(reception.text(), redirect);
        reception.refuseBody(); // the client follows the redirect
        // "ed" completes the refused body, so it must neither deliver nor add to the text.
        QVERIFY(!reception.feed("ed", true).deliver);
        // The text from the redirect is kept and the next answer's bytes are appended to it.
        reception.beginAnswer(); // the redirect's next connection
        step = reception.feed(ChunkedHeader + "5\r\nhel", true);
        QCOMPARE(step.status, 200);
        // The first chunk is still partial ("hel" of 5 bytes), so continueBody() must not deliver
        // yet.
        QVERIFY(!reception.continueBody().deliver);
        step = reception.feed("lo\r\n0\r\n\r\n", true);
        QVERIFY(step.deliver);
        // The redirect's header, the final header and the decoded body, with the redirect's own
        // body never present.
        QCOMPARE(reception.text(), redirect + ChunkedHeader + "hello");
    }

    // Each DownloadInfo event records the file name between bars, the HTTP/1.1 flag and the total.
    // The rows show the flag is true only for an HTTP/1.1 answer framed by a length or by chunks,
    // and the total is -1 when no length is usable. A row with no Soce is a body read on to a
    // close that never comes here.
    void successHeaderIsSummed_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<double>("restriction");
        QTest::addColumn<QStringList>("events");

        const QByteArray body = "\r\n\r\nbody";
        QTest::newRow("length, HTTP/1.1") << "HTTP/1.1 200 OK\r\nContent-Length: 4" + body << 0.0
                                          << QStringList{"DownloadInfo || true 4", "Soce"};
        QTest::newRow("length, HTTP/1.0") << "HTTP/1.0 206 Partial\r\nCONTENT-LENGTH: 4" + body << 0.0
                                          << QStringList{"DownloadInfo || false 4", "Soce"};
        QTest::newRow("no length: version flag off") << "HTTP/1.1 200 OK\r\nX-A: b" + body << 0.0
                                                     << QStringList{"DownloadInfo || false -1"};
        // ... and the empty body it announces is whole at once.
        QTest::newRow("length 0 is still announced") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")
                                                     << 0.0 << QStringList{"DownloadInfo || true 0", "Soce"};
        QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") << 0.0
                                 << QStringList{"DownloadInfo || true -1"};
        QTest::newRow("file name from the disposition")
            << "HTTP/1.1 200 OK\r\nContent-Disposition: attachment; filename=\"my file.txt\"; size=4\r\n"
               "Content-Length: 4" + body
            << 0.0 << QStringList{"DownloadInfo |my file.txt| true 4", "Soce"};
        // DownloadRestriction of 4 with a Content-Length of 4: no DownloadInfo, and the text is
        // handed over and then code 12 is reported.
        QTest::newRow("size restriction reached") << "HTTP/1.1 200 OK\r\nContent-Length: 4" + body << 4.0
                                                  << QStringList{"Soce", "DownloadError 12"};
        // A non-chunked Transfer-Encoding makes the Content-Length go unread. The body is read to
        // the close, so no Soce follows.
        QTest::newRow("gzip beside a length: nothing announced, to the close")
            << "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nContent-Length: 2" + body << 0.0
            << QStringList{"DownloadInfo || false -1"};
        QTest::newRow("unusable length beside a coding is not read")
            << "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nContent-Length: 6badness" + body << 0.0
            << QStringList{"DownloadInfo || false -1"};
        // A restriction of 3 against a length of 4 passes as an ordinary answer.
        QTest::newRow("size restriction below the length") << "HTTP/1.1 200 OK\r\nContent-Length: 4" + body << 3.0
                                                           << QStringList{"DownloadInfo || true 4", "Soce"};
    }

    void successHeaderIsSummed()
    {
        QFETCH(QByteArray, answer);
        QFETCH(double, restriction);
        InfoDownloadSocket client;
        Recorder recorder(client);
        connect(&client, &InfoDownloadSocket::DownloadInfo, this,
                [&recorder](const QString &fileName, bool http11, const QString &, const QByteArray &header,
                            const QDateTime &, double total) {
                    recorder.events << QStringLiteral("DownloadInfo |%1| %2 %3")
                                           .arg(fileName, http11 ? QStringLiteral("true") : QStringLiteral("false"))
                                           .arg(total);
                    // The header passed with DownloadInfo begins with the status line itself.
                    QVERIFY(header.startsWith("HTTP/1."));
                });
        startFetch(client);
        // Set after startFetch and before any data, so the header check sees it.
        client.DownloadRestriction = restriction;
        client.Event_DataAvailable(answer);
        QTEST(recorder.events, "events");
    }

    // Where the headers of a handed-over text end: past every answer whose
    // body the client did not take, then past the last answer's header; and
    // which of those headers are the answers' own (interim ones left out).
    void layoutOfHandedOverTexts_data()
    {
        // The text is headers + rest. headersEnd must land exactly at the end of headers.
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QByteArray>("rest");
        QTest::addColumn<bool>("hasBody");
        QTest::addColumn<QByteArray>("own");
        const QByteArray moved = "HTTP/1.1 302 Found\r\nLocation: /a\r\nContent-Length: 5\r\n\r\n";
        const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n";
        const QByteArray partial = "HTTP/1.1 206 Partial Content\r\nContent-Length: 60\r\n\r\n";
        const QByteArray proceed = "HTTP/1.1 100 Continue\r\n\r\n";
        const QByteArray hints = "HTTP/1.1 103 Early Hints\nSet-Cookie: userl=hint\n\n";
        // One row per case: the header part, what follows it, whether a body is expected, and
        // which headers count as the answers' own.
        const auto row = [](const char *name, const QByteArray &headers, const QByteArray &rest, bool hasBody,
                            const QByteArray &own) { QTest::newRow(name) << headers << rest << hasBody << own; };
        row("nothing", {}, {}, false, {});
        row("one answer", ok, "body", true, ok);
        const QByteArray twoRedirects = moved + "http/1.0 301 Moved\nLocation: /b\n\n" + ok;
        row("behind two redirects, bare LF and lower case", twoRedirects, "body", true, twoRedirects);
        const QByteArray challenged = "HTTP/1.1 401 Unauthorized\r\n\r\n" + ok;
        row("behind a 401", challenged, "body", true, challenged);
        // A 302 followed by the final 200, whose rest repeats the redirect's header. The layout
        // stops after the 200's header, so the look-alike counts as body.
        row("a body that reads like a redirect stays body", moved + ok, moved + "Set-Cookie: userl=x\r\n\r\n", true,
            moved + ok);
        row("a 206 body that reads like a redirect stays body", partial, moved + "Set-Cookie: userl=x\r\n\r\n", true,
            partial);
        // headersEnd runs past the 100 and the 103, but own leaves them out.
        row("behind a 100 and a 103", proceed + hints + ok, "body", true, ok);
        row("a redirect behind a 100, then the page", proceed + moved + ok, "body", true, moved + ok);
        // Interim answers alone: no final answer came, and no body with it.
        row("a 100 alone", proceed, {}, false, {});
        row("a redirect, then a 100 alone", moved + proceed, {}, false, moved);
        // The cut-short 103 still counts toward headersEnd, and only the redirect is own.
        row("a redirect, then a 103 cut short", moved + "HTTP/1.1 103 Early Hints\r\nSet-Cookie: userl=EVIL", {}, false,
            moved);
        // A redirect's header with no bytes after it still reports hasBody, since it is the last
        // answer's header.
        row("a redirect whose next hop failed", moved, {}, true, moved);
        const QByteArray notFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\n";
        row("an error page", notFound, {}, true, notFound);
        // Without a status line at the start, headersEnd is 0 and every byte counts as rest.
        row("no status line", {}, "02219\r\n\r\n12213", false, {});
        row("HTTX is no status line", {}, "HTTX/1.1 200 OK\r\n\r\n03999", false, {});
        row("no status line behind a redirect", moved, "0399\nclosed\n", false, moved);
        // A header that never ended ends the headers but says nothing: its
        // last line may be cut anywhere.
        const QByteArray cutShort = moved + "HTTP/1.1 200 OK\r\nSet-Cookie: a";
        row("header cut short", cutShort, {}, false, moved);
        row("a status line's first bytes", "HT", {}, false, {});
        row("a login cookie's line cut short, bare LF",
            "HTTP/1.1 200 OK\nSet-Cookie: ses=s2; path=/\nSet-Cookie: userl=GO", {}, false, {});
        // The header stops at "\r\n\r", one LF short of its blank line, so it has not ended.
        row("a header cut at its blank line's CR", proceed + "HTTP/1.1 200 OK\r\nSet-Cookie: userl=GO\r\n\r", {},
            false, {});
    }

    void layoutOfHandedOverTexts()
    {
        QFETCH(QByteArray, headers);
        QFETCH(QByteArray, rest);
        // layout() and headers() are both static, so the whole text is read at once without
        // feeding.
        const InfoReception::Layout layout = InfoReception::layout(headers + rest);
        QCOMPARE(layout.headersEnd, headers.size());
        QTEST(layout.hasBody, "hasBody");
        QTEST(InfoReception::headers(headers + rest), "own");
    }

    // The answers' own headers, each read on its own: an interim answer's,
    // a header that never ended and the body give none; a line's name is
    // what counts, never "Set-Cookie:" in a value or in the status line.
    void headsOfHandedOverTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QList<QByteArray>>("cookies"); // every Set-Cookie value, in order
        const QByteArray moved = "HTTP/1.1 302 Found\r\nSet-Cookie: s=1\r\nLocation: /b\r\n\r\n";
        QTest::newRow("nothing") << QByteArray() << QList<int>{} << QList<QByteArray>{};
        // Only a line's name counts, and it is matched without regard to case. "set-cookie:" in
        // the status line, the name "x-set-cookie", "Set-Cookie:" inside a value, the 100's cookie
        // and the body line after the blank line are all ignored, which leaves "s=1" and "p=2".
        QTest::newRow("a redirect, interim answers, then the page")
            << moved + "HTTP/1.1 100 Continue\r\nSet-Cookie: i=1\r\n\r\n"
                   "HTTP/1.1 200 set-cookie: ok\nx-set-cookie: x=1\nX-Note: Set-Cookie: n=1\nSET-COOKIE: p=2\n\n"
                   "Set-Cookie: body=1\r\n"
            << QList<int>{302, 200} << QList<QByteArray>{"s=1", "p=2"};
        // The unfinished 200 gives no head at all, so its cookies and status are absent.
        QTest::newRow("a header cut short")
            << moved + "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: userl=G" << QList<int>{302}
            << QList<QByteArray>{"s=1"};
        QTest::newRow("no status line") << QByteArray("Set-Cookie: a=1\r\n\r\n") << QList<int>{}
                                        << QList<QByteArray>{};
    }

    void headsOfHandedOverTexts()
    {
        QFETCH(QByteArray, text);
        QList<int> statuses;
        QList<QByteArray> cookies;
        // heads() yields one entry per final answer whose header ended, in order. values() gathers
        // every value of one name, looked up here in lower case.
        for (const HttpHeader::Head &head : InfoReception::heads(text)) {
            statuses.append(head.status);
            cookies += head.values("set-cookie");
        }
        QTEST(statuses, "statuses");
        QTEST(cookies, "cookies");
    }

    // Whether a close would leave the connection without an answer, cut at
    // every boundary: only a final answer's header that ended, or bytes that
    // begin no status line at the connection's start (an answer of body
    // alone), make an answer. Bytes that begin no status line after an
    // interim answer are none, are reported once as such, and nothing of
    // them stays in the text.
    void closeFindsAnAnswerAtEveryBoundary_data()
    {
        // lacking is lacksFinalAnswer() after all packets, noAnswer is whether step.noAnswer was
        // reported exactly once across them, and text is what text() holds then.
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<bool>("lacking");
        QTest::addColumn<bool>("noAnswer");
        QTest::addColumn<QByteArray>("text");
        const QByteArray proceed = "HTTP/1.1 100 Continue\r\n\r\n";
        const QByteArray hints = "HTTP/1.1 103 Early Hints\nLink: </a.css>\n\n";
        const QByteArray cutCookie = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nSet-Cookie: ses=s2; path=/\r\n"
                                     "Set-Cookie: userl=GO";
        const auto row = [](const char *name, const QByteArray &wire, bool lacking, bool noAnswer,
                            const QByteArray &text) { QTest::newRow(name) << wire << lacking << noAnswer << text; };
        row("nothing", {}, true, false, {});
        row("a 100", proceed, true, false, proceed);
        row("a 100 and a bare-LF 103", proceed + hints, true, false, proceed + hints);
        row("a 103 cut short", hints.left(30), true, false, hints.left(30));
        row("a status line's first bytes", "HTT", true, false, "HTT");
        row("a status line cut before its code", "HTTP/1.1 2", true, false, "HTTP/1.1 2");
        // Two cookie lines, the second cut in its value: the header never ended, so the answer is
        // still lacking.
        row("a cookie line cut short", cutCookie, true, false, cutCookie);
        row("a 100, then a cookie line cut short", proceed + cutCookie, true, false, proceed + cutCookie);
        row("a 100, then HTT", proceed + "HTT", true, false, proceed + "HTT");
        // The status line has not ended and its code has four digits. It is lacking, yet not
        // reported as no answer, and it stays in the text.
        row("a 100, then a four-digit status", proceed + "HTTP/1.1 1000 X", true, false, proceed + "HTTP/1.1 1000 X");
        row("a header that ends at a lone LF", "HTTP/1.1 200 OK\nSet-Cookie: userl=A\n\n", false, false,
            "HTTP/1.1 200 OK\nSet-Cookie: userl=A\n\n");
        row("a body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123", false, false,
            "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123");
        row("a 100, then a page ended by the close", proceed + "HTTP/1.0 200 OK\n\nall", false, false,
            proceed + "HTTP/1.0 200 OK\n\nall");
        row("no status line: body alone", "0399\nclosed\n", false, false, "0399\nclosed\n");
        row("HTTX: body alone", "HTTX/1.1 200 OK\r\n\r\n", false, false, "HTTX/1.1 200 OK\r\n\r\n");
        // The bytes after the 100 begin no status line. They are reported once as no answer and
        // none of them stay in the text, which holds the 100 alone.
        row("a 100, then bytes that begin no status line", proceed + "0399\nclosed\n", true, true, proceed);
        row("a 100 and a 103, then HTTX", proceed + hints + "HTTX/1.1 200 OK\r\n\r\nbody", true, true,
            proceed + hints);
    }

    void closeFindsAnAnswerAtEveryBoundary()
    {
        QFETCH(QByteArray, wire);
        QFETCH(bool, lacking);
        QFETCH(bool, noAnswer);
        QFETCH(QByteArray, text);
        // Unlike feedAtEveryBoundary, cut starts at 0. That empty first packet, and the empty
        // second one at cut == size, are skipped below.
        for (qsizetype cut = 0; cut <= wire.size() + 1; ++cut) {
            QList<QByteArray> packets;
            if (cut <= wire.size()) {
                packets << wire.left(cut) << wire.mid(cut);
            } else {
                for (const char byte : wire)
                    packets << QByteArray(1, byte);
            }
            // No reset() call, unlike Feeder. These rows expect a default-constructed reception to
            // accept bytes as is.
            InfoReception reception;
            int noAnswers = 0;
            for (const QByteArray &packet : packets) {
                if (packet.isEmpty())
                    continue;
                const InfoReception::Step step = reception.feed(packet, true);
                // The bool adds 0 or 1, so a second report on a later packet would show as 2.
                noAnswers += step.noAnswer;
                // continueBody() is called only for statuses takesBody() accepts, so other
                // answers' bodies are never read on.
                if (step.header && InfoReception::takesBody(step.status))
                    reception.continueBody();
            }
            const QByteArray where = cut <= wire.size() ? "cut at " + QByteArray::number(cut) : "every byte";
            QVERIFY2(reception.lacksFinalAnswer() == lacking, where.constData());
            QVERIFY2(noAnswers == (noAnswer ? 1 : 0), where.constData());
            QVERIFY2(reception.text() == text, where.constData());
        }
    }

    // Bytes that begin no status line after an interim answer fail the fetch
    // at once, without waiting for a close that may never come.
    void bytesThatBeginNoAnswerAfterAnInterimOneFailAtOnce()
    {
        InfoDownloadSocket client;
        Recorder recorder(client);
        startFetch(client);
        const QByteArray proceed = "HTTP/1.1 100 Continue\r\n\r\n";
        // "H" could still begin "HTTP", so nothing may be reported yet.
        client.Event_DataAvailable(proceed + "H");
        QVERIFY(recorder.events.isEmpty());
        // The bytes now read "HTTX", which is no status line. The fetch fails at once: the 100's
        // text is handed over and then code 5 with NoAnswerText is reported.
        client.Event_DataAvailable("TTX/1.1 200 OK\r\nSet-Cookie: userl=X\r\n\r\n");
        QCOMPARE(recorder.events, (QStringList{QStringLiteral("Soce"),
                                               QStringLiteral("DownloadError 5 ") + InfoDownloadSocket::NoAnswerText}));
        QCOMPARE(recorder.texts.first(), proceed);
        // The failure already ended the fetch, so a close adds no third event.
        client.Event_Error(InfoDownloadSocket::PeerClosed);
        QCOMPARE(recorder.events.size(), 2);
    }

    void statusLineOnlyAtAnswerStart()
    {
        InfoDownloadSocket client;
        Recorder recorder(client);
        startFetch(client);
        const QByteArray body = "HTTP/1.1 404 Not Found\r\n\r\n";
        // Content-Length equals the 26 bytes of the look-alike body, so all of it is body.
        const QByteArray header = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        client.Event_DataAvailable(header);
        client.Event_DataAvailable(body);
        // One Soce and no error: a status line is read only where an answer starts, never inside a
        // counted body.
        QCOMPARE(recorder.events, QStringList{QStringLiteral("Soce")});
        QCOMPARE(recorder.texts.first(), header + body);
    }

    // The close hands the text over. When it comes before a final answer's
    // header has ended, whatever came first, the connection brought no
    // answer, and the fetch fails after the handover.
    void peerClose_data()
    {
        QTest::addColumn<QList<QByteArray>>("packets");
        QTest::addColumn<QByteArray>("delivered");
        QTest::addColumn<QStringList>("events");
        const QStringList text{QStringLiteral("Soce")};
        const QStringList noAnswer{QStringLiteral("Soce"),
                                   QStringLiteral("DownloadError 5 ") + InfoDownloadSocket::NoAnswerText};
        // A close with no packets at all: an empty text is handed over, then the no-answer failure
        // follows.
        QTest::newRow("before anything arrived") << QList<QByteArray>{} << QByteArray() << noAnswer;
        const QByteArray header = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n";
        QTest::newRow("mid-body") << QList<QByteArray>{header, "0123456789"} << header + "0123456789" << text;
        QTest::newRow("no length, ended by the close")
            << QList<QByteArray>{"HTTP/1.0 200 OK\r\n\r\n", "all of it"} << QByteArray("HTTP/1.0 200 OK\r\n\r\nall of it")
            << text;
        // The close hands over only the complete chunk "hello". The partial " wo" of the 6-byte
        // chunk is left out.
        QTest::newRow("mid-chunk: the decoded part")
            << QList<QByteArray>{ChunkedHeader + "5\r\nhello\r\n6\r\n wo"} << ChunkedHeader + "hello" << text;
        QTest::newRow("header incomplete") << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-"}
                                           << QByteArray("HTTP/1.1 200 OK\r\nContent-") << noAnswer;
        const QByteArray cutCookie = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nSet-Cookie: ses=s2; path=/\r\n"
                                     "Set-Cookie: userl=GO";
        QTest::newRow("a cookie line cut short") << QList<QByteArray>{cutCookie} << cutCookie << noAnswer;
        QTest::newRow("a status line's first bytes") << QList<QByteArray>{"HT"} << QByteArray("HT") << noAnswer;
        // Bytes with no status line at the connection's start form an answer of body alone, ended
        // by the close.
        QTest::newRow("no status line: all body, ended by the close")
            << QList<QByteArray>{"0399\n", "closed\n"} << QByteArray("0399\nclosed\n") << text;
        const QByteArray proceed = "HTTP/1.1 100 Continue\r\n\r\n";
        QTest::newRow("after a 100") << QList<QByteArray>{proceed} << proceed << noAnswer;
        QTest::newRow("after a 100 and a bare-LF 103, in one packet")
            << QList<QByteArray>{proceed + "HTTP/1.1 103 Early Hints\nLink: </a.css>\n\n"}
            << proceed + "HTTP/1.1 103 Early Hints\nLink: </a.css>\n\n" << noAnswer;
        QTest::newRow("in a 103 cut short") << QList<QByteArray>{"HTTP/1.1 103 Early Hints\r\nLink: </a.css>"}
                                            << QByteArray("HTTP/1.1 103 Early Hints\r\nLink: </a.css>") << noAnswer;
        QTest::newRow("after a 100, in a final header cut short")
            << QList<QByteArray>{proceed, "HTTP/1.1 200 OK\r\nContent-"} << proceed + "HTTP/1.1 200 OK\r\nContent-"
            << noAnswer;
        QTest::newRow("after a 100, in a status line cut before its code")
            << QList<QByteArray>{proceed + "HTTP/1.1 1"} << proceed + "HTTP/1.1 1" << noAnswer;
        QTest::newRow("after a 100, in a four-digit status line")
            << QList<QByteArray>{proceed, "HTTP/1.1 1000 X"} << proceed + "HTTP/1.1 1000 X" << noAnswer;
    }

    void peerClose()
    {
        QFETCH(QList<QByteArray>, packets);
        QFETCH(QByteArray, delivered);
        QFETCH(QStringList, events);
        InfoDownloadSocket client;
        Recorder recorder(client);
        startFetch(client);
        for (const QByteArray &packet : packets)
            client.Event_DataAvailable(packet);
        // Nothing is emitted before the close in any row; each row waits for the close to hand
        // over.
        QVERIFY(recorder.events.isEmpty());
        client.Event_Error(InfoDownloadSocket::PeerClosed);
        QCOMPARE(recorder.events, events);
        QCOMPARE(recorder.texts.first(), delivered);
        // A second close report changes nothing.
        client.Event_Error(InfoDownloadSocket::PeerClosed);
        QCOMPARE(recorder.events, events);
    }

    void failingStatusDeliversItsHeaderThenReports_data()
    {
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<QString>("report");
        // Each status maps to its own code. 500 reports the standard reason phrase instead of the
        // server's "Oops", and a malformed code reports 5 with no status text.
        QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found") << QStringLiteral("DownloadError 9 404 Not Found");
        QTest::newRow("403") << QByteArray("HTTP/1.1 403 Forbidden") << QStringLiteral("DownloadError 8 403 Forbidden");
        QTest::newRow("400") << QByteArray("HTTP/1.1 400 Bad Request") << QStringLiteral("DownloadError 7 400 Bad Request");
        QTest::newRow("500") << QByteArray("HTTP/1.1 500 Oops")
                             << QStringLiteral("DownloadError 5 500 Internal Server Error");
        QTest::newRow("no number") << QByteArray("HTTP/1.1 abc Nope") << QStringLiteral("DownloadError 5");
        // A status code is three digits, no more and no fewer.
        QTest::newRow("2000") << QByteArray("HTTP/1.1 2000 OK") << QStringLiteral("DownloadError 5");
        QTest::newRow("4040") << QByteArray("HTTP/1.1 4040 Not Found") << QStringLiteral("DownloadError 5");
        QTest::newRow("200x") << QByteArray("HTTP/1.1 200x OK") << QStringLiteral("DownloadError 5");
        // A 401 when no password is set reports code 14 with no status text.
        QTest::newRow("401 without a password") << QByteArray("HTTP/1.1 401 Unauthorized")
                                                << QStringLiteral("DownloadError 14");
    }

    void failingStatusDeliversItsHeaderThenReports()
    {
        QFETCH(QByteArray, statusLine);
        QFETCH(QString, report);
        InfoDownloadSocket client;
        Recorder recorder(client);
        startFetch(client);
        const QByteArray header = statusLine + "\r\nContent-Length: 4\r\n\r\n";
        // Header and body arrive in one packet, yet only the header is handed over.
        client.Event_DataAvailable(header + "page");
        QCOMPARE(recorder.events, (QStringList{QStringLiteral("Soce"), report}));
        // An error page is no answer: its body is not handed over.
        QCOMPARE(recorder.texts.first(), header);
        // The failure reset the client: a close afterwards delivers nothing.
        client.Event_Error(InfoDownloadSocket::PeerClosed);
        QCOMPARE(recorder.events.size(), 2);
    }

    void socketFailureBeforeAnythingDeliversEmptyText()
    {
        InfoDownloadSocket client;
        Recorder recorder(client);
        startFetch(client);
        // A socket error other than PeerClosed, before any data, hands over an empty text and then
        // reports code 17.
        client.Event_Error(103);
        QCOMPARE(recorder.events, (QStringList{QStringLiteral("Soce"), QStringLiteral("DownloadError 17")}));
        QCOMPARE(recorder.texts.first(), QByteArray());
    }

    void ownerReentryDoesNotDeliverTwice()
    {
        // The owner's handler runs a nested event loop, during which the
        // peer's close arrives.
        InfoDownloadSocket client;
        int deliveries = 0;
        // The handler reports a close from inside Soce. Delivery must stay at one, since the text
        // was already handed over.
        connect(&client, &InfoDownloadSocket::Soce, this, [&] {
            ++deliveries;
            client.Event_Error(InfoDownloadSocket::PeerClosed);
        });
        startFetch(client);
        client.Event_DataAvailable(plainAnswer("body"));
        QCOMPARE(deliveries, 1);
    }

    void deliveredTextOutlivesAResetByTheOwner()
    {
        // One handler resets the client at once; a handler after it still
        // gets the whole text.
        InfoDownloadSocket client;
        // Connected before the Recorder, so Qt runs it first. The Recorder's handler still
        // receives the full text after the reset.
        connect(&client, &InfoDownloadSocket::Soce, this, [&client] { client.MP_Initialize(); });
        Recorder recorder(client);
        startFetch(client);
        client.Event_DataAvailable(plainAnswer("body"));
        QCOMPARE(recorder.texts, QList<QByteArray>{plainAnswer("body")});
    }

    void ownerRestartInsideFailureIsLeftAlone()
    {
        // The owner answers a failed fetch by starting a new one from its
        // handler; the failure report must not reset that new fetch.
        InfoDownloadSocket client;
        Recorder recorder(client);
        bool restarted = false;
        // Restarts only on the first Soce; the flag keeps the second fetch's Soce from restarting
        // again.
        connect(&client, &InfoDownloadSocket::Soce, this, [&] {
            if (restarted)
                return;
            restarted = true;
            startFetch(client);
        });
        startFetch(client);
        client.Event_DataAvailable("HTTP/1.1 404 Not Found\r\n\r\n");
        // p_ContentsCheck is still true after the 404 report, so the failure did not reset the
        // fetch the handler started.
        QVERIFY(client.p_ContentsCheck);
        client.Event_DataAvailable(plainAnswer("second"));
        // The 404 hands over its header, then the failure is reported, then the restarted fetch
        // delivers normally.
        QCOMPARE(recorder.events, (QStringList{QStringLiteral("Soce"), QStringLiteral("DownloadError 9 404 Not Found"),
                                               QStringLiteral("Soce")}));
        QCOMPARE(recorder.texts.last(), plainAnswer("second"));
    }

    void withoutContentsOnlyTheStatusCounts()
    {
        InfoDownloadSocket client;
        Recorder recorder(client);
        // Initialized without p_ContentsCheck, unlike startFetch.
        client.MP_Initialize();
        QSignalSpy data(&client, &InfoDownloadSocket::GotData);
        client.Event_DataAvailable(plainAnswer("body"));
        // Only GotData fires, once. No Soce or DownloadError is emitted and no text is kept.
        QCOMPARE(data.count(), 1);
        QVERIFY(recorder.events.isEmpty());
        QVERIFY(client.reception().text().isEmpty());
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(ReceptionTest)
#include "tst_reception.moc"
