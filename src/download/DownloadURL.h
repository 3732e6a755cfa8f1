#pragma once

#include "mainwindow/URLConnection.h"

#include <QString>

// The HTTP connection of the episode fetch, and the addresses and headers
// that fetch is made of.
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

    // Joins name and addition by kind: 0 the name, 1 the addition, 2 the
    // addition before the name, 3 the name without its extension before the
    // addition; an empty addition always gives the name.
    static QString MP_FileName(const QString &name, const QString &addition, qint64 kind);

    // The request of one episode from the text-download form's action: the
    // episode number and the three text options as form values.
    static QString episodeAddress(const QString &formAction, const QString &number, const QString &hankaku,
                                  const QString &code, const QString &kaigyo);

    // The PDF edition of the novel with that N-code, on the PDF host.
    static QString pdfAddress(const QString &ncode);

    // True when a request to the address may carry the site's login cookie:
    // only over https and only to the site's own hosts.
    static bool carriesLoginCookie(const QString &url);

    // The Referer for an address: with check 0, "Server" gives the address's
    // folder and "index.html" that folder followed by "index.html"; anything
    // else gives "".
    static QString refererFor(const QString &url, qint64 refererCheck, const QString &referer);
};
