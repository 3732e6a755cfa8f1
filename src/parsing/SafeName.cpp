#include "parsing/SafeName.h"

namespace SafeName {

QString component(const QString &name) { return name; }

bool isInside(const QString &, const QString &) { return true; }

} // namespace SafeName
