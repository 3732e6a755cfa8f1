#include "mainwindow/Window1.h"

#include <QPushButton>

// Search and novel information.

void Window1::PushButton6_Action() {}
void Window1::Listbox3_DoubleClick() {}
void Window1::Listbox3_Change() {}
void Window1::Listbox3_Open() {}
bool Window1::Listbox3_CellTextPaint(QPainter *, int, int, int, int) { return false; }
// Return or Enter in the search field searches; the key still reaches the field.
bool Window1::TextField6_KeyDown(const QString &key)
{
    if (key == QLatin1String("\r") || key == QString(QChar(3)))
        PushButton12->click();
    return false;
}
void Window1::PushButton12_Action() {}
void Window1::PushButton13_Action() {}
void Window1::PushButton14_Action() {}
void Window1::PushButton22_Action() {}
void Window1::CheckBox11_ValueChanged() {}
void Window1::PushButton25_Pressed() {}
void Window1::InfoDownloadSocket2_Soce(const QByteArray &) {}
void Window1::KensakuConnection_ContentReceived(const QString &, int, const QByteArray &) {}
void Window1::Info2URLConnection_ContentReceived(const QString &, int, const QByteArray &) {}
void Window1::SakuhinInfoConnection_ContentReceived(const QString &, int, const QByteArray &) {}
void Window1::SakuhinInfoRetryTimer_Action() {}
void Window1::KensakuKakuConnection_ContentReceived(const QString &, int, const QByteArray &) {}

void Window1::MP_GetAPI_DATA(const QString &) {}
void Window1::MP_GetInfo(const QString &) {}
void Window1::MP_ListToroku(const QJsonObject &, const QString &) {}
bool Window1::MP_SaidaiToroku() { return false; }
void Window1::MP_SakuhinInfo(const QString &) {}
