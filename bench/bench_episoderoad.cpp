// Time per episode of the download road beyond its pauses: 100 episodes from
// a server on loopback with every pause at 0 ms (request, transfer, file
// write, rewrite, list update), beside a plain HTTP client fetching the same
// 100 answers into files one after the other. Goal: at most 6 ms per episode.
// Then the same 100 episodes as the last rows of a list of 10,000 (the rows
// above done already, as in a difference run of a long novel): the cost of an
// episode must not grow with the list. Goal: at most 1.2 times the 100-row
// figure.
#include "TestServer.h"
#include "TestWindow.h"

#include "app/Hosts.h"
#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Episodes = 100;
constexpr int LongList = 10000;
constexpr double GoalMs = 6.0;
constexpr double GrowthGoal = 1.2;

QByteArray episodeBody(int number)
{
    QString text = QStringLiteral("第%1話\n").arg(number);
    for (int line = 0; line < 60; ++line)
        text += QStringLiteral("　本文の行《ルビ》です。&amp;［＃改ページ］\n");
    return text.toUtf8();
}

// The last Episodes rows of a list of listRows are fetched.
double roadMsPerEpisode(TestServer &server, const QString &folder, bool &ok, int listRows = Episodes)
{
    TestWindow window;
    Pref->DLFolder = folder;
    window.DownloadListCheckTimer->setMode(ModeTimer::Off);
    window.CheckBox1->setChecked(false);
    window.RadioButton3->setChecked(true);
    window.PopupMenu4->setCurrentIndex(0);
    for (int i = 1; i <= listRows; ++i)
        window.Listbox1->addRow({i <= listRows - Episodes ? QStringLiteral("✓") : QString(), QString::number(i),
                                 QStringLiteral("第%1話").arg(i)});
    window.p_DownloadHost = QStringLiteral("http://") + server.hostPort() + QStringLiteral("/txtdownload/dlstart/ncode/1/");
    window.p_hankaku = {QStringLiteral("0")};
    window.p_code = {QStringLiteral("utf-8")};
    window.p_kaigyou = {QStringLiteral("crlf")};
    window.p_ncode = QStringLiteral("n0001aa");
    window.p_NovelTitle = QStringLiteral("題名");
    window.p_WriterName = QStringLiteral("作者");
    window.PushButton1->setEnabled(true);

    QElapsedTimer timer;
    timer.start();
    window.PushButton1->click();
    // The run's end shows on the status line; a 1 ms look costs nothing measurable.
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        const QString status = window.Label7->text();
        if (status == QStringLiteral("ダウンロード終了") || status.startsWith(QStringLiteral("エラー"))
            || timer.elapsed() > 120000)
            loop.quit();
    });
    look.start(1);
    loop.exec();
    const double perEpisode = double(timer.nsecsElapsed()) / 1e6 / Episodes;
    ok = window.Label7->text() == QStringLiteral("ダウンロード終了");
    return perEpisode;
}

double plainMsPerEpisode(TestServer &server, const QString &folder)
{
    QNetworkAccessManager manager;
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= Episodes; ++i) {
        const QUrl url(QStringLiteral("http://%1/txtdownload/dlstart/ncode/1/?no=%2").arg(server.hostPort()).arg(i));
        QNetworkReply *reply = manager.get(QNetworkRequest(url));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        QSaveFile out(QStringLiteral("%1/plain-%2.txt").arg(folder).arg(i));
        if (out.open(QIODevice::WriteOnly)) {
            out.write(reply->readAll());
            out.commit();
        }
        reply->deleteLater();
    }
    return double(timer.nsecsElapsed()) / 1e6 / Episodes;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ModeTimer::setSpeedUpForTesting(1 << 30); // every pause 0 ms

    TestServer server;
    if (!server.listen())
        return 1;
    server.setHandler([](const QByteArray &request) {
        const QUrl url(QString::fromUtf8(request.split(' ').value(1)));
        const int number = QUrlQuery(url).queryItemValue(QStringLiteral("no")).toInt();
        TestServer::Reply reply{{TestServer::answer("HTTP/1.1 200 OK", {"Content-Type: text/plain"}, episodeBody(number))}};
        reply.pauseMs = 0;
        return reply;
    });
    Hosts hosts;
    hosts.general = server.hostPort();
    Hosts::set(hosts);

    QTemporaryDir folder;
    TestWindow probe;
    if (probe.MP_FileName(QStringLiteral("00001"), QString(), 0, false).isEmpty()) {
        std::printf("episode road: skipped, episode file names are not built yet\n");
        return 0;
    }

    // Three alternating rounds; the best of each stands (a shared machine
    // only ever adds time).
    double road = 1e9;
    double plain = 1e9;
    for (int round = 0; round < 3; ++round) {
        plain = std::min(plain, plainMsPerEpisode(server, folder.path()));
        bool ok = false;
        road = std::min(road, roadMsPerEpisode(server, folder.path(), ok));
        if (!ok) {
            std::printf("episode road: the run did not finish\n");
            return 1;
        }
    }
    double longRoad = 1e9;
    double shortRoad = 1e9;
    for (int round = 0; round < 3; ++round) {
        bool ok = false;
        shortRoad = std::min(shortRoad, roadMsPerEpisode(server, folder.path(), ok));
        bool longOk = false;
        longRoad = std::min(longRoad, roadMsPerEpisode(server, folder.path(), longOk, LongList));
        if (!ok || !longOk) {
            std::printf("episode road: the run did not finish\n");
            return 1;
        }
    }
    road = std::min(road, shortRoad);
    std::printf("episode road: %.2f ms per episode beyond the pauses (goal <= %.1f ms)\n", road, GoalMs);
    std::printf("plain HTTP client, same answers into files: %.2f ms per episode (road / plain = %.2f)\n", plain,
                road / plain);
    std::printf("list of %d rows: %.2f ms per episode, %.2f ms with %d rows: x%.2f (goal <= %.1f)\n", LongList,
                longRoad, shortRoad, Episodes, longRoad / shortRoad, GrowthGoal);
    return road <= GoalMs && longRoad <= GrowthGoal * shortRoad ? 0 : 2;
}
