#pragma once

#include "mainwindow/URLConnection.h"

#include <QString>

// The HTTP connection of the work-information request.
class SakuhinInfoURLConnection : public URLConnection
{
    Q_OBJECT

public:
    using URLConnection::URLConnection;

    QString Ncode;
    bool AdultCheck = false;
    qint64 RetryCount = 0;
};
