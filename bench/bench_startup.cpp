// Start-up figures: the time from process start to the main window painted on
// the offscreen platform, and the peak resident memory once it is shown, for a
// first start (fresh home folder, no preference file) and for a second start
// over the files the first one left.
//
// The benchmark starts itself again as a child process per run, so that
// loading the program and its libraries counts; the child runs the program's
// own start-up (as main() does) and reports on stdout what happened and when.
// A modal message of the start-up is answered at once and reported, so that
// what the user would have to dismiss before the window shows is visible in
// the figures rather than hidden in them.
//
// Once the window is shown it downloads a 12-episode novel from the fake site
// (served from the same process, on 127.0.0.1) the way a user does, through
// the address field, "リスト取得" and "ダウンロード", with the pauses between
// episodes shortened, and reports the peak resident memory after it.
//
//   bench_startup [runs]     default 5 runs per case

#include "FakeSite.h"

#include "app/App.h"
#include "app/Desktop.h"
#include "app/prefa.h"
#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"
#include "mainwindow/Window1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double GoalMs = 300;
constexpr double GoalMB = 80;
// How long the child lives on after the window is painted: the version check
// and the login probe run in this time.
constexpr int SettleMs = 1500;

// VmRSS or VmHWM of this process in MB.
double residentMB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

void report(const QByteArray &line)
{
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

// Answers every modal message at once and reports it.
class Answerer : public Desktop::Responder
{
public:
    void messageBox(const QString &text) override { report("message " + text.toUtf8().replace('\n', ' ')); }
    Desktop::Choice messageDialog(const Desktop::MessageDialog &dialog) override
    {
        report("message " + dialog.message.toUtf8().replace('\n', ' '));
        return Desktop::Choice::Cancel;
    }
    QString chooseFolder(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    QString openFile(const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
    bool openUrl(const QString &) override { return false; }
    bool openFolder(const QString &) override { return false; }
};

QByteArray memory()
{
    return QByteArray::number(residentMB("VmRSS"), 'f', 1) + ' ' + QByteArray::number(residentMB("VmHWM"), 'f', 1);
}

// Downloads a 12-episode novel from a fake site in this process through the
// window's own controls, then reports "downloaded <resident> <peak>" and ends
// the child; "download-failed <status>" when the road does not end well.
void downloadFromFakeSite()
{
    Window1 *window = Window1::existing();
    auto *site = new FakeSite(qApp);
    if (!window || !site->start()) {
        report("download-failed no window or no site");
        QCoreApplication::exit(0);
        return;
    }
    site->useAsHosts();
    FakeSite::Novel novel = FakeSite::sampleNovel(QStringLiteral("n0001aa"), 501, 12);
    for (FakeSite::Episode &episode : novel.episodes)
        episode.text = episode.text.repeated(200); // about 6 KB of text each
    site->addNovel(novel);
    ModeTimer::setSpeedUpForTesting(20);
    Pref->NarouCookie = QStringLiteral("userl=bench");
    Pref->DLFolder = QDir::home().filePath(QStringLiteral("downloads"));
    window->TextField2->setText(novel.ncode);
    window->PushButton2->click();

    auto *poll = new QTimer(qApp);
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [window, poll, clock] {
        const QString status = window->Label7->text();
        if (window->Listbox1->rowCount() == 12 && window->PushButton1->isEnabled()
            && window->PushButton1->text() == QStringLiteral("ダウンロード") && status.isEmpty()) {
            window->PushButton1->click();
            return;
        }
        if (status == QStringLiteral("ダウンロード終了") || status.startsWith(QStringLiteral("エラー"))
            || clock->elapsed() > 20000) {
            poll->stop();
            const bool done = status == QStringLiteral("ダウンロード終了")
                              && QDir(Pref->DLFolder).exists(QStringLiteral("作者A"));
            report(done ? "downloaded " + memory() : "download-failed " + status.toUtf8());
            QCoreApplication::exit(0);
        }
    });
    poll->start(20);
}

// Reports the first paint of the main window.
class PaintWatch : public QObject
{
public:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (!m_painted && event->type() == QEvent::Paint && object == Window1::existing()) {
            m_painted = true;
            QTimer::singleShot(0, [] {
                report("shown " + memory());
                QTimer::singleShot(SettleMs, [] {
                    report("settled " + memory());
                    downloadFromFakeSite();
                });
            });
        }
        return false;
    }

private:
    bool m_painted = false;
};

int runChild(int argc, char **argv)
{
    // What main() does, with the modal messages answered by the benchmark.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Yomikago"));
    QApplication::setApplicationVersion(QStringLiteral("2.2.0"));
    QApplication::setQuitOnLastWindowClosed(false);
    report("main");

    Answerer answerer;
    Desktop::setResponder(&answerer);
    PaintWatch watch;
    application.installEventFilter(&watch);

    App app;
    QTimer::singleShot(0, &app, &App::Event_Open);
    const int code = application.exec();
    Desktop::setResponder(nullptr);
    return code;
}

struct Run
{
    double mainMs = -1;    // process start to main()
    double shownMs = -1;   // process start to the window painted
    double shownMB = -1;   // resident when painted
    double peakMB = -1;    // peak resident by then
    double settledPeakMB = -1;
    double downloadedPeakMB = -1; // peak resident after the 12-episode download
    QByteArray downloadFailure;
    QList<QPair<double, QByteArray>> messages; // time and text of each modal message
};

Run runOnce(const QString &self, const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setStandardErrorFile(QProcess::nullDevice());
    Run run;
    QElapsedTimer clock;
    clock.start();
    child.start(self, {QStringLiteral("--child")});
    QByteArray pending;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        child.waitForReadyRead(50);
        pending += child.readAllStandardOutput();
        const double now = double(clock.nsecsElapsed()) / 1e6;
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            const QList<QByteArray> words = line.split(' ');
            if (line == "main") {
                run.mainMs = now;
            } else if (words.value(0) == "shown") {
                run.shownMs = now;
                run.shownMB = words.value(1).toDouble();
                run.peakMB = words.value(2).toDouble();
            } else if (words.value(0) == "settled") {
                run.settledPeakMB = words.value(2).toDouble();
            } else if (words.value(0) == "downloaded") {
                run.downloadedPeakMB = words.value(2).toDouble();
            } else if (words.value(0) == "download-failed") {
                run.downloadFailure = line.mid(16);
            } else if (words.value(0) == "message") {
                run.messages.append({now, line.mid(8)});
            }
        }
        if (clock.elapsed() > 30000) {
            child.kill();
            child.waitForFinished();
            break;
        }
    }
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

void printCase(const char *title, const std::vector<Run> &runs)
{
    std::vector<double> mainMs, shownMs, shownMB, peakMB, settledMB, downloadedMB;
    for (const Run &run : runs) {
        mainMs.push_back(run.mainMs);
        shownMs.push_back(run.shownMs);
        shownMB.push_back(run.shownMB);
        peakMB.push_back(run.peakMB);
        settledMB.push_back(run.settledPeakMB);
        downloadedMB.push_back(run.downloadedPeakMB);
    }
    std::printf("%s (median of %zu runs)\n", title, runs.size());
    std::printf("  process start to main():           %7.1f ms\n", median(mainMs));
    std::printf("  process start to window shown:     %7.1f ms   (goal %.0f ms)\n", median(shownMs), GoalMs);
    std::printf("  resident when shown:               %7.1f MB\n", median(shownMB));
    std::printf("  peak resident when shown:          %7.1f MB   (goal %.0f MB)\n", median(peakMB), GoalMB);
    std::printf("  peak resident %d ms later:        %7.1f MB   (goal %.0f MB)\n", SettleMs, median(settledMB), GoalMB);
    std::printf("  peak resident after a 12-episode download: %5.1f MB   (goal %.0f MB; the fake site runs in the same process)\n",
                median(downloadedMB), GoalMB);
    for (const Run &run : runs)
        if (!run.downloadFailure.isEmpty())
            std::printf("  a download did not end well: %s\n", run.downloadFailure.constData());
    if (!runs.empty() && !runs.front().messages.isEmpty()) {
        std::printf("  modal messages of the start-up (answered at once by the benchmark):\n");
        for (const auto &message : runs.front().messages)
            std::printf("    at %7.1f ms, %s the window: %s\n", message.first,
                        message.first < runs.front().shownMs ? "before" : "after", message.second.constData());
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);

    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString self = QCoreApplication::applicationFilePath();

    std::vector<Run> first, second;
    for (int i = 0; i < count; ++i) {
        QTemporaryDir home;
        if (!home.isValid()) {
            std::fprintf(stderr, "no temporary folder\n");
            return 1;
        }
        first.push_back(runOnce(self, home.path()));
        second.push_back(runOnce(self, home.path()));
    }
    printCase("First start, fresh home folder", first);
    printCase("Second start, over the first start's files", second);
    return 0;
}
