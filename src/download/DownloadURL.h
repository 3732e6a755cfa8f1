#pragma once

#include "mainwindow/URLConnection.h"

#include <QString>

// The HTTP connection of the episode fetch.
class DownloadURL : public URLConnection
{
    Q_OBJECT

public:
    using URLConnection::URLConnection;

    QString DownloadFileName;
    qint64 FilenameType = 0;
    QString DownloadFile; // empty: none

    // Forgets the file and the request headers; FilenameType stays.
    void MP_Initialize()
    {
        DownloadFileName.clear();
        DownloadFile.clear();
        ClearRequestHeaders();
    }
};
