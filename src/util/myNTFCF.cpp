/*
 * Implements field access once, as templates over QString and QByteArray, and the public overloads
 * only pick the matching instance. nthField walks separator occurrences one by one until it
 * reaches field n, countFields counts every occurrence, and splitFields cuts at each occurrence in
 * a single pass.
 */
#include "myNTFCF.h"

namespace {

template <typename Str>
Str nthField(const Str &text, const Str &separator, qint64 n)
{
    if (n <= 0)
        return text;
    if (separator.isEmpty())
        return n == 1 ? text : Str();
    qsizetype start = 0;
    // For "a,b,c,d" with ",", n = 3 skips two separators and leaves start on "c"; the end search
    // then gives "c".
    for (qint64 i = 1; i < n; ++i) {
        const qsizetype at = text.indexOf(separator, start);
        if (at < 0)
            return Str(); // fewer than n fields
        start = at + separator.size();
    }
    const qsizetype end = text.indexOf(separator, start);
    if (start == 0 && end < 0)
        return text;
    // When end < 0 the field is the last one, so it runs to the end of the text.
    return text.mid(start, end < 0 ? -1 : end - start);
}

template <typename Str>
qint64 countFields(const Str &text, const Str &separator)
{
    if (separator.isEmpty())
        return 1;
    qint64 count = 1;
    // The search resumes after the whole separator, so "aaa" split at "aa" finds one occurrence
    // and counts two fields.
    for (qsizetype at = text.indexOf(separator); at >= 0;
         at = text.indexOf(separator, at + separator.size()))
        ++count;
    return count;
}

template <typename Str, typename List>
List splitFields(const Str &text, const Str &separator)
{
    List fields;
    if (separator.isEmpty()) {
        fields.append(text);
        return fields;
    }
    qsizetype start = 0;
    for (qsizetype at = text.indexOf(separator); at >= 0;
         at = text.indexOf(separator, start)) {
        fields.append(text.mid(start, at - start));
        start = at + separator.size();
    }
    // The last field is everything after the final separator, so "a/" split at "/" gives "a" and
    // "".
    fields.append(start == 0 ? text : text.mid(start));
    return fields;
}

} // namespace

namespace myNTFCF {

QByteArray MG_nthField(const QByteArray &text, const QByteArray &separator, qint64 n)
{
    return nthField(text, separator, n);
}

QString MG_nthField(const QString &text, const QString &separator, qint64 n)
{
    return nthField(text, separator, n);
}

qint64 MG_countFields(const QByteArray &text, const QByteArray &separator)
{
    return countFields(text, separator);
}

qint64 MG_countFields(const QString &text, const QString &separator)
{
    return countFields(text, separator);
}

QList<QByteArray> MG_splitFields(const QByteArray &text, const QByteArray &separator)
{
    return splitFields<QByteArray, QList<QByteArray>>(text, separator);
}

QStringList MG_splitFields(const QString &text, const QString &separator)
{
    return splitFields<QString, QStringList>(text, separator);
}

} // namespace myNTFCF
