#include "mainwindow/Window1.h"

#include "app/Desktop.h"
#include "app/prefa.h"
#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"
#include "mainwindow/TCPSocket.h"
#include "relay/RelayTiming.h"
#include "search/SearchRequests.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

// The address field and its row: "リスト取得", "クリア", "DLフォルダを開く",
// the hidden commands, and the episode list's own events.

namespace {

constexpr int kRelayPort = 8446;

void showRelayIndicator(QCheckBox *box)
{
    box->setVisible(true);
    box->setChecked(true);
}

} // namespace

// "クリア": the download state is reset, and the lookup or page request under
// way is dropped.
void Window1::PushButton4_Action()
{
    MP_AbandonLookup();
    MP_CancelPageRequest();
    MP_AllStop();
}

void Window1::PushButton3_Action()
{
    MP_DLfolderOpen();
}

void Window1::PushButton2_Action()
{
    if (p_Condition == 0 || p_Condition == 2)
        return;
    const QString text = TextField2->text().trimmed();

    if (text.startsWith(QLatin1String("/cmd "), Qt::CaseInsensitive)) {
        const QString code = text.mid(5, 3).toLower();
        if (code == QLatin1String("vwq")) {
            p_WanpakuCheck = true;
            Desktop::messageBox(QStringLiteral("OK"));
            TextField2->clear();
            PushButton17->setText(QStringLiteral("登録"));
            CheckBox11->setVisible(true);
            return;
        }
        if (code == QLatin1String("zqh")) {
            Desktop::messageBox(QStringLiteral("OK"));
            TextField2->clear();
            showRelayIndicator(CheckBox12);
            TCPSocket1->Close();
            TCPSocket1->Port = kRelayPort;
            ServerTimer1->reset();
            return;
        }
        if (code == QLatin1String("xjb")) {
            Desktop::messageBox(QStringLiteral("OK"));
            const QString server = text.mid(9).trimmed();
            TextField2->clear();
            showRelayIndicator(CheckBox12);
            TCPSocket2->Close();
            // Both copies use the relay's one port; tests move it to a free one.
            TCPSocket2->Port = Relay::timing().listenPort > 0 ? Relay::timing().listenPort : kRelayPort;
            TCPSocket2->Address = server;
            TCPSocket2->Connect();
            return;
        }
    } else if (!text.isEmpty() && !text.startsWith(QLatin1Char('n'), Qt::CaseInsensitive)
               && !text.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
        Desktop::messageBox(QStringLiteral("Nコードまたは小説のアドレスを入力してください"));
        return;
    }

    if (!MP_Login()) {
        // In the hidden mode a second-site work needs no login.
        if (!p_WanpakuCheck || SearchRequests::secondSiteWorkId(text).isEmpty())
            return;
    }
    if (text.isEmpty()) {
        if (Listbox2->rowCount() == 0)
            return;
        // The row leaves the queue now; the lookup puts it back if it fails.
        m_takenQueueRow = Listbox2->rowCells(0);
        Listbox2->removeRow(0);
        p_MainURL = m_takenQueueRow.value(6);
        TextField2->setText(p_MainURL);
    }
    MP_GetAPI_DATA(TextField2->text());
}

// Return in the address field fetches the list and goes no further.
bool Window1::TextField2_KeyDown(const QString &key)
{
    if (key == QLatin1String("\r")) {
        PushButton2->click();
        return true;
    }
    return false;
}

void Window1::Listbox1_Change() {}
void Window1::Listbox1_CellAction(int, int) {}
bool Window1::Listbox1_CellClick(int, int, int, int) { return false; }
bool Window1::Listbox1_MouseDown(int, int) { return false; }

void Window1::MP_DLfolderOpen()
{
    const QString folder = Pref->DLFolder;
    if (folder.isEmpty())
        return;
    if (!QDir(folder).exists()) {
        Desktop::messageBox(QStringLiteral("ダウンロードフォルダが見つかりません：") + QDir::toNativeSeparators(folder));
        return;
    }
    Desktop::openFolder(folder);
}
