#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The download controller's decisions, free of widgets: which row comes next,
// which pause follows an episode, how long a batch waits between novels,
// which naming mode an episode gets and whether the lookup can use a queued
// text. The window's handlers feed them the controls' state and act on the
// answers.
namespace DownloadPlan {

// Pause in milliseconds before the next episode, after the row at index row
// (counted from 0) was marked done. A skipped file is followed at once; rows
// 8, 10, 20, 30, ... are followed by the long pause, in the hidden mode too.
int pauseAfterRow(int row, bool skipped, bool hiddenMode);

// Seconds a batch waits before the next novel: the novels still queued times
// 60, 10 in the hidden mode; always 10 after a PDF edition.
int secondsBeforeNextNovel(int queuedNovels, bool hiddenMode, bool afterPdf);

// The index of the first of `rows` rows whose done mark is empty, -1 when
// every row is done (or there is none). The search starts at `from`, the row
// the last search found, when the marks bear it out (the row just above it is
// done): a run writes the marks from the top down, so the rows above stay
// done and an episode costs no walk of the whole list. Otherwise, as after
// the list was read again, it starts at row 0.
int nextUnmarked(int from, int rows, const std::function<bool(int row)> &isMarked);

// Marks every row above selectedRow done; nothing when no row is selected
// (selectedRow < 0). Returns how many marks it wrote.
int markAbove(QStringList &marks, int selectedRow, const QString &doneMark);

// The naming mode of an episode for the row chosen in the file-name popup
// (-1: none chosen) and whether the part title goes into the name.
struct NameChoice
{
    int mode = 0;
    bool withPartTitle = false;
};
NameChoice nameChoice(int popupRow, bool partTitleEmpty);

// The number as at least five digits, zero-padded ("13" gives "00013"); a text
// that is not a number gives "00000".
QString fiveDigits(const QString &number);

// The option value at the chosen popup row; an index outside the values
// falls back to the first value, and no values give "".
QString optionValue(const QStringList &values, int chosenRow);

// True when the lookup has a class for the text (SearchRequests::classify):
// a queued text it cannot use is skipped before the batch waits on it.
bool lookupCanUse(const QString &text, bool hiddenMode);

} // namespace DownloadPlan
