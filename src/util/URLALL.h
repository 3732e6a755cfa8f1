#pragma once

#include <QString>

namespace URLALL {

// Makes a link found in a page absolute against the page's address. Knows
// five forms: leading "../" groups, "/" (below the host), "./" and a plain
// relative link (in the page's directory), and "http://"/"https://" (returned
// unchanged, any letter case). Nothing else is normalised. A link that climbs
// above the host stays below the host; a base without "://" gives the link.
QString MG_ConvertURLPath(const QString &baseAddress, const QString &link);

// "404 Not Found" and the like for the 4xx and 5xx codes it knows; "" else.
QString MG_ErrorCode(qint64 statusCode);

} // namespace URLALL
