#pragma once

#include <QString>

// What goes with a request for a novel's page: which page it is and the
// cookie that goes with it. No widgets, no state; hosts from the host table.
namespace PageRequest {

// True for an address holding "https://<general or adult host>/txtdownload/top/ncode/"
// (letter case ignored).
bool isTextDownloadPage(const QString &url);

// True when the address is https on the site's general or adult novel host:
// the only addresses the login cookie may go to.
bool takesLoginCookie(const QString &url);

// The Cookie value for the address: the stored login cookie and "; " when
// there is one and the address takes it, then "over18=yes".
QString pageCookie(const QString &url, const QString &loginCookie);

} // namespace PageRequest
