#include "mainwindow/Window1.h"

#include "app/Desktop.h"
#include "app/prefa.h"
#include "download/DownloadPlan.h"
#include "download/DownloadTexts.h"
#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"
#include "search/Window2.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

// The download queue and the batch download over it: registration, clearing,
// the queued novels' double-click, the batch button, the pause between
// novels and the once-a-second button-state refresh.

void Window1::PushButton9_Action()
{
    if (p_Condition == 0 || p_Condition == 2)
        return;
    if (MP_SaidaiToroku())
        return;
    const QString text = TextField7->text();
    if (text.isEmpty())
        return;
    // The lookup refuses, with its message, a text it cannot use; the flag
    // ends with that call either way.
    p_ListTorokuCheck = true;
    MP_GetAPI_DATA(text);
}

// Return or Enter in the registration field registers, and goes no further:
// it must not also press the window's default button and start a batch.
bool Window1::TextField7_KeyDown(const QString &key)
{
    if (key == QLatin1String("\r") || key == QString(QChar(3))) {
        PushButton9->click();
        return true;
    }
    return false;
}

void Window1::PushButton11_Action()
{
    if (Listbox2->selectedCount() > 0) {
        for (int row = 0; row < Listbox2->rowCount();) {
            if (Listbox2->isSelected(row)) {
                Listbox2->setSelected(row, false);
                Listbox2->removeRow(row);
            } else {
                ++row;
            }
        }
        return;
    }
    Desktop::MessageDialog ask;
    ask.message = QStringLiteral("本当に全てクリアしますか？");
    ask.explanation = QStringLiteral("全てクリアすると元には戻せません");
    ask.actionCaption = QStringLiteral("全てクリア");
    ask.cancelCaption = QStringLiteral("キャンセル");
    if (Desktop::messageDialog(ask) == Desktop::Choice::Action)
        Listbox2->deleteAllRows();
}

void Window1::Listbox2_Change()
{
    PushButton11->setText(Listbox2->selectedCount() > 0 ? QStringLiteral("選択クリア") : QStringLiteral("全てクリア"));
}

void Window1::Listbox2_DoubleClick()
{
    const int row = Listbox2->rowFromPoint(Listbox2->viewport()->mapFromGlobal(QCursor::pos()));
    if (row < 0 || row >= Listbox2->rowCount())
        return;
    const QString address = Listbox2->cell(row, 6);
    if (QGuiApplication::keyboardModifiers() & Qt::AltModifier) {
        if (address.startsWith(QLatin1String("https://")))
            Desktop::openUrl(address);
        return;
    }
    // A window of its own for every double-click: the row's information
    // block, with the row's address behind "サイトへ".
    auto *window = new Window2(this);
    window->SakuhinURL = address;
    window->showInfo(Listbox2->cell(row, 5));
}

void Window1::PushButton10_Action()
{
    if (p_Condition == 0 || p_Condition == 2)
        return;
    if (!p_AutoDownloadCheck) {
        MP_AutoDownload();
        return;
    }
    p_AutoDownloadCheck = false;
    MP_Stop();
    MP_AbandonLookup();
    MP_CancelPageRequest();
    AutoNextTimer->setMode(ModeTimer::Off);
    CountDownTimer->setMode(ModeTimer::Off);
    p_DownloadStartCheck = false;
    PushButton1->setText(DownloadTexts::DownloadCaption);
    DownloadTimer1->setMode(ModeTimer::Off);
    ProgressBar1->hide();
    PushButton10->setText(DownloadTexts::BatchCaption);
    Label7->setText(QStringLiteral("一括ダウンロードキャンセル"));
    PushButton4->setEnabled(true);
}

void Window1::MP_AutoDownload()
{
    if (!MP_Login()) {
        MP_AllStop();
        return;
    }
    // Nothing to download: a batch that has not started does not start.
    if (!p_AutoDownloadCheck && TextField2->text().isEmpty() && Listbox2->rowCount() == 0)
        return;

    Label7->clear();
    for (;;) {
        if (p_AutoDownloadCheck && TextField2->text().isEmpty() && Listbox2->rowCount() == 0) {
            MP_AllStop();
            Label7->setText(DownloadTexts::BatchFinished);
            return;
        }
        if (TextField2->text().isEmpty() && Listbox2->rowCount() > 0) {
            p_MainURL = Listbox2->cell(0, 6);
            TextField2->setText(p_MainURL);
            Listbox2->removeRow(0);
        }
        const QString text = TextField2->text();
        if (DownloadPlan::lookupCanUse(text, p_WanpakuCheck))
            break;
        // A text the lookup cannot use would hold the batch for ever: skip it.
        const QString skipped = DownloadTexts::skippedInBatch(text);
        TextField2->clear();
        if (p_AutoDownloadCheck) {
            Label7->setText(skipped);
        } else {
            Desktop::messageBox(skipped);
            if (Listbox2->rowCount() == 0)
                return;
        }
    }

    p_KakuyomuCheck = false;
    p_ListTorokuCheck = false;
    // Nothing of the previous novel may be fetched for this one.
    p_DownloadPageURL.clear();
    p_DownloadHost.clear();
    Listbox1->deleteAllRows();
    p_AutoDownloadCheck = true;
    PushButton10->setText(DownloadTexts::CancelCaption);
    PushButton10->setEnabled(true);
    MP_GetAPI_DATA(TextField2->text());
}

void Window1::CountDownTimer_Action()
{
    --p_CountDownCount;
    if (p_CountDownCount < 0) {
        CountDownTimer->setMode(ModeTimer::Off);
        p_CountDownCount = 10;
        return;
    }
    Label7->setText(QStringLiteral("次のダウンロードまであと ") + QString::number(p_CountDownCount)
                    + QStringLiteral(" 秒"));
}

void Window1::AutoNextTimer_Action()
{
    CountDownTimer->setMode(ModeTimer::Off);
    p_CountDownCount = 10;
    TextField2->clear();
    TextField3->clear();
    TextField4->clear();
    Listbox1->deleteAllRows();
    p_Retry = 0;
    MP_AutoDownload();
}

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
