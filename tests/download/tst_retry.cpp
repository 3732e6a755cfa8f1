// The retry after a time-out of the download-to-file client: the window asks
// for the same episode again a second later and the run goes on from there.
// Against a TLS server on 127.0.0.1 whose first answer to one episode never
// comes.

#include "ScriptedDesktop.h"
#include "TestServer.h"
#include "TestWindow.h"

#include "app/Hosts.h"
#include "download/DownloadPlan.h"
#include "filedownload/DownloadSocket.h"
#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

class RetryTest : public QObject
{
    Q_OBJECT

    static constexpr int SpeedUp = 50;

    TestCertificate m_certificate;
    std::unique_ptr<QTemporaryDir> downloads;
    std::unique_ptr<ScriptedDesktop> desktop;
    std::unique_ptr<TestServer> site;
    std::unique_ptr<TestWindow> window;
    // Episode numbers whose next request is left unanswered (each once).
    QList<int> silentOnce;

    static QByteArray episodeBody(int number) { return QStringLiteral("第%1話の本文").arg(number).toUtf8(); }

    QList<int> requestedEpisodes() const
    {
        QList<int> numbers;
        for (const QByteArray &request : site->requests) {
            const QUrl url(QString::fromUtf8(request.split(' ').value(1)));
            numbers << QUrlQuery(url).queryItemValue(QStringLiteral("no")).toInt();
        }
        return numbers;
    }

    // The window as the page readers leave it for a novel of three episodes.
    void loadNovel()
    {
        for (int i = 1; i <= 3; ++i)
            window->Listbox1->addRow({QString(), QString::number(i), QStringLiteral("第%1話").arg(i)});
        window->p_DownloadHost = QStringLiteral("https://") + site->hostPort() + QStringLiteral("/txtdownload/dlstart/ncode/1234/");
        window->p_hankaku = {QStringLiteral("0")};
        window->p_code = {QStringLiteral("utf-8")};
        window->p_kaigyou = {QStringLiteral("crlf")};
        for (QComboBox *popup : {window->PopupMenu1, window->PopupMenu2, window->PopupMenu3}) {
            popup->clear();
            popup->addItem(QStringLiteral("a"));
            popup->setCurrentIndex(0);
        }
        window->PopupMenu4->setCurrentIndex(0);
        window->p_ncode = QStringLiteral("n0001aa");
        window->p_NovelTitle = QStringLiteral("テスト小説");
        window->p_WriterName = QStringLiteral("作者Ａ");
        window->p_DownloadCompleteCheck = false;
        window->PushButton1->setEnabled(true);
    }

    QByteArray episodeFile(int number) const
    {
        const QString name =
            window->MP_FileName(DownloadPlan::fiveDigits(QString::number(number)), QString(), 0, false);
        QFile file(QDir(downloads->path()).filePath(QStringLiteral("作者Ａ/テスト小説/") + name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Starts the run and waits until episode 2 has been asked for and left
    // hanging.
    bool startAndStallOnEpisodeTwo()
    {
        silentOnce = {2};
        window->PushButton1->click();
        return QTest::qWaitFor([this] { return requestedEpisodes() == QList<int>{1, 2}; }, 20000);
    }

private slots:
    void initTestCase()
    {
        ModeTimer::setSpeedUpForTesting(SpeedUp);
        m_certificate = TestCertificate::make();
        QVERIFY(!m_certificate.isNull());
        m_certificate.trustByDefault();
    }

    void init()
    {
        downloads = std::make_unique<QTemporaryDir>();
        desktop = std::make_unique<ScriptedDesktop>();
        site = std::make_unique<TestServer>();
        QVERIFY(site->listenTls(m_certificate));
        site->setHandler([this](const QByteArray &request) {
            const QUrl url(QString::fromUtf8(request.split(' ').value(1)));
            const int number = QUrlQuery(url).queryItemValue(QStringLiteral("no")).toInt();
            if (silentOnce.removeOne(number))
                return TestServer::Reply{{}, false};
            return TestServer::Reply{
                {TestServer::answer("HTTP/1.1 200 OK", {"Content-Type: text/plain"}, episodeBody(number))}};
        });
        Hosts hosts;
        hosts.general = site->hostPort();
        Hosts::set(hosts);

        window = std::make_unique<TestWindow>();
        *Pref = prefa();
        Pref->DLFolder = downloads->path();
        window->DownloadListCheckTimer->setMode(ModeTimer::Off);
        window->CheckBox1->setChecked(false);
        window->RadioButton3->setChecked(true);
        loadNovel();
    }

    void cleanup()
    {
        window.reset();
        site.reset();
        desktop.reset();
        downloads.reset();
        Hosts::set(Hosts());
    }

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

        QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), QStringLiteral("ダウンロード終了"), 20000);
        QCOMPARE(requestedEpisodes(), (QList<int>{1, 2, 2, 3}));
        QCOMPARE(site->requests.at(2), site->requests.at(1)); // the same address and headers
        for (int number = 1; number <= 3; ++number) {
            QVERIFY2(episodeFile(number).startsWith(episodeBody(number).left(3)), qPrintable(QString::number(number)));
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
        QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), QStringLiteral("ダウンロード終了"), 20000);
        QCOMPARE(requestedEpisodes(), (QList<int>{1, 2, 2, 3}));
        QVERIFY(episodeFile(2).startsWith(episodeBody(2).left(3)));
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
