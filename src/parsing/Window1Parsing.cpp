#include "mainwindow/Window1.h"

// Page parsing and text output.

QString Window1::MP_HTMLsep(const QString &, const QString &) { return {}; }
void Window1::MP_InFormSoce(const QString &) {}
void Window1::MP_FormInitialize() {}
void Window1::MP_SelectForm(const QString &) {}
void Window1::MP_import(const QString &) {}
QString Window1::MP_Rep_FileName(const QString &name, const QString &) { return name; }
QString Window1::MP_FileName(const QString &, const QString &, qint64, bool) { return {}; }
void Window1::MP_MainPageSource(const QString &) {}
QString Window1::MP_RegEX(const QString &text, const QString &, const QString &, bool) { return text; }
void Window1::MP_kakuyomuText(const QString &, const QString &) {}
QString Window1::MP_HTMLtoTEXT(const QString &html) { return html; }
void Window1::MP_KakuyomuInfo(const QString &, const QString &, QStringList &) {}
void Window1::MP_AozoraHenkan(const QString &) {}
QString Window1::MP_HozonFoloderNovelTitleNameHenkan(const QString &title) { return title; }
bool Window1::MP_TitleNamemyCheck(const QString &) { return false; }
