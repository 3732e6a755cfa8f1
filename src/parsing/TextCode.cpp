/*
 * Maps the names shown in the character-code list to TextCode values, and those values to the
 * names QStringEncoder takes. It also filters a text down to what a code can encode.
 * representableText probes each distinct code point once with a stateless encoder and caches the
 * answer, so a repeated character costs one hash lookup.
 */
#include "parsing/TextCode.h"

#include <QHash>
#include <QStringEncoder>

TextCode textCodeFor(const QString &name)
{
    // Surrounding blanks are dropped and case is ignored, so " shift_jis " still gives ShiftJis.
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

QString representableText(const QString &text, TextCode code,
                          const std::function<QString(char32_t)> &standIn)
{
    const char *name = encoderName(code);
    QHash<char32_t, bool> known;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype length = 1;
        // A high surrogate followed by its low partner is probed as one code point; an unpaired
        // surrogate is probed alone as one unit.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            length = 2;
        const QStringView one = QStringView(text).mid(i, length);
        const char32_t cp = length == 2 ? QChar::surrogateToUcs4(one.at(0), one.at(1))
                                        : one.at(0).unicode();
        auto it = known.constFind(cp);
        if (it == known.constEnd()) {
            QStringEncoder probe(name, QStringConverter::Flag::Stateless);
            const QByteArray encoded = probe.encode(one); // encodes only when taken
            Q_UNUSED(encoded);
            it = known.insert(cp, !probe.hasError());
        }
        if (*it)
            out.append(one);
        else
            out.append(standIn(cp));
        // This steps past the low surrogate of a pair; the loop's ++i then moves to the next
        // character.
        i += length - 1;
    }
    return out;
}
