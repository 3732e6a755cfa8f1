/*
 * Wraps one DownloadSocket and a temporary folder, and records the client's signals so tests can
 * compare them afterwards. The constructor connects each signal to a lambda that appends a short
 * text to events. Error and DownloadError also set ended, which waitForEnd polls. reset runs last
 * in the constructor, so tests set their own options after building a Transfer and then call
 * start, which aims the download at the temporary folder.
 */
#pragma once

// One transfer of the download-to-file client and what it reported, for the
// tests of tests/filedownload.

#include "TestServer.h"
#include "Waits.h"

#include "filedownload/DownloadSocket.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

struct Transfer
{
    DownloadSocket client;
    QTemporaryDir dir;
    // Every event but I_FileSize, in order, as short texts.
    QStringList events;
    // DownloadError codes, in order; Error adds none, so an empty list after an Error event means
    // a clean end.
    QList<int> errors;
    int fileSizeEvents = 0;
    // Set by either end signal; in the expected events of the tests, a successful transfer is also
    // closed by Error.
    bool ended = false;

    Transfer()
    {
        QObject::connect(&client, &DownloadSocket::I_DownloadStart, &client,
                         [this](double total, double resume, const QString &name) {
                             events << QStringLiteral("I_DownloadStart %1 %2 %3").arg(total).arg(resume).arg(name);
                         });
        // Only counted, so how often the buffer is written can be checked without fixing the event
        // order.
        QObject::connect(&client, &DownloadSocket::I_FileSize, &client, [this](double, double) { ++fileSizeEvents; });
        QObject::connect(&client, &DownloadSocket::DownloadComplete, &client, [this](bool pending, double saved) {
            events << QStringLiteral("DownloadComplete %1 %2").arg(pending ? "true" : "false").arg(saved);
        });
        QObject::connect(&client, &DownloadSocket::Error, &client, [this] {
            events << QStringLiteral("Error");
            ended = true;
        });
        QObject::connect(&client, &DownloadSocket::DownloadError, &client,
                         [this](int code, const QString &, const QString &, const QString &status) {
                             // trimmed drops the trailing space when the status is empty, e.g.
                             // code 1 with no status gives "DownloadError 1".
                             events << QStringLiteral("DownloadError %1 %2").arg(code).arg(status).trimmed();
                             errors << code;
                             ended = true;
                         });
        reset();
    }

    // The reset an owner makes before setting its options.
    void reset()
    {
        client.MP_Initialize();
        client.TimeOut = MustComeMs; // only the tests about the time-out shorten it
        client.UserAgent = QStringLiteral("UA");
    }

    QString folder() const { return dir.path(); }
    QString path(const QString &name) const { return dir.filePath(name); }

    void start(const QString &url) { client.MP_DownloadStart(url, folder()); }

    bool waitForEnd(int ms = MustComeMs)
    {
        if (!QTest::qWaitFor([this] { return ended; }, ms))
            return false;
        // The 50 ms pause lets late signals land in events before a test compares them.
        QTest::qWait(50); // anything arriving late would show up now
        return true;
    }

    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        // "<missing>" keeps an absent file apart from an empty one, e.g. the Content-Length 0 case
        // expects empty bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QStringList files() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }
};

inline QString address(const TestServer &server, const QString &path, bool secure = false)
{
    return (secure ? QStringLiteral("https://") : QStringLiteral("http://")) + server.hostPort() + path;
}
