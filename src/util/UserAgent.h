#pragma once

// The browser identity every request to the sites carries (pages, episodes,
// the search API, the login and the relayed fetches): one definition, so no
// request can present itself differently from the others.
inline constexpr char BrowserUserAgent[] = "Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko / ja-JP";
