#include "mainwindow/Window1.h"

#include <QPushButton>

// Download-folder list.

bool Window1::Listbox4_CellClick(int, int, int, int) { return false; }
void Window1::Listbox4_CellAction(int, int) {}
void Window1::Listbox4_Change() {}
void Window1::Listbox4_DoubleClick() {}
void Window1::PushButton17_Action() {}
void Window1::PushButton18_Action() {}
void Window1::PushButton19_Action() {}
void Window1::PushButton20_Action() {}
void Window1::PushButton21_Action() {}
void Window1::PushButton23_Action() {}
// Return or Enter in the filter field filters; the key still reaches the field.
bool Window1::TextField12_KeyDown(const QString &key)
{
    if (key == QLatin1String("\r") || key == QString(QChar(3)))
        PushButton24->click();
    return false;
}
void Window1::PushButton24_Action() {}

void Window1::MP_FolderListRead() {}
void Window1::MP_FolderItem(const QString &, qint64) {}
bool Window1::MP_ItemCheck(const QString &) { return false; }
QString Window1::MP_NcodeSuisoku(const QString &) { return {}; }
void Window1::MP_ListKioku() {}
