#include "mainwindow/Window1.h"

bool Window1::MP_Login() { return false; }
void Window1::MP_SetCookie(const QByteArray &) {}
void Window1::MP_UpdateCheck() {}
void Window1::InfoDownloadSocket3_Soce(const QByteArray &) {}
void Window1::InfoDownloadSocket4_Soce(const QByteArray &) {}
