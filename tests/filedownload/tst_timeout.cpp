// The download-to-file client's time-out timer: re-armed by every body
// packet, silent when it has nothing to report, and left off by a reset and
// by its own report.

#include "Transfer.h"
#include "Waits.h"

#include "app/prefa.h"
#include "filedownload/SocketTimeOutTimer.h"

#include <QElapsedTimer>

namespace {

using Reply = TestServer::Reply;

// A gap between body packets that must not end the transfer stays far
// inside the time-out: a loaded machine may stretch it, not by this much.
constexpr int TimeOutMs = 1000;
constexpr int ShortGapMs = TimeOutMs / 10;

// A 200 answer whose body comes in `count` pieces of ten bytes, `pauseMs`
// apart; the header is a piece of its own.
Reply tricklingAnswer(int count, int pauseMs, QByteArray *body)
{
    body->clear();
    QList<QByteArray> pieces;
    for (int i = 0; i < count; ++i) {
        const QByteArray piece = QByteArray::number(i).rightJustified(10, '.');
        pieces << piece;
        *body += piece;
    }
    pieces.prepend("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body->size()) + "\r\n\r\n");
    return Reply{pieces, true, pauseMs};
}

// The state every reset and every report leaves.
void verifyDisarmed(const Transfer &t, SocketTimeOutTimer *timer)
{
    QCOMPARE(t.client.TimeOutTimer, timer);
    QCOMPARE(timer->p_Socket, &t.client);
    QVERIFY(!timer->TimeOutCheck);
    QCOMPARE(timer->mode(), int(ModeTimer::Off));
    QVERIFY(!timer->isRunning());
    QVERIFY(t.client.OriginalURL.isEmpty());
    QVERIFY(!t.client.DownloadCheck);
    QCOMPARE(t.client.TimeOut, double(TimeOutMs));
}

} // namespace

class TimeOutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!Pref)
            Pref = new prefa;
    }

    // Each packet starts the countdown again: only a gap longer than the
    // time-out ends the transfer, however long the whole body takes.
    void bodyInShortGaps_data()
    {
        QTest::addColumn<int>("pieces");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<bool>("timesOut");
        // 25 short gaps: two and a half times the time-out in all.
        QTest::newRow("gaps shorter than the time-out") << 25 << ShortGapMs << false;
        QTest::newRow("gaps longer than the time-out") << 3 << TimeOutMs * 2 << true;
    }
    void bodyInShortGaps()
    {
        QFETCH(int, pieces);
        QFETCH(int, pauseMs);
        QFETCH(bool, timesOut);
        TestServer server;
        QVERIFY(server.listen());
        QByteArray body;
        server.enqueue(tricklingAnswer(pieces, pauseMs, &body));
        Transfer t;
        t.client.TimeOut = TimeOutMs;
        SocketTimeOutTimer *timer = t.client.TimeOutTimer;
        QElapsedTimer clock;
        clock.start();
        t.start(address(server, QStringLiteral("/slow.txt")));
        QVERIFY(t.waitForEnd());

        if (timesOut) {
            QCOMPARE(t.errors, QList<int>{11});
            QCOMPARE(t.events.last(), QStringLiteral("DownloadError 11"));
        } else {
            QCOMPARE(t.events, (QStringList{QStringLiteral("I_DownloadStart %1 0 slow.txt").arg(body.size()),
                                            QStringLiteral("DownloadComplete false %1").arg(body.size()),
                                            QStringLiteral("Error")}));
            QCOMPARE(t.read(QStringLiteral("slow.txt")), body);
            QVERIFY2(clock.elapsed() > 2 * TimeOutMs, "the body came faster than the test means it to");
        }
        verifyDisarmed(t, timer);
    }

    // A reset while armed, whether awaiting the answer or in the body, leaves
    // nothing to report: the countdown that was running never fires.
    void resetBetweenArmingAndFiring_data()
    {
        QTest::addColumn<bool>("inTheBody");
        QTest::newRow("awaiting the answer") << false;
        QTest::newRow("in the body") << true;
    }
    void resetBetweenArmingAndFiring()
    {
        QFETCH(bool, inTheBody);
        TestServer server;
        QVERIFY(server.listen());
        QByteArray body;
        server.enqueue(inTheBody ? tricklingAnswer(20, ShortGapMs, &body) : Reply{{}, false});
        Transfer t;
        t.client.TimeOut = TimeOutMs;
        SocketTimeOutTimer *timer = t.client.TimeOutTimer;
        t.start(address(server, QStringLiteral("/held.txt")));
        if (inTheBody) {
            QTRY_VERIFY_WITH_TIMEOUT(t.client.DownloadCheck, MustComeMs);
            QTest::qWait(TimeOutMs / 2); // a few body packets
            QVERIFY(t.client.DownloadCheck);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, MustComeMs);
        }
        QVERIFY(timer->TimeOutCheck);
        QVERIFY(timer->isRunning());
        const QStringList before = t.events;

        t.client.MP_Initialize();
        verifyDisarmed(t, timer);
        QTest::qWait(TimeOutMs * 2);
        QCOMPARE(t.events, before);
        QVERIFY(t.errors.isEmpty());
        verifyDisarmed(t, timer);
    }

    // A firing with nothing armed, or with no socket to report to, does
    // nothing.
    void firingWithNothingToReport()
    {
        SocketTimeOutTimer orphan(20);
        QVERIFY(!orphan.p_Socket);
        orphan.arm();
        QVERIFY(orphan.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!orphan.isRunning(), MustComeMs);
        QCOMPARE(orphan.mode(), int(ModeTimer::Off));
        orphan.Event_Action();

        Transfer t;
        t.client.TimeOut = TimeOutMs;
        SocketTimeOutTimer *timer = t.client.TimeOutTimer;
        timer->setPeriod(20);
        timer->reset(); // one countdown while off and disarmed
        QVERIFY(timer->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!timer->isRunning(), MustComeMs);
        QTest::qWait(50);
        QVERIFY(t.events.isEmpty());
        QVERIFY(t.errors.isEmpty());
        timer->Event_Action();
        QVERIFY(t.events.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TimeOutTest)
#include "tst_timeout.moc"
