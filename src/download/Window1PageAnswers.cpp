#include "mainwindow/Window1.h"

// Answers to the page requests: the novel's main page and the text-download
// page, by HTTP connection or by the own page client.

void Window1::InfoDownloadSocket1_Soce(const QByteArray &) {}
void Window1::DownloadPageTimer1_Action() {}
void Window1::Info1URLConnection_ContentReceived(const QString &, int, const QByteArray &) {}
void Window1::MP_CancelPageRequest() {}
