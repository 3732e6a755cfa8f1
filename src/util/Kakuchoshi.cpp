#include "Kakuchoshi.h"
namespace Kakuchoshi {
QString MG_KakuchoshiHanbetu(const QByteArray &) { return QString(); }
} // namespace Kakuchoshi
