#include "myglobal.h"
namespace myglobal {
QDateTime MG_GetGMT_Date(const QString &) { return QDateTime(); }
bool MG_Cookie(const QString &, const QString &) { return false; }
bool MG_Cookie(const QByteArray &a, const QByteArray &r) { return MG_Cookie(QString::fromUtf8(a), QString::fromUtf8(r)); }
QString MG_ContentType(const QString &) { return QString(); }
QString MG_textcon(const QString &text) { return text; }
} // namespace myglobal
