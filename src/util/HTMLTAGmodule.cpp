#include "HTMLTAGmodule.h"
namespace HTMLTAGmodule {
QString MG_HTMLtoTEXT(const QString &html) { return html; }
} // namespace HTMLTAGmodule
