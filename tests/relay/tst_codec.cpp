/*
 * Checks the relay message codec without a network. The builders must produce exact byte
 * sequences. Kind recognition works from the first six bytes and depends on which side sent the
 * message. requestFields and answerBody take messages apart. MessageReader rebuilds whole messages
 * from a stream cut anywhere: next(false) gives only messages already known to be complete, and
 * next(true) also ends one at a pause. append refuses bytes past the reader's limit.
 */
#include "relay/RelayCodec.h"

#include <QtTest>

using Relay::Kind;
using Relay::MessageReader;

namespace {

// The size is passed explicitly because these literals contain NUL bytes, and building a
// QByteArray from a bare char pointer would stop at the first one.
QByteArray bytes(const char *data, int size)
{
    return QByteArray(data, size);
}

// Feeds the stream in two pieces cut at `offset`, taking every message the
// reader gives at each step, then once more after a pause.
QList<QByteArray> readInTwo(MessageReader::From from, const QByteArray &stream, qsizetype offset)
{
    // A 1 MiB limit is far above any stream fed here, so the buffer limit never cuts these runs
    // short.
    MessageReader reader(from, 1 << 20);
    QList<QByteArray> messages;
    auto drain = [&](bool quiet) {
        // An empty array means nothing is whole yet, so each drain takes every complete message
        // and stops at the first empty result.
        for (QByteArray m = reader.next(quiet); !m.isEmpty(); m = reader.next(quiet))
            messages.append(m);
    };
    reader.append(stream.left(offset));
    drain(false);
    reader.append(stream.mid(offset));
    drain(false);
    // The final drain counts as a pause. The last request in a stream has no following tag to
    // close it, so only this drain can release it.
    drain(true);
    return messages;
}

} // namespace

class CodecTest : public QObject
{
    Q_OBJECT

private slots:
    void messagesByteForByte_data()
    {
        QTest::addColumn<QByteArray>("built");
        QTest::addColumn<QByteArray>("expected");
        // A hello is nine bytes. Its answer has the same shape and different bytes, followed by
        // the four bytes of the end mark, which makes thirteen.
        QTest::newRow("hello") << Relay::hello() << bytes("YMK\x01\x02\x03" "1.0", 9);
        QTest::newRow("hello answer") << Relay::helloAnswer() << bytes("YMK\x03\x02\x01" "1.0\x00\x01\x00\x01", 13);
        QTest::newRow("mode confirm") << Relay::modeConfirm() << bytes("YMK\x04\x03\x02", 6);
        QTest::newRow("page request: cookie, then address")
            << Relay::pageFetchRequest("userl=abc; over18=yes", "https://novel18.example/n1234ab/")
            << QByteArray("YMK\x01\x01\x01" "userl=abc; over18=yes" + bytes("\x00\x01\x02\x00", 4)
                          + "https://novel18.example/n1234ab/");
        // With an empty cookie the message still carries the separator, so the address is followed
        // by four bytes and then nothing.
        QTest::newRow("text request without a cookie ends with the separator")
            << Relay::textFetchRequest("https://novel18.example/txt?no=1", "")
            << QByteArray("YMK\x02\x05\x06" "https://novel18.example/txt?no=1" + bytes("\x00\x01\x02\x00", 4));
        // Six header bytes, six body bytes and the four-byte end mark make sixteen.
        QTest::newRow("page answer") << Relay::pageAnswer("<html>") << bytes("YMK\x01\x01\x01<html>\x00\x01\x00\x01", 16);
        QTest::newRow("text answer") << Relay::textAnswer("本文")
                                     << QByteArray("YMK\x02\x05\x06" + QByteArray("本文") + bytes("\x00\x01\x00\x01", 4));
        // An empty body leaves only the header and the end mark: ten bytes.
        QTest::newRow("empty text answer") << Relay::textAnswer({}) << bytes("YMK\x02\x05\x06\x00\x01\x00\x01", 10);
    }
    void messagesByteForByte()
    {
        QFETCH(QByteArray, built);
        QFETCH(QByteArray, expected);
        QCOMPARE(built, expected);
    }

    void recognition_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("fromClient");
        QTest::addColumn<int>("fromServer");
        QTest::newRow("hello") << Relay::hello() << int(Kind::Hello) << int(Kind::None);
        QTest::newRow("confirm") << Relay::modeConfirm() << int(Kind::ModeConfirm) << int(Kind::None);
        QTest::newRow("hello answer") << Relay::helloAnswer() << int(Kind::None) << int(Kind::HelloAnswer);
        // Page and text messages share a header in both directions, so both sides recognise them,
        // while a hello counts only from the client and its answer only from the server.
        QTest::newRow("page") << Relay::pageAnswer("x") << int(Kind::PageFetch) << int(Kind::PageFetch);
        QTest::newRow("text") << Relay::textAnswer("x") << int(Kind::TextFetch) << int(Kind::TextFetch);
        // Case is ignored only in the three-letter tag; the three bytes after it must still match
        // exactly.
        QTest::newRow("tag in other case") << bytes("yMk\x02\x05\x06", 6) << int(Kind::TextFetch) << int(Kind::TextFetch);
        QTest::newRow("other tag") << bytes("YMX\x02\x05\x06", 6) << int(Kind::None) << int(Kind::None);
        QTest::newRow("unknown kind") << bytes("YMK\x02\x05\x07", 6) << int(Kind::None) << int(Kind::None);
        // Anything shorter than the six-byte header is never recognised.
        QTest::newRow("shorter than six bytes") << bytes("YMK\x04\x03", 5) << int(Kind::None) << int(Kind::None);
    }
    void recognition()
    {
        QFETCH(QByteArray, message);
        QFETCH(int, fromClient);
        QFETCH(int, fromServer);
        QCOMPARE(int(Relay::kindFromClient(message)), fromClient);
        QCOMPARE(int(Relay::kindFromServer(message)), fromServer);
    }

    void requestFieldsInTheirOrder()
    {
        const Relay::Fields page = Relay::requestFields(Relay::pageFetchRequest("over18=yes", "https://h/n1/"));
        QCOMPARE(page.first, QByteArray("over18=yes"));
        QCOMPARE(page.second, QByteArray("https://h/n1/"));
        const Relay::Fields text = Relay::requestFields(Relay::textFetchRequest("https://h/t?no=2", ""));
        QCOMPARE(text.first, QByteArray("https://h/t?no=2"));
        QCOMPARE(text.second, QByteArray());
        // Without a separator, the whole rest of the request becomes the first field and the
        // second stays empty.
        const Relay::Fields bare = Relay::requestFields(bytes("YMK\x02\x05\x06" "https://h/", 16));
        QCOMPARE(bare.first, QByteArray("https://h/"));
        QCOMPARE(bare.second, QByteArray());
    }

    // Only the end mark that closes the message comes off: a PDF may hold
    // the same four bytes anywhere, also at its own end.
    void answerBodyKeepsEmbeddedEndMarks()
    {
        const QByteArray mark = Relay::endMark();
        // The body ends with the mark itself, and textAnswer appends one more; answerBody must
        // strip only that outer one.
        const QByteArray pdf = "%PDF-1.4\n" + mark + "\xff\xfe" + mark;
        QCOMPARE(Relay::answerBody(Relay::textAnswer(pdf)), pdf);
        QCOMPARE(Relay::answerBody(Relay::pageAnswer("<p>")), QByteArray("<p>"));
        QCOMPARE(Relay::answerBody(Relay::textAnswer({})), QByteArray());
    }

    // However the client's stream is cut, the same requests come out, whole
    // and one at a time: two merged requests are parted at the second tag,
    // a piece of a request waits for the rest.
    void requestsSplitAtEveryOffset()
    {
        const QList<QByteArray> sent = {
            Relay::hello(), Relay::modeConfirm(),
            Relay::pageFetchRequest("userl=1; over18=yes", "https://novel18.example/n1234ab/"),
            Relay::textFetchRequest("https://novel18.example/txtdownload/dlstart/ncode/9/?no=1", "userl=1"),
            Relay::textFetchRequest("https://novel18.example/txtdownload/dlstart/ncode/9/?no=2", ""),
        };
        const QByteArray stream = sent.join();
        // Running the offset from 0 to size inclusive also covers an empty first piece and an
        // empty second piece.
        for (qsizetype offset = 0; offset <= stream.size(); ++offset)
            QCOMPARE(readInTwo(MessageReader::From::Client, stream, offset), sent);
    }

    void aPieceOfARequestIsNotTakenForAWholeOne()
    {
        const QByteArray request = Relay::textFetchRequest("https://novel18.example/t?no=1", "userl=1");
        for (qsizetype offset = 1; offset < request.size(); ++offset) {
            MessageReader reader(MessageReader::From::Client, 1 << 16);
            reader.append(request.left(offset));
            // No proper prefix of a request counts as whole without a pause, even one that stops
            // right after the separator.
            QVERIFY2(reader.next(false).isEmpty(), qPrintable(QString::number(offset)));
        }
        // The fixed messages need no pause.
        MessageReader reader(MessageReader::From::Client, 1 << 16);
        reader.append(Relay::hello());
        // Fixed messages are complete as soon as their length has arrived, so next(false) returns
        // them.
        QCOMPARE(reader.next(false), Relay::hello());
        reader.append(Relay::modeConfirm());
        QCOMPARE(reader.next(false), Relay::modeConfirm());
    }

    void answersSplitAtEveryOffset()
    {
        const QByteArray mark = Relay::endMark();
        const QList<QByteArray> sent = {
            Relay::helloAnswer(),
            Relay::pageAnswer("<html>ページ</html>"),
            Relay::textAnswer("%PDF" + mark + "YMX" + mark + "tail"),
        };
        const QByteArray stream = sent.join();
        for (qsizetype offset = 0; offset <= stream.size(); ++offset)
            QCOMPARE(readInTwo(MessageReader::From::Server, stream, offset), sent);
    }

    // An arrival that happens to end inside a body on the end mark is not an
    // answer yet while more keeps coming.
    void anEmbeddedEndMarkWaitsForThePause()
    {
        const QByteArray body = "%PDF" + Relay::endMark() + "rest of the file";
        const QByteArray answer = Relay::textAnswer(body);
        MessageReader reader(MessageReader::From::Server, 1 << 16);
        // Six header bytes plus "%PDF" and the four-byte mark, so this piece ends exactly on the
        // embedded mark.
        reader.append(answer.left(6 + 8));
        QVERIFY(reader.next(false).isEmpty());
        reader.append(answer.mid(6 + 8));
        QVERIFY(reader.next(false).isEmpty());
        // The pause releases everything buffered as one answer, embedded mark included, and leaves
        // the reader empty.
        QCOMPARE(reader.next(true), answer);
        QVERIFY(reader.isEmpty());
        // Without its end mark an answer is never whole.
        reader.append(answer.left(answer.size() - 1));
        // With the last byte of the end mark missing, even a pause does not make the answer whole.
        QVERIFY(reader.next(true).isEmpty());
    }

    void bufferLimit()
    {
        MessageReader reader(MessageReader::From::Client, 16);
        // Exactly sixteen bytes fit a limit of sixteen.
        QVERIFY(reader.append(QByteArray(16, 'a')));
        // One byte past the limit is refused, and the refusal also discards what was already
        // buffered.
        QVERIFY(!reader.append("b"));
        QVERIFY(reader.isEmpty());
    }
};

QTEST_GUILESS_MAIN(CodecTest)
#include "tst_codec.moc"
