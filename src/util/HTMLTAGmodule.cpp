#include "HTMLTAGmodule.h"

#include <QRegularExpression>

namespace HTMLTAGmodule {

QString MG_HTMLtoTEXT(const QString &html)
{
    QString text = html;
    // Exact, case-sensitive markers first: raw line breaks and tabs go, the
    // block markers become the only line ends of the result.
    text.remove(u'\n');
    text.remove(u'\r');
    text.remove(u'\t');
    static const char *const lineEndMarkers[] = {"<br>", "<ul>", "<p>", "</p>",
                                                 "<li>", "</li>", "</ul>"};
    for (const char *marker : lineEndMarkers)
        text.replace(QLatin1String(marker), QStringLiteral("\n"));

    // Then the patterns, letter case ignored; "." stops at a line end, so a
    // block that now holds one is left to the tag pattern.
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("<head.*?</head.*?>"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("<script.*?</script.*?>"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("<!--.*?-->"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("<[^>]*?>"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(" +")),
        QRegularExpression(QStringLiteral("\u3000+")),
    };
    for (const QRegularExpression &pattern : patterns)
        text.remove(pattern);
    return text;
}

} // namespace HTMLTAGmodule
