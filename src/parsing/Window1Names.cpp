#include "mainwindow/Window1.h"

// File and folder names, the text conversion chain and the in-place rewrite
// of received files.

QString Window1::MP_Rep_FileName(const QString &name, const QString &) { return name; }
QString Window1::MP_FileName(const QString &, const QString &, qint64, bool) { return {}; }
QString Window1::MP_RegEX(const QString &text, const QString &, const QString &, bool) { return text; }
void Window1::MP_AozoraHenkan(const QString &) {}
QString Window1::MP_HozonFoloderNovelTitleNameHenkan(const QString &title) { return title; }
bool Window1::MP_TitleNamemyCheck(const QString &) { return false; }
QByteArray Window1::MP_ConvertText(const QString &text) { return text.toUtf8(); }
