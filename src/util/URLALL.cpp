#include "URLALL.h"
namespace URLALL {
QString MG_ConvertURLPath(const QString &, const QString &link) { return link; }
QString MG_ErrorCode(qint64) { return QString(); }
} // namespace URLALL
