// The search answer against the download-folder list: 500 records taken into
// the result list, each marked when the novel is listed as saved, with an
// empty folder list and with 10,000 rows (half of the records listed). The
// first search after the list changed and a later one are timed apart.
// Goal: with 10,000 rows at most 1.5 times the empty-list time.
#include "FakeSite.h"
#include "TestWindow.h"

#include "mainwindow/ColorListBox.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRecords = 500;
constexpr int kFolderRows = 10000;
constexpr double kGoalRatio = 1.5;

QString code(int n)
{
    return QStringLiteral("n%1ab").arg(n, 4, 10, QLatin1Char('0'));
}

double searchMs(TestWindow &window, const QByteArray &answer, int *marked)
{
    window.Listbox3->deleteAllRows();
    window.m_search = {};
    window.m_search.active = true;
    QElapsedTimer timer;
    timer.start();
    window.KensakuConnection_ContentReceived(QString(), 200, answer);
    const double ms = timer.nsecsElapsed() / 1e6;
    *marked = 0;
    for (int row = 0; row < window.Listbox3->rowCount(); ++row)
        *marked += window.Listbox3->cell(row, 8) == QStringLiteral("1");
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Records 0..499; the folder list holds every even code below 20,000,
    // so 250 of the records are listed.
    FakeSite site;
    QList<FakeSite::Novel> novels;
    for (int n = 0; n < kRecords; ++n)
        novels.append(FakeSite::sampleNovel(code(n), n + 1, 3));
    QList<const FakeSite::Novel *> records;
    for (const FakeSite::Novel &novel : novels)
        records.append(&novel);
    const QByteArray answer = FakeSite::gzip(site.apiJson(records));
    QList<QStringList> rows;
    for (int n = 0; n < kFolderRows; ++n)
        rows.append({QStringLiteral("作品%1").arg(n), QStringLiteral("作者"), code(2 * n).toUpper(),
                     QStringLiteral("/dl/作者/作品%1").arg(n)});

    TestWindow window;
    double empty = 1e9;
    double firstFull = 1e9;
    double laterFull = 1e9;
    int markedEmpty = 0;
    int markedFull = 0;
    // Taken in turns, so that both see the same load on the machine.
    for (int round = 0; round < 7; ++round) {
        window.folderListShow({}, false);
        empty = std::min(empty, searchMs(window, answer, &markedEmpty));
        window.folderListShow(rows, false);
        firstFull = std::min(firstFull, searchMs(window, answer, &markedFull));
        laterFull = std::min(laterFull, searchMs(window, answer, &markedFull));
    }
    const double ratio = std::max(firstFull, laterFull) / empty;
    std::printf("search answer of %d records: %.1f ms with an empty folder list (%d marked)\n", kRecords, empty,
                markedEmpty);
    std::printf("with %d folder rows: %.1f ms the first time after the list changed, %.1f ms later (%d marked)\n",
                kFolderRows, firstFull, laterFull, markedFull);
    std::printf("ratio %.2f (goal <= %.1f)\n", ratio, kGoalRatio);
    return ratio <= kGoalRatio && markedFull == kRecords / 2 && markedEmpty == 0 ? 0 : 2;
}
