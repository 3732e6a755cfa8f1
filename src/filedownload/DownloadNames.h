#pragma once

#include <QByteArray>
#include <QString>

// File names of the download-to-file client. Whatever a server or an address
// puts into a name, the result is one base name that stays inside the folder
// it is written to.
namespace DownloadNames {

// One path component: the text after the last "/" or "\", control
// characters removed, blanks trimmed; "." and ".." give the empty text.
// The shared sanitiser then makes it valid for the file system.
QString baseName(const QString &name);

// The file name an address's request target stands for: its last path
// segment, query and fragment left out; "index.html" for a path ending in "/".
QString fromTarget(const QString &target);

// The file name of a Content-Disposition value (after its first
// "filename=", quotes removed, up to ";"), reduced to a base name; empty when
// the value names none.
QString fromDisposition(const QByteArray &value);

// The owner's file-name template: type 1 the text, 2 the text then the name,
// 3 the name's stem then the text; the name itself for type 0, any other
// type, or an empty text.
QString MP_FileName(const QString &name, const QString &text, qint64 type);

// The name with a number put between its stem and its last extension:
// report.pdf and 2 give report2.pdf, README gives README2, .profile gives
// 2.profile.
QString numbered(const QString &name, int number);

} // namespace DownloadNames
