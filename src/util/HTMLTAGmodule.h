#pragma once

#include <QString>

namespace HTMLTAGmodule {

// Plain text of an HTML fragment: raw line breaks and tabs go, "<br>", "<ul>",
// "<p>", "</p>", "<li>", "</li>", "</ul>" (exactly so spelled) become LF, head
// blocks, scripts, comments and all tags go, and every space and ideographic
// space is deleted. Character references are left for UnescapeHTML.
QString MG_HTMLtoTEXT(const QString &html);

} // namespace HTMLTAGmodule
