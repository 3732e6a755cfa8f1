#include "mainwindow/Window1.h"

#include "filedownload/DownloadSocket.h"
#include "filedownload/TransferProgress.h"
#include "mainwindow/ModeTimer.h"

// The main window's handlers of the download-to-file client's events.

namespace {
// Time-outs in a row that are retried before the download stops for good.
constexpr int MaxTimeOutRetries = 3;
} // namespace

void Window1::DownloadSocket1_DownloadError(int code, const QString &, const QString &, const QString &statusText)
{
    MP_FileNameDisplay(TransferProgress::errorMessage(code, statusText));
    MP_Stop();
    if (code != DownloadSocket::TimedOut)
        return;
    if (m_fileDownloadTimeOuts < MaxTimeOutRetries) {
        ++m_fileDownloadTimeOuts;
        RetryTimer->setMode(ModeTimer::Single);
    } else {
        m_fileDownloadTimeOuts = 0;
    }
}

void Window1::DownloadSocket1_I_DownloadStart(double, double resumeOffset, const QString &)
{
    p_SpeedTicks = TransferProgress::ticks();
    p_AllSpeedResumeSize = resumeOffset;
}

void Window1::DownloadSocket1_I_FileSize(double totalSize, double savedBytes)
{
    const QString speed = MP_SpeedCheck(savedBytes);
    const QString remaining = MP_RemainTime(totalSize, savedBytes, speed.isEmpty() ? 0 : speed.toLongLong());
    MP_FileNameDisplay(TransferProgress::progressText(totalSize, savedBytes, speed, remaining));
}

void Window1::DownloadSocket1_Error()
{
    m_fileDownloadTimeOuts = 0;
    NextTimer->setMode(ModeTimer::Single);
}

QString Window1::MP_SpeedCheck(double savedBytes)
{
    return TransferProgress::speedText(TransferProgress::ticks(), p_SpeedTicks, p_AllSpeedResumeSize, savedBytes);
}

QString Window1::MP_RemainTime(double totalSize, double savedBytes, qint64 speed)
{
    return TransferProgress::remainTime(totalSize, savedBytes, speed);
}

// The display hook shows nothing; the latest text is kept for whoever asks.
void Window1::MP_FileNameDisplay(const QString &text)
{
    m_fileDownloadText = text;
}
