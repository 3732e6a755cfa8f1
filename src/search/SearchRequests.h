#pragma once

#include <QByteArray>
#include <QString>

// What the user typed, sorted into the lookup's input classes, and the
// addresses of every request of the search subsystem. Every value that goes
// into a query is percent-encoded whole, so a word can never add or change
// an option of the request.
namespace SearchRequests {

// A value of a query, percent-encoded as UTF-8 (letters, digits and "-._~"
// stay as they are).
QString encodeValue(const QString &value);

// True when the address parses as http(s) with exactly that host (and port).
bool isOnHost(const QString &address, const QString &host);
// True for an http(s) address on one of the sites' hosts (novel hosts, top
// pages, the second site): the only addresses handed to the browser.
bool isSiteAddress(const QString &address);
// The work id of an address of a second-site work ("/works/" + id), or "".
QString secondSiteWorkId(const QString &address);

struct LookupInput
{
    enum Kind { None, BareCode, General, Adult, SecondSite };
    Kind kind = None;
    QString code;       // N-code as typed, or the second site's work id
    QString mainURL;    // the novel's main page (https), or the work address
    bool adult = false; // asked on the adult API
};

// Sorts the text (trimmed first) into its class. A bare code is 6 or 7 bytes
// beginning with "n"; an address counts only on the general or adult novel
// host (http taken as https), its code being the first path segment shaped
// like an N-code; a second-site work address only in the hidden mode.
LookupInput classify(const QString &text, bool hiddenMode);

// "https://" + host + "/" + code + "/".
QString novelURL(const QString &code, bool adult);

// The lookup: uncompressed JSON for one N-code.
QString lookupURL(const QString &code, bool adult);

// The work information: the compressed search answer for one code.
QString workInfoURL(const QString &code, bool adult);

struct ApiSearch
{
    QString word;
    QString exclude;
    bool adult = false;
    bool title = true;
    bool synopsis = false;
    bool author = false;
    bool keyword = false;
};
QString apiSearchURL(const ApiSearch &search);

struct SecondSiteSearch
{
    QString word;
    QString exclude;
    int genre = 0;   // rows of the four filter popups; 0 sends nothing
    int status = 0;
    int stars = 0;
    int length = 0;
};
QString secondSiteSearchURL(const SecondSiteSearch &search);

} // namespace SearchRequests
