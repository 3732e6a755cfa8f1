// The retry after a time-out of the download-to-file client: the window asks
// for the same episode again a second later and the run goes on from there.
// Against a TLS server on 127.0.0.1 whose first answer to one episode never
// comes.

#include "EpisodeSite.h"
#include "Waits.h"

#include "filedownload/DownloadSocket.h"
#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

class RetryTest : public QObject, public EpisodeSiteTest
{
    Q_OBJECT

    static constexpr int SpeedUp = 50;

    // Episode numbers whose next request is left unanswered (each once).
    QList<int> silentOnce;

    QByteArray episodeText(int number) const { return contents(episodeFile(number)); }

    // Starts the run and waits until episode 2 has been asked for and left
    // hanging.
    bool startAndStallOnEpisodeTwo()
    {
        silentOnce = {2};
        window->PushButton1->click();
        return QTest::qWaitFor([this] { return requestedEpisodes() == QList<int>{1, 2}; }, MustComeMs);
    }

private slots:
    void initTestCase()
    {
        ModeTimer::setSpeedUpForTesting(SpeedUp);
    }

    void init()
    {
        QVERIFY(startEpisodeSite());
        episodeSite->fault = [this](int number) -> std::optional<TestServer::Reply> {
            if (silentOnce.removeOne(number))
                return TestServer::Reply{{}, false};
            return std::nullopt;
        };
        window->RadioButton3->setChecked(true);
        // A novel of three episodes.
        loadNovel(partTitles(3));
        window->PopupMenu4->setCurrentIndex(0);
    }

    void cleanup() { endEpisodeSite(); }

    // The time-out report stops the hanging fetch and, a second later, asks
    // for the same episode again; the run then finishes as usual.
    void timeOutRetriesTheSameEpisode()
    {
        QVERIFY(startAndStallOnEpisodeTwo());
        QCOMPARE(window->Listbox1->cell(0, 0), QStringLiteral("✓"));
        QCOMPARE(window->Listbox1->cell(1, 0), QString());

        emit window->DownloadSocket1->DownloadError(DownloadSocket::TimedOut, QString(), QString(), QString());
        QCOMPARE(window->RetryTimer->mode(), int(ModeTimer::Single));
        QCOMPARE(window->RetryTimer->period(), 1000);
        QCOMPARE(requestedEpisodes(), (QList<int>{1, 2})); // nothing before the retry fires

        QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), QStringLiteral("ダウンロード終了"), MustComeMs);
        QCOMPARE(requestedEpisodes(), (QList<int>{1, 2, 2, 3}));
        QCOMPARE(site->requests.at(2), site->requests.at(1)); // the same address and headers
        for (int number = 1; number <= 3; ++number) {
            QVERIFY2(episodeText(number).startsWith(EpisodeSite::episodeBody(number).left(3)),
                     qPrintable(QString::number(number)));
            QCOMPARE(window->Listbox1->cell(number - 1, 0), QStringLiteral("✓"));
        }
        QCOMPARE(window->RetryTimer->mode(), int(ModeTimer::Off));
        QVERIFY(!window->p_DownloadStartCheck);
        QCOMPARE(desktop->shown, QStringList());
    }

    // The retry timer's action on its own: the first episode without a done
    // mark, even after the run's fetch was stopped and its folder forgotten.
    void retryActionAfterAStop()
    {
        QVERIFY(startAndStallOnEpisodeTwo());
        window->MP_Stop();
        QVERIFY(window->p_DownloadFolder.isEmpty());
        window->RetryTimer_Action();
        QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), QStringLiteral("ダウンロード終了"), MustComeMs);
        QCOMPARE(requestedEpisodes(), (QList<int>{1, 2, 2, 3}));
        QVERIFY(episodeText(2).startsWith(EpisodeSite::episodeBody(2).left(3)));
    }

    // Any other failure of the client stops there: no second request.
    void otherFailuresDoNotRetry()
    {
        QVERIFY(startAndStallOnEpisodeTwo());
        emit window->DownloadSocket1->DownloadError(9, QString(), QString(), QStringLiteral("404 Not Found"));
        QCOMPARE(window->RetryTimer->mode(), int(ModeTimer::Off));
        QTest::qWait(3 * 1000 / SpeedUp + 200);
        QCOMPARE(requestedEpisodes(), (QList<int>{1, 2}));
        QCOMPARE(window->Listbox1->cell(1, 0), QString());
    }
};

QTEST_MAIN(RetryTest)
#include "tst_retry.moc"
