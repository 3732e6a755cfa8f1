#include "filedownload/DownloadSocket.h"

#include "mainwindow/ModeTimer.h"

DownloadSocket::DownloadSocket(QObject *parent)
    : QObject(parent), CRLF("\r\n"), TimeOut(10000),
      SocketTimeOutTimer(new ModeTimer(10000, ModeTimer::Off, this))
{
}

DownloadSocket::~DownloadSocket() = default;

void DownloadSocket::MP_Initialize()
{
    SocketTimeOutTimer->setMode(ModeTimer::Off);
    DownloadCheck = false;
    ResumeCheck = false;
    ConnectionCheck = false;
    TrueDownloadCheck = false;
    FileName.clear();
    ResumeFileSize = 0;
    TotalFileSize = 0;
    OriginalURL.clear();
    FirstBuffer.clear();
    SecondBuffer.clear();
    ReTryCount = 0;
}
