#pragma once

#include <QByteArray>
#include <QString>

namespace Kakuchoshi {

// File extension (lower case, without the dot) named by the first bytes of
// the data, or "" when no signature matches. Only the first 2048 bytes count.
QString MG_KakuchoshiHanbetu(const QByteArray &data);

} // namespace Kakuchoshi
