#include "mainwindow/Window1.h"

// Page parsing and text output.

QString Window1::MP_HTMLsep(const QString &, const QString &) { return {}; }
void Window1::MP_InFormSoce(const QString &) {}
void Window1::MP_FormInitialize() {}
void Window1::MP_SelectForm(const QString &) {}
void Window1::MP_import(const QString &) {}
void Window1::MP_MainPageSource(const QString &) {}
void Window1::MP_kakuyomuText(const QString &, const QString &) {}
QString Window1::MP_HTMLtoTEXT(const QString &html) { return html; }
void Window1::MP_KakuyomuInfo(const QString &, const QString &, QStringList &) {}
