/*
 * Formats a running transfer's progress for display. ticks gives a steady clock in sixtieths of a
 * second, and speedText turns two tick readings and the byte counts into whole KB/s. remainTime
 * estimates the time left from that speed, and progressText joins the pieces with comma-grouped
 * kilobyte counts. errorMessage maps the client's error codes to display text and falls back to
 * the server's status text.
 */
#include "filedownload/TransferProgress.h"

#include <chrono>
#include <cmath>

namespace TransferProgress {

double ticks()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Example: 2000 ms on the clock gives 121 ticks; the added 1 keeps every reading above 0,
    // which speedText treats as not started.
    return double(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) * 60.0 / 1000.0 + 1.0;
}

QString errorMessage(int code, const QString &statusText)
{
    switch (code) {
    case 0: return QStringLiteral("Content-Length不明");
    case 1: return QStringLiteral("Content-Lengthサイズ異常");
    case 2: return QStringLiteral("URL異常");
    case 3: return QStringLiteral("ダウンロードフォルダ不明");
    case 4: return QStringLiteral("ダウンロードファイル不明");
    case 6: return QStringLiteral("同一ファイル存在");
    case 10: return QStringLiteral("プロキシ不正");
    case 11: return QStringLiteral("タイムアウト");
    case 12: return QStringLiteral("サイズ制限で制限されました");
    case 13: return QStringLiteral("リダイレクト制限で制限されました");
    case 14: return QStringLiteral("BASIC認証エラー");
    case 15: return QStringLiteral("CRC/MD5不一致");
    case 16: return QStringLiteral("リダイレクト数制限");
    case 17: return QStringLiteral("Socket Error");
    case 18: return QStringLiteral("Transfer-Encoding不正（本文の終わりが読めません）");
    default: return statusText;
    }
}

QString speedText(double nowTicks, double startTicks, double resumeSize, double saved)
{
    if (startTicks <= 0)
        return QString();
    const double elapsed = (nowTicks - startTicks) / 60.0;
    if (elapsed <= 0)
        return QString();
    // Only bytes of this run count, so the resumed part is subtracted; for example, 1048576 new
    // bytes over 2 seconds give 512.
    const double speed = std::round((saved - resumeSize) / elapsed / 1024.0);
    if (!(speed > 0) || !std::isfinite(speed))
        return QString();
    return QString::number(qint64(speed));
}

QString remainTime(double total, double saved, qint64 speed)
{
    const QString unknown = QStringLiteral("残：---");
    if (speed == 0)
        return unknown;
    // Example: 3,000,000 bytes left at 100 KB/s give 2930 KB and 29 seconds, shown as seconds
    // only; more than 10000 hours shows the unknown text.
    const double kilobytes = std::round(std::trunc(total - saved) / 1024.0);
    const double seconds = std::round(kilobytes / double(speed));
    const double minutes = std::floor(seconds / 60.0);
    if (!std::isfinite(seconds) || minutes < 0)
        return unknown;
    const qint64 s = qint64(seconds);
    const qint64 m = qint64(minutes);
    if (m == 0)
        return QStringLiteral("残：%1秒").arg(s);
    if (m < 60)
        return QStringLiteral("残：%1分%2秒").arg(m).arg(s % 60);
    const qint64 hours = m / 60;
    if (hours > 10000)
        return unknown;
    return QStringLiteral("残：%1時間%2分").arg(hours).arg(m % 60);
}

QString kilobytes(double bytes)
{
    const double rounded = std::round(bytes / 1024.0);
    QString digits = QString::number(qint64(std::fabs(rounded)));
    // Commas go in every three digits from the right, so 1234567 becomes "1,234,567"; the sign is
    // added after grouping.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return rounded < 0 ? u'-' + digits : digits;
}

QString progressText(double total, double saved, const QString &speed, const QString &remaining)
{
    const QString gap = QStringLiteral("    ");
    // A total of -1 marks an unknown size, so the remaining time and the total are left out.
    if (total > -1)
        return remaining + gap + speed + QStringLiteral(" KB/s") + gap + kilobytes(saved) + QStringLiteral(" KB / ")
               + kilobytes(total) + QStringLiteral(" KB");
    return speed + QStringLiteral(" KB/s") + gap + kilobytes(saved) + QStringLiteral(" KB / サイズ不明");
}

} // namespace TransferProgress
