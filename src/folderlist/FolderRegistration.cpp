/*
 * Turns folder-list rows into download-queue rows, appends them through the caller's callbacks and
 * counts what was added and skipped and why; doneMessage turns those counts into the closing text.
 */
#include "folderlist/FolderRegistration.h"

#include "download/DownloadPlan.h"
#include "folderlist/NovelCode.h"

#include <algorithm>

namespace FolderRegistration {

QStringList queueRow(const QStringList &folderRow)
{
    const QString code = folderRow.value(2);
    return {folderRow.value(0), folderRow.value(1), code, QString(), QString(), QString(),
            NovelCode::lookupText(code), QString()};
}

Result run(const QList<QStringList> &rows, const QList<bool> &selected, bool hiddenMode,
           const std::function<bool()> &queueFull, const std::function<void(const QStringList &)> &append)
{
    Result result;
    // An empty list returns before the limit test is asked, leaving the outcome Nothing.
    if (rows.isEmpty())
        return result;
    // This limit test runs once in both modes, so a full queue stops a hidden-mode registration
    // before any row; only outside the hidden mode is it asked again before each row.
    if (queueFull()) {
        result.outcome = Outcome::QueueFull;
        return result;
    }
    const bool anySelected = std::find(selected.begin(), selected.end(), true) != selected.end();
    if (!anySelected && !hiddenMode) {
        result.outcome = Outcome::NotSelected;
        return result;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // selected.value(i) gives false past the end of a shorter selection list, so such rows are
        // passed over whenever any row is selected.
        if (anySelected && !selected.value(i))
            continue;
        const QStringList row = queueRow(rows[i]);
        // Only what the lookup takes in this mode: a work number outside the
        // hidden mode would stop the queue at its row.
        if (row[6].isEmpty() || !DownloadPlan::lookupCanUse(row[6], hiddenMode)) {
            // A second ask with the hidden mode on sorts the refused row: it is counted as a work
            // number if the hidden mode would take it, otherwise as skipped.
            if (!row[6].isEmpty() && DownloadPlan::lookupCanUse(row[6], true))
                ++result.workNumbers;
            else
                ++result.skipped;
            continue;
        }
        if (!hiddenMode && queueFull()) {
            result.outcome = Outcome::QueueFull;
            return result;
        }
        append(row);
        ++result.added;
    }
    result.outcome = Outcome::Done;
    return result;
}

QString doneMessage(const Result &result)
{
    QString text = QStringLiteral("登録完了");
    if (result.workNumbers > 0)
        text += QStringLiteral("\n作品番号の %1 行は、今のモードでは登録できないため登録していません").arg(result.workNumbers);
    if (result.skipped > 0)
        text += QStringLiteral("\nNコードでも作品番号でもないコードの %1 行は登録していません").arg(result.skipped);
    return text;
}

} // namespace FolderRegistration
