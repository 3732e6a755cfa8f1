#include "mainwindow/Window1.h"

// Handlers of the download-to-file client's events.

void Window1::DownloadSocket1_DownloadError(int, const QString &, const QString &, const QString &) {}
void Window1::DownloadSocket1_I_DownloadStart(double, double, const QString &) {}
void Window1::DownloadSocket1_I_FileSize(double, double) {}
void Window1::DownloadSocket1_Error() {}
QString Window1::MP_SpeedCheck(double) { return {}; }
QString Window1::MP_RemainTime(double, double, qint64) { return {}; }
void Window1::MP_FileNameDisplay(const QString &) {}
