#include "parsing/TextCode.h"

TextCode textCodeFor(const QString &name)
{
    const QString n = name.trimmed();
    const auto is = [&n](const char *known) {
        return n.compare(QLatin1String(known), Qt::CaseInsensitive) == 0;
    };
    if (is("Unicode(UTF-16LE)"))
        return TextCode::Utf16LE;
    if (is("SHIFT_JIS"))
        return TextCode::ShiftJis;
    if (is("EUC-JP"))
        return TextCode::EucJp;
    if (is("JIS"))
        return TextCode::Iso2022Jp;
    return TextCode::Utf8;
}

const char *encoderName(TextCode code)
{
    switch (code) {
    case TextCode::Utf16LE: return "UTF-16LE";
    case TextCode::ShiftJis: return "Shift_JIS";
    case TextCode::EucJp: return "EUC-JP";
    case TextCode::Iso2022Jp: return "ISO-2022-JP";
    case TextCode::Utf8: break;
    }
    return "UTF-8";
}
