/*
 * Recognises N-codes by pattern and work numbers by prefix, length and digits, finds a code inside
 * a saved file's name, and builds lookup text and browser page addresses from the current hosts.
 */
#include "folderlist/NovelCode.h"

#include "app/Hosts.h"

#include <QRegularExpression>

namespace NovelCode {

namespace {

const QLatin1String kWorkPrefix("1177354054");
constexpr qsizetype kWorkNumberLength = 19;

// Letters are spelt out as ASCII ranges: a case-insensitive [A-Z] would also
// take look-alike letters outside ASCII.
const QRegularExpression &pattern(bool twoLetters, bool anyCase)
{
    // Built once on first use; index (anyCase ? 2 : 0) + (twoLetters ? 1 : 0) makes 0 and 1 the
    // capitals-only patterns and 2 and 3 the either-case ones.
    static const QRegularExpression patterns[4] = {
        QRegularExpression(QStringLiteral("N[0-9]{4}[A-Z]")),
        QRegularExpression(QStringLiteral("N[0-9]{4}[A-Z][A-Z]")),
        QRegularExpression(QStringLiteral("[Nn][0-9]{4}[A-Za-z]")),
        QRegularExpression(QStringLiteral("[Nn][0-9]{4}[A-Za-z][A-Za-z]")),
    };
    return patterns[(anyCase ? 2 : 0) + (twoLetters ? 1 : 0)];
}

QString nCodeIn(const QString &name, bool anyCase)
{
    // The two-letter pattern goes first because the one-letter one also matches the first five
    // characters of a two-letter code: in "xN1234ABy" it would give N1234A.
    const QRegularExpressionMatch two = pattern(true, anyCase).match(name);
    if (two.hasMatch())
        return two.captured(0);
    const QRegularExpressionMatch one = pattern(false, anyCase).match(name);
    return one.hasMatch() ? one.captured(0) : QString();
}

bool allDigits(QStringView text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

QString guess(const QString &fileName)
{
    QString code = nCodeIn(fileName, false);
    if (code.isEmpty())
        code = nCodeIn(fileName, true);
    if (!code.isEmpty())
        return code.toUpper();
    // Only the first nineteen characters must be digits, so a name like those nineteen digits
    // followed by ".txt" still gives its number; a shorter name gives nothing.
    if (fileName.size() >= kWorkNumberLength && fileName.startsWith(kWorkPrefix)
        && allDigits(QStringView(fileName).left(kWorkNumberLength)))
        return fileName.left(kWorkNumberLength);
    return {};
}

bool isNCode(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("\\A[Nn][0-9]{4}[A-Za-z]{1,2}\\z"));
    return whole.match(text).hasMatch();
}

bool isWorkNumber(const QString &text)
{
    return text.size() == kWorkNumberLength && text.startsWith(kWorkPrefix) && allDigits(text);
}

QString lookupText(const QString &code)
{
    if (isNCode(code))
        return code;
    // The work number becomes a full address on the current second host, so the lookup column
    // holds either a bare N-code or an address.
    if (isWorkNumber(code))
        return QStringLiteral("https://") + Hosts::current().second + QStringLiteral("/works/") + code;
    return {};
}

QString pageAddress(const QString &code)
{
    if (isNCode(code))
        return QStringLiteral("https://") + Hosts::current().general + QLatin1Char('/') + code + QLatin1Char('/');
    return lookupText(code);
}

} // namespace NovelCode
