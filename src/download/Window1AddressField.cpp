#include "mainwindow/Window1.h"

#include <QPushButton>

// The address field and its row: "リスト取得", "クリア", "DLフォルダを開く",
// the hidden commands, and the episode list's own events.

void Window1::PushButton4_Action() {}
void Window1::PushButton3_Action() {}
void Window1::PushButton2_Action() {}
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
void Window1::MP_DLfolderOpen() {}
