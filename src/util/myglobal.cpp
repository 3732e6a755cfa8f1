/*
 * Parses HTTP dates, decides whether a stored cookie record applies to a request, maps
 * Content-Type values to file extensions and passes text through unchanged. The cookie check
 * splits the record at byte 01 into the origin and the Set-Cookie value, and reads only the Path
 * and Domain attributes. It then matches the request host against the origin or the domain, and
 * the request path against the cookie path. The anonymous helpers serve that check and the date
 * parser, and nothing beyond constant tables is shared between calls.
 */
#include "myglobal.h"

#include "myNTFCF.h"

#include <QDate>
#include <QStringList>
#include <QTime>

namespace myglobal {

namespace {

// The leading decimal number of a field, truncated towards zero; 0 when the
// field does not begin with one. ok turns false when it is too long to mean
// anything in a date.
int leadingNumber(const QString &field, bool &ok)
{
    // A single leading "+" or "-" is accepted; the digits after it make the value.
    qsizetype i = 0;
    bool negative = false;
    if (i < field.size() && (field.at(i) == u'-' || field.at(i) == u'+')) {
        negative = field.at(i) == u'-';
        ++i;
    }
    qint64 value = 0;
    int digits = 0;
    for (; i < field.size() && field.at(i) >= u'0' && field.at(i) <= u'9'; ++i) {
        // Stopping at nine digits keeps the value inside int range, since 999,999,999 fits. ok is
        // only ever set false, so one overlong field fails the whole date.
        if (++digits > 9) {
            ok = false;
            return 0;
        }
        value = value * 10 + (field.at(i).unicode() - u'0');
    }
    return int(negative ? -value : value);
}

int monthNumber(const QString &name)
{
    // Names are matched exactly in lower case, so callers must lower the text first, as
    // MG_GetGMT_Date does. Any other spelling gives 0.
    static const char *const names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int i = 0; i < 12; ++i)
        if (name == QLatin1String(names[i]))
            return i + 1;
    return 0;
}

// Host part of an address: what stands between "://" and the next "/",
// any port included.
QString hostOf(const QString &address)
{
    return myNTFCF::MG_nthField(myNTFCF::MG_nthField(address, QStringLiteral("://"), 2),
                                QStringLiteral("/"), 1);
}

bool isIpLiteral(const QString &host)
{
    if (host.startsWith(u'['))
        return true;
    for (const QChar c : host)
        if (!(c.isDigit() || c == u'.' || c == u':'))
            return false;
    return !host.isEmpty();
}

// RFC 6265 domain-match: the same host, or a host name ending in "." + domain.
bool domainMatches(const QString &host, const QString &domain)
{
    if (host.compare(domain, Qt::CaseInsensitive) == 0)
        return true;
    return !isIpLiteral(host) && host.size() > domain.size()
        && host.endsWith(domain, Qt::CaseInsensitive)
        && host.at(host.size() - domain.size() - 1) == u'.';
}

// The origin's directory: up to and including its last "/" before any "?",
// without scheme and host; "" when the origin has no path.
QString defaultPath(const QString &origin)
{
    const qsizetype query = origin.indexOf(u'?');
    const qsizetype end = query < 0 ? origin.size() : query;
    // An origin beginning with "?" has no path to take a directory from.
    if (end == 0)
        return QString();
    const qsizetype slash = origin.lastIndexOf(u'/', end - 1);
    QString directory = slash < 0 ? QString() : origin.left(slash + 1);
    const qsizetype scheme = directory.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        directory = directory.mid(scheme + 3);
    const qsizetype firstSlash = directory.indexOf(u'/');
    return firstSlash < 0 ? QString() : directory.mid(firstSlash);
}

// The request's path and query: what follows the host.
QString requestPathOf(const QString &address)
{
    const QString rest = myNTFCF::MG_nthField(address, QStringLiteral("://"), 2);
    const qsizetype slash = rest.indexOf(u'/');
    // An address with no path after the host gives "", which no "/"-rooted cookie path matches.
    return slash < 0 ? QString() : rest.mid(slash);
}

} // namespace

QDateTime MG_GetGMT_Date(const QString &text)
{
    // Fields are cut at single spaces: "wed," is 1, the day 2, the month 3, the year 4 and the
    // time 5, and "gmt" is ignored. A double space shifts every later field.
    const QStringList fields = myNTFCF::MG_splitFields(text.toLower(), QStringLiteral(" "));
    // A missing field reads as "", and leadingNumber gives 0 for it. A missing day or year then
    // fails validation, while a missing time reads as 00:00:00.
    const auto field = [&fields](qsizetype n) { return n <= fields.size() ? fields.at(n - 1) : QString(); };
    bool ok = true;
    const int year = leadingNumber(field(4), ok);
    int month = monthNumber(field(3));
    if (month == 0)
        month = QDate::currentDate().month();
    const int day = leadingNumber(field(2), ok);
    const QStringList time = myNTFCF::MG_splitFields(field(5), QStringLiteral(":"));
    const int hour = leadingNumber(time.value(0), ok);
    const int minute = leadingNumber(time.value(1), ok);
    const int second = leadingNumber(time.value(2), ok);
    // "32 jan" fails QDate::isValid and "24:00:00" fails QTime::isValid; either gives a default,
    // invalid QDateTime.
    if (!ok || year < 1 || year > 9999 || !QDate::isValid(year, month, day)
        || !QTime::isValid(hour, minute, second))
        return QDateTime();
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

bool MG_Cookie(const QString &requestAddress, const QString &cookieRecord)
{
    // A record without the 01 byte has no origin to check against, so it is never sent.
    const qsizetype mark = cookieRecord.indexOf(QChar(1));
    if (mark < 0)
        return false;
    const QString origin = cookieRecord.left(mark);
    // parts[0] is the cookie's name=value, which is why the attribute loop starts at 1.
    const QStringList parts = cookieRecord.mid(mark + 1).split(u';');

    QString path;
    QString domain;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString attribute = parts.at(i).trimmed();
        const qsizetype equals = attribute.indexOf(u'=');
        // An attribute without "=" gets an empty value. A later Path or Domain overwrites an
        // earlier one.
        const QString name = (equals < 0 ? attribute : attribute.left(equals)).trimmed();
        const QString value = equals < 0 ? QString() : attribute.mid(equals + 1).trimmed();
        if (name.compare(QLatin1String("path"), Qt::CaseInsensitive) == 0)
            path = value;
        else if (name.compare(QLatin1String("domain"), Qt::CaseInsensitive) == 0)
            domain = value.startsWith(u'.') ? value.mid(1) : value;
    }

    const QString requestHost = hostOf(requestAddress);
    const QString originHost = hostOf(origin);
    // The leading dot was stripped above, so ".ex.com" and "ex.com" behave alike here.
    if (domain.isEmpty()) {
        // Host-only cookie.
        if (requestHost.isEmpty() || requestHost.compare(originHost, Qt::CaseInsensitive) != 0)
            return false;
    } else if (!domainMatches(originHost, domain) || !domainMatches(requestHost, domain)) {
        return false;
    }

    const QString requestPath = requestPathOf(requestAddress);
    // Path "/" matches any request path that begins with "/", whatever its letter case.
    if (path == QLatin1String("/"))
        return requestPath.startsWith(u'/');
    if (path.startsWith(u'/'))
        return requestPath.startsWith(path, Qt::CaseInsensitive);
    if (path.isEmpty())
        return requestPath.startsWith(defaultPath(origin), Qt::CaseInsensitive);
    // A Path value that does not begin with "/" never matches.
    return false;
}

bool MG_Cookie(const QByteArray &requestAddress, const QByteArray &cookieRecord)
{
    // Both byte arrays are decoded as UTF-8 and then checked under the same rules.
    return MG_Cookie(QString::fromUtf8(requestAddress), QString::fromUtf8(cookieRecord));
}

QString MG_ContentType(const QString &mimeType)
{
    struct Row
    {
        const char *subtype;
        const char *extension;
    };
    static const Row text[] = {{"html", "html"}, {"sgml", "sgml"}, {"tab-separated-values", "tsv"},
                               {"plain", "txt"}, {"xml", "xml"}};
    static const Row application[] = {
        {"pdf", "pdf"}, {"postscript", "ps"}, {"rtf", "rtf"}, {"x-tex", "tex"},
        {"java-archiver", "jar"}, {"mac-compactpro", "cpt"}, {"gzip", "gz"}, {"x-gzip", "gz"},
        {"mac-binhex40", "hqx"}, {"x-sh", "sh"}, {"x-shar", "shar"}, {"x-stuffit", "sit"},
        {"x-tar", "tar"}, {"x-compress", "z"}, {"zip", "zip"}, {"x-zip-compressed", "zip"},
        {"x-director", "swa"}, {"mspowerpoint", "ppt"}, {"ppt", "ppt"},
        {"x-shockwave-flash", "swf"}, {"x-perl", "pl"}, {"activexdocument", "vdb"}};
    static const Row image[] = {{"x-bmp", "bmp"}, {"x-ms-bmp", "bmp"}, {"cgm", "cgm"},
                                {"jpeg", "jpg"}, {"x-targa", "tga"}, {"tiff", "tif"},
                                {"x-bitmap", "bmp"}};
    static const Row audio[] = {{"basic", "au"}, {"midi", "mid"}, {"x-midi", "mid"},
                                {"mpeg", "mp3"}, {"x-mpeg", "mp3"},
                                {"x-pn-realaudio-plugin", "rpm"}, {"x-pn-realaudio", "rm"}};
    static const Row video[] = {{"x-ms-asf", "asf"}, {"x-msvideo", "avi"}, {"vnd", "viv"},
                                {"mpeg", "mpg"}, {"x-mpeg", "mpg"}, {"flv", "flv"}};

    const QString slash = QStringLiteral("/");
    const QString type = myNTFCF::MG_nthField(mimeType, slash, 1).toLower();
    // Parameters stay attached to the subtype: "text/html; charset=utf-8" gives "html;
    // charset=utf-8", which matches no row, so the result is "".
    const QString subtype = myNTFCF::MG_nthField(mimeType, slash, 2).toLower();

    // The table is scanned in order and the first matching row wins.
    const auto lookUp = [&subtype](const auto &rows) -> QString {
        for (const Row &row : rows)
            if (subtype == QLatin1String(row.subtype))
                return QString::fromLatin1(row.extension);
        return QString();
    };
    if (type == QLatin1String("text"))
        return lookUp(text);
    if (type == QLatin1String("application"))
        return lookUp(application);
    if (type == QLatin1String("image")) {
        const QString known = lookUp(image);
        if (!known.isEmpty())
            return known;
        // An unknown image subtype becomes the extension itself, with any "x-" removed:
        // "image/x-png" and "image/png" both give "png".
        return subtype.startsWith(QLatin1String("x-")) ? subtype.mid(2) : subtype;
    }
    if (type == QLatin1String("audio"))
        return lookUp(audio);
    // The type "vide" is looked up in the video table as well as "video".
    if (type == QLatin1String("video") || type == QLatin1String("vide"))
        return lookUp(video);
    return QString();
}

QString MG_textcon(const QString &text)
{
    // Strings are held as Unicode, so there is no byte encoding to bring
    // into line: every character already stands as itself.
    return text;
}

} // namespace myglobal
