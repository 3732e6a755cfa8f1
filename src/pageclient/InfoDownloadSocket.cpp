#include "pageclient/InfoDownloadSocket.h"

InfoDownloadSocket::InfoDownloadSocket(QObject *parent) : QObject(parent) {}
InfoDownloadSocket::~InfoDownloadSocket() = default;

void InfoDownloadSocket::MP_Initialize() {}
void InfoDownloadSocket::MP_DownloadStart(const QString &) {}
