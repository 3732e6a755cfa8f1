#include "mainwindow/Window1.h"

#include "mainwindow/ColorListBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Episode download controller: the handlers of the download tab, the queue
// controls and the download timers, and the download operations.

void Window1::PushButton1_Action() {}
void Window1::Listbox2_DoubleClick() {}
void Window1::Listbox2_Change() {}
void Window1::PushButton9_Action() {}
void Window1::PushButton10_Action() {}
void Window1::PushButton11_Action() {}
// Return or Enter in the registration field registers; the key still reaches the field.
bool Window1::TextField7_KeyDown(const QString &key)
{
    if (key == QLatin1String("\r") || key == QString(QChar(3)))
        PushButton9->click();
    return false;
}
void Window1::DownloadTimer1_Action() {}
void Window1::RetryTimer_Action() {}
void Window1::NextTimer_Action() {}
void Window1::DownloadMain_FileReceived(const QString &, int, const QString &) {}
void Window1::AutoNextTimer_Action() {}
void Window1::CountDownTimer_Action() {}

void Window1::MP_SingleDownloadStart(const QString &, const QString &, qint64, const QString &) {}
bool Window1::MP_DownloadFolder() { return false; }
QString Window1::MP_DownloadFolderSelect() { return {}; }
void Window1::MP_Stop() {}
QString Window1::MP_RefererSet(const QString &) { return {}; }
void Window1::MP_FormGetDownload() {}
void Window1::MP_AllStop() {}
void Window1::MP_ProgressCheck() {}
void Window1::MP_NextDownload(bool) {}
void Window1::MP_PDF_Menu_Check(bool) {}
void Window1::MP_PDF_Download() {}
void Window1::MP_AutoDownload() {}
void Window1::MP_Download() {}

// Once a second: the queue count and which download buttons can act.
void Window1::DownloadListCheckTimer_Action()
{
    const int queued = Listbox2->rowCount();
    Label18->setText(QString::number(queued) + QStringLiteral("項目"));
    if (queued > 0) {
        PushButton10->setEnabled(!p_SingleDownloadCheck);
        PushButton4->setEnabled(!p_SingleDownloadCheck && !p_AutoDownloadCheck);
    } else if (p_AutoDownloadCheck) {
        if (TextField2->text().isEmpty())
            PushButton10->setEnabled(false);
        PushButton1->setEnabled(false);
        PushButton4->setEnabled(false);
    } else if (Listbox1->rowCount() > 0) {
        PushButton4->setEnabled(!p_SingleDownloadCheck);
        PushButton10->setEnabled(!p_SingleDownloadCheck);
    } else {
        PushButton4->setEnabled(true);
        PushButton1->setEnabled(false);
        PushButton10->setEnabled(false);
    }
}
