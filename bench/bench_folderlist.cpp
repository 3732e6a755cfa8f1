// The download-folder list over a tree of saved novels (writer folder, title
// folder, a synopsis file and 20 episode files each): "表示する" from the press
// to the filled list, beside a plain recursive listing of the same tree, at
// two sizes to show the growth; then the filter over the 10,000 rows and the
// clearing of a scattered selection among them.
#include "app/prefa.h"
#include "mainwindow/ColorListBox.h"
#include "mainwindow/Window1.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelection>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr int kEpisodes = 20;
constexpr int kNovelsPerWriter = 4;
constexpr double kClearGoalMs = 50;

class BenchWindow : public Window1
{
public:
    BenchWindow()
    {
        if (!Pref)
            Pref = new prefa;
    }
};

bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("本文\n") > 0;
}

bool buildTree(const QString &root, int novels)
{
    QDir dir(root);
    for (int n = 0; n < novels; ++n) {
        const QString code = QStringLiteral("N%1AB").arg(n, 4, 10, QLatin1Char('0'));
        const QString title = QStringLiteral("作者%1/作品タイトル%2").arg(n / kNovelsPerWriter).arg(n);
        if (!dir.mkpath(title))
            return false;
        const QString folder = root + QLatin1Char('/') + title + QLatin1Char('/');
        if (!touch(folder + QStringLiteral("#あらすじ_") + code + QStringLiteral(".txt")))
            return false;
        for (int e = 1; e <= kEpisodes; ++e) {
            if (!touch(folder + code + QStringLiteral("-%1.txt").arg(e, 5, 10, QLatin1Char('0'))))
                return false;
        }
    }
    return true;
}

double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

qint64 plainListing(const QString &root)
{
    qint64 entries = 0;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++entries;
    }
    return entries;
}

void pressShow(Window1 &window)
{
    window.PushButton18->click();
    while (window.folderWalkRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchWindow window;

    const int sizes[2] = {2500, 10000};
    double walkMs[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        QTemporaryDir dir;
        QElapsedTimer built;
        built.start();
        if (!dir.isValid() || !buildTree(dir.path(), sizes[s])) {
            std::fprintf(stderr, "could not build the tree\n");
            return 1;
        }
        std::printf("%5d novels: tree built in %.1f s\n", sizes[s], built.elapsed() / 1000.0);
        Pref->DLFolder = dir.path();
        qint64 entries = plainListing(dir.path()); // warms the cache for both
        // Taken in turns, so that both see the same load on the machine.
        double plain = 1e9;
        walkMs[s] = 1e9;
        for (int run = 0; run < 5; ++run) {
            plain = std::min(plain, bestOf(1, [&] { entries = plainListing(dir.path()); }));
            walkMs[s] = std::min(walkMs[s], bestOf(1, [&] { pressShow(window); }));
        }
        std::printf("%5d novels: 表示する %7.1f ms (%d rows) | plain listing %7.1f ms (%lld entries) | "
                    "ratio %.2f (goal at most 2)\n",
                    sizes[s], walkMs[s], window.Listbox4->rowCount(), plain, static_cast<long long>(entries),
                    walkMs[s] / plain);
    }
    std::printf("growth 2,500 -> 10,000 novels: x%.2f (linear: x4)\n", walkMs[1] / walkMs[0]);

    // The filter over the 10,000 rows just listed: a word matching a tenth of
    // the titles, then the empty word, which puts every row back.
    window.RadioButton6->setChecked(true);
    window.TextField12->setText(QStringLiteral("タイトル1"));
    const double some = bestOf(5, [&] { window.PushButton24_Action(); });
    const int shown = window.Listbox4->rowCount();
    window.TextField12->clear();
    const double all = bestOf(5, [&] { window.PushButton24_Action(); });
    std::printf("filter over %d rows: %.1f ms for %d rows shown, %.1f ms for all %d rows (goal well under 100 ms)\n",
                window.Listbox4->rowCount(), some, shown, all, window.Listbox4->rowCount());

    // "選択クリア" with every other row of the 10,000 selected: the worst
    // scatter. Each round starts from the full list again.
    const QList<QStringList> full = window.p_ListKioku;
    const int listed = int(full.size());
    double clearMs = 1e9;
    int left = 0;
    for (int run = 0; run < 5; ++run) {
        window.folderListShow(full, false);
        QItemSelection every;
        for (int row = 0; row < listed; row += 2)
            every.select(window.Listbox4->model()->index(row, 0), window.Listbox4->model()->index(row, 3));
        window.Listbox4->selectionModel()->select(every, QItemSelectionModel::Select);
        clearMs = std::min(clearMs, bestOf(1, [&] { window.PushButton19_Action(); }));
        left = window.Listbox4->rowCount();
        window.p_ListKioku = full;
    }
    std::printf("clearing every other row of %d: %.1f ms, %d rows left (goal <= %.0f ms)\n", listed, clearMs, left,
                kClearGoalMs);
    return clearMs <= kClearGoalMs ? 0 : 2;
}
