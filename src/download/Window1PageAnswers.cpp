#include "mainwindow/Window1.h"

#include "mainwindow/ModeTimer.h"
#include "mainwindow/URLConnection.h"

#include <QLabel>

// Answers to the page requests: the novel's main page and the text-download
// page, by HTTP connection or by the own page client. Which reader gets an
// answer depends on p_DownloadPageCheck as the latest request set it.

namespace {

constexpr int ErrorStatus = 400;

} // namespace

void Window1::Info1URLConnection_ContentReceived(const QString &, int status, const QByteArray &content)
{
    if (status >= ErrorStatus) {
        MP_PageFailed(QStringLiteral("エラー ") + QString::number(status));
        return;
    }
    const QString page = QString::fromUtf8(content);
    if (!p_DownloadPageCheck)
        MP_MainPageSource(page);
    else
        MP_InFormSoce(page); // tells the run when the page holds no form
}

void Window1::Info1URLConnection_Error(const QString &message)
{
    MP_PageFailed(QStringLiteral("エラー ") + message);
}

void Window1::InfoDownloadSocket1_Soce(const QByteArray &text)
{
    // The whole response: the readers cut their markers out of it as they are.
    const QString page = QString::fromUtf8(text);
    if (!p_DownloadPageCheck)
        MP_MainPageSource(page);
    else
        MP_InFormSoce(page);
}

void Window1::DownloadPageTimer1_Action()
{
    MP_import(p_DownloadPageURL);
}

void Window1::MP_CancelPageRequest()
{
    Info1URLConnection->Abort();
    DownloadPageTimer1->setMode(ModeTimer::Off);
}

void Window1::MP_PageFailed(const QString &statusText)
{
    MP_CancelPageRequest();
    if (p_AutoDownloadCheck) {
        Label7->setText(statusText);
        p_DownloadCompleteCheck = true;
        MP_NextDownload(false);
    } else {
        MP_AllStop();
        Label7->setText(statusText);
    }
}
