#pragma once

#include <QString>

// Texts the main window makes of the download-to-file client's events: the
// message of an error code and the progress line (speed, remaining time,
// sizes). Plain functions of their arguments, so tests drive them directly.
namespace TransferProgress {

// The tick clock: sixtieths of a second since an arbitrary moment, above 0.
double ticks();

// The message of a DownloadError code; the status text for 5, 7, 8, 9 and
// any code without a text of its own.
QString errorMessage(int code, const QString &statusText);

// Speed in KB per second (1 KB = 1024 bytes), rounded, as decimal digits;
// empty while there is no speed (no start tick, no time passed, nothing new).
QString speedText(double nowTicks, double startTicks, double resumeSize, double saved);

// "残：" and the remaining time in seconds, minutes and seconds, or hours and
// minutes; "残：---" when it cannot be told.
QString remainTime(double total, double saved, qint64 speed);

// bytes / 1024, rounded, grouped by threes ("1,234").
QString kilobytes(double bytes);

// The progress line; total -1 means the size is unknown.
QString progressText(double total, double saved, const QString &speed, const QString &remaining);

} // namespace TransferProgress
