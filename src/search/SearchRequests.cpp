/*
 * Builds the addresses that lookups and searches request, and sorts typed input into a lookup
 * kind. authority reduces an http(s) address to a lower-case host and optional port, and isOnHost,
 * isSiteAddress, secondSiteWorkId and classify all compare hosts through it. The API builders
 * share apiBase, the fixed query and a field list picked by adult, and the second site's search
 * appends filter pieces chosen by row number from fixed tables.
 */
#include "search/SearchRequests.h"

#include "app/Hosts.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace SearchRequests {

namespace {

// Shared by workInfoURL and apiSearchURL; lookupURL uses its own shorter query.
const QString kSearchQuery = QStringLiteral("?gzip=5&out=json&order=hyoka");
// The two field lists differ in one segment ("bg-g" against "ng"); adult picks which one follows
// kSearchQuery.
const QString kGeneralFields = QStringLiteral("&of=t-n-w-s-bg-g-k-gf-gl-nt-e-ga-l-gp-nu");
const QString kAdultFields = QStringLiteral("&of=t-n-w-s-ng-k-gf-gl-nt-e-ga-l-gp-nu");

QString apiBase(bool adult)
{
    return QStringLiteral("https://") + Hosts::current().api
           + (adult ? QStringLiteral("/novel18api/api/") : QStringLiteral("/novelapi/api/"));
}

// Host and port of an http(s) address, lower case; "" for anything else.
QString authority(const QString &address)
{
    // Parsed strictly, so a malformed address yields ""; only http and https with a host get
    // through.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    // The port is added only when the address names one: host H with :8080 gives "h:8080", and an
    // explicit :443 stays too, so it no longer equals a bare host.
    QString result = url.host().toLower();
    if (url.port() != -1)
        result += QLatin1Char(':') + QString::number(url.port());
    return result;
}

QString hostOf(const QString &hostOrAddress)
{
    // A host given with a scheme is reduced like an address; a bare host is only lowercased, so it
    // must already be in host or host:port form to match.
    if (hostOrAddress.contains(QLatin1String("://")))
        return authority(hostOrAddress);
    return hostOrAddress.toLower();
}

QStringList pathSegments(const QString &address)
{
    // Empty segments are skipped, so doubled or trailing slashes do not shift positions.
    return QUrl(address.trimmed()).path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Row 0 of each table is "" and, like any row outside the table, adds no filter.
const char *const kGenreValues[] = {"", "fantasy", "action", "sf", "love_story", "romance", "drama", "horror",
                                    "mystery", "nonfiction", "history", "criticism", "others"};
const char *const kStatusValues[] = {"", "running", "completed"};
const char *const kStarValues[] = {"", "-9", "10-", "100-", "500-", "1000-", "2000-", "3000-", "5000-", "7000-",
                                   "10000-"};
const char *const kLengthValues[] = {"", "-20000", "20000-80000", "80000-500000", "500000-", "1000000-",
                                     "2000000-", "3000000-", "4000000-", "5000000-", "10000000-"};

template <size_t N>
QString filter(const char *key, const char *const (&values)[N], int row)
{
    // N comes from the array, so the bound follows each table's length; kStatusValues with row 2
    // gives "&serial_status=completed".
    if (row <= 0 || row >= static_cast<int>(N))
        return {};
    return QStringLiteral("&") + QLatin1String(key) + QLatin1Char('=') + QLatin1String(values[row]);
}

} // namespace

QString encodeValue(const QString &value)
{
    // Percent-encodes the UTF-8 bytes outside the unreserved set, so the result is ASCII and
    // fromLatin1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

bool isOnHost(const QString &address, const QString &host)
{
    const QString found = authority(address);
    // An address that yields no authority never matches, even against an empty host.
    return !found.isEmpty() && found == hostOf(host);
}

bool isSiteAddress(const QString &address)
{
    const Hosts &hosts = Hosts::current();
    for (const QString &host : {hosts.general, hosts.adult, hosts.siteTop, hosts.adultTop, hosts.second}) {
        if (isOnHost(address, host))
            return true;
    }
    return false;
}

QString secondSiteWorkId(const QString &address)
{
    if (!isOnHost(address, Hosts::current().second))
        return {};
    const QStringList segments = pathSegments(address);
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // The path must start with works and a run of digits; further segments are allowed and left
    // out of the id.
    if (segments.size() < 2 || segments.at(0) != QLatin1String("works") || !digits.match(segments.at(1)).hasMatch())
        return {};
    return segments.at(1);
}

LookupInput classify(const QString &typed, bool hiddenMode)
{
    LookupInput input;
    const QString text = typed.trimmed();
    const Hosts &hosts = Hosts::current();
    // For text that matches bareCode, all ASCII, the UTF-8 byte count equals the character count.
    const qsizetype bytes = text.toUtf8().size();
    static const QRegularExpression bareCode(QStringLiteral("^n[0-9a-z]+$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // A bare code of six or seven characters, such as n1234ab, is taken as is; its page address is
    // always on the general host and adult stays false.
    if ((bytes == 6 || bytes == 7) && bareCode.match(text).hasMatch()) {
        input.kind = LookupInput::BareCode;
        input.code = text;
        input.mainURL = novelURL(text, false);
        return input;
    }
    // The general host is tested first, so an address matching both counts as general.
    const bool general = isOnHost(text, hosts.general);
    const bool adult = !general && isOnHost(text, hosts.adult);
    if (general || adult) {
        // The first path segment of the form n, four digits, one or two letters gives the code; if
        // none matches, input returns with its default kind.
        static const QRegularExpression ncode(QStringLiteral("^n[0-9]{4}[a-z]{1,2}$"),
                                              QRegularExpression::CaseInsensitiveOption);
        for (const QString &segment : pathSegments(text)) {
            if (ncode.match(segment).hasMatch()) {
                input.code = segment;
                break;
            }
        }
        if (input.code.isEmpty())
            return input;
        input.kind = general ? LookupInput::General : LookupInput::Adult;
        input.adult = adult;
        // An address over http is taken as its https twin.
        input.mainURL = QUrl(text).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
                            ? text
                            : novelURL(input.code, adult);
        return input;
    }
    // The second site is recognised only in hidden mode; otherwise its addresses fall through with
    // the default kind.
    if (hiddenMode) {
        const QString id = secondSiteWorkId(text);
        if (!id.isEmpty()) {
            input.kind = LookupInput::SecondSite;
            input.code = id;
            // Rebuilt from the id alone, dropping any query and extra segments.
            input.mainURL = QStringLiteral("https://") + hosts.second + QStringLiteral("/works/") + id;
        }
    }
    return input;
}

QString novelURL(const QString &code, bool adult)
{
    // The code is percent-encoded and a trailing slash closes the path.
    return QStringLiteral("https://") + (adult ? Hosts::current().adult : Hosts::current().general)
           + QLatin1Char('/') + encodeValue(code) + QLatin1Char('/');
}

QString lookupURL(const QString &code, bool adult)
{
    // Asks by ncode with only out=json: no gzip parameter or field list, unlike workInfoURL.
    return apiBase(adult) + QStringLiteral("?out=json&ncode=") + encodeValue(code);
}

QString workInfoURL(const QString &code, bool adult)
{
    // Searches with the code as the search word instead of asking by ncode.
    return apiBase(adult) + kSearchQuery + (adult ? kAdultFields : kGeneralFields) + QStringLiteral("&word=")
           + encodeValue(code);
}

QString apiSearchURL(const ApiSearch &search)
{
    QString url = apiBase(search.adult) + kSearchQuery + (search.adult ? kAdultFields : kGeneralFields)
                  + QStringLiteral("&word=") + encodeValue(search.word);
    // Each flag adds its parameter only when set, and an empty exclusion adds no notword.
    if (search.title)
        url += QStringLiteral("&title=1");
    if (search.synopsis)
        url += QStringLiteral("&ex=1");
    if (search.author)
        url += QStringLiteral("&wname=1");
    if (search.keyword)
        url += QStringLiteral("&keyword=1");
    if (!search.exclude.isEmpty())
        url += QStringLiteral("&notword=") + encodeValue(search.exclude);
    return url;
}

QString secondSiteSearchURL(const SecondSiteSearch &search)
{
    QString url = QStringLiteral("https://") + Hosts::current().second + QStringLiteral("/search?q=")
                  + encodeValue(search.word);
    if (!search.exclude.isEmpty())
        url += QStringLiteral("&ex_q=") + encodeValue(search.exclude);
    // Filters follow the words in a fixed order; rows outside a table add nothing.
    url += filter("genre_name", kGenreValues, search.genre);
    url += filter("serial_status", kStatusValues, search.status);
    url += filter("total_review_point_range", kStarValues, search.stars);
    url += filter("total_character_count_range", kLengthValues, search.length);
    // The sort order is always appended last.
    return url + QStringLiteral("&order=popular");
}

} // namespace SearchRequests
