/*
 * Widget-free arithmetic for the download loop. Each function takes plain numbers, flags or lists
 * and returns a number, a string or a small struct. They share no state, so the window's handlers
 * can call them in any order.
 */
#include "download/DownloadPlan.h"

#include "search/SearchRequests.h"

namespace DownloadPlan {

namespace {
constexpr int SkipPauseMs = 10;
constexpr int ShortPauseMs = 1000;
constexpr int HiddenPauseMs = 10;
constexpr int LongPauseMs = 5000;
constexpr int SecondsPerQueuedNovel = 60;
constexpr int ShortWaitSeconds = 10;

} // namespace

int pauseAfterRow(int row, bool skipped, bool hiddenMode)
{
    if (skipped)
        return SkipPauseMs;
    if (row == 0)
        return hiddenMode ? HiddenPauseMs : ShortPauseMs;
    // Row 0 is handled before the modulo test, because 0 % 10 is 0 and would otherwise give the
    // first episode the long pause. For example, row 20 gives 5000, while row 21 gives 1000, or 10
    // in the hidden mode.
    if ((row > 0 && row % 10 == 0) || row == 8)
        return LongPauseMs;
    return hiddenMode ? HiddenPauseMs : ShortPauseMs;
}

int secondsBeforeNextNovel(int queuedNovels, bool hiddenMode, bool afterPdf)
{
    if (afterPdf || hiddenMode)
        return ShortWaitSeconds;
    return queuedNovels * SecondsPerQueuedNovel;
}

int nextUnmarked(int from, int rows, const std::function<bool(int row)> &isMarked)
{
    // The hint is kept only when row from-1 is marked. From 5 with row 4 unmarked falls back to 0.
    // From equal to rows is kept, so a fully marked list returns -1 without a walk.
    if (from <= 0 || from > rows || !isMarked(from - 1))
        from = 0;
    for (int row = from; row < rows; ++row) {
        if (!isMarked(row))
            return row;
    }
    return -1;
}

int markAbove(QStringList &marks, int selectedRow, const QString &doneMark)
{
    int written = 0;
    // The loop is bounded by the list size too, so a selectedRow past the end marks every row, and
    // a negative one writes nothing.
    for (int i = 0; i < selectedRow && i < marks.size(); ++i) {
        marks[i] = doneMark;
        ++written;
    }
    return written;
}

NameChoice nameChoice(int popupRow, bool partTitleEmpty)
{
    // Popup rows 1 to 3 map to modes 3, 2 and 1 in reverse order. Without a part title they fall
    // back to mode 0 and no title. Row 4 gives mode 4 whether or not there is a title.
    switch (popupRow) {
    case 1:
        return partTitleEmpty ? NameChoice{0, false} : NameChoice{3, true};
    case 2:
        return partTitleEmpty ? NameChoice{0, false} : NameChoice{2, true};
    case 3:
        return partTitleEmpty ? NameChoice{0, false} : NameChoice{1, true};
    case 4:
        return NameChoice{4, true};
    default:
        return NameChoice{0, false};
    }
}

QString fiveDigits(const QString &number)
{
    bool ok = false;
    const qlonglong value = number.trimmed().toLongLong(&ok);
    // Surrounding spaces are trimmed, so " 7 " gives "00007". A negative or unparsable value pads
    // 0. A value wider than five digits keeps every digit, so 123456 stays 123456.
    return QStringLiteral("%1").arg(ok && value >= 0 ? value : 0, 5, 10, QLatin1Char('0'));
}

QString optionValue(const QStringList &values, int chosenRow)
{
    if (values.isEmpty())
        return {};
    return chosenRow >= 0 && chosenRow < values.size() ? values.at(chosenRow) : values.first();
}

bool lookupCanUse(const QString &text, bool hiddenMode)
{
    return SearchRequests::classify(text, hiddenMode).kind != SearchRequests::LookupInput::None;
}

} // namespace DownloadPlan
