#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Field splitting at a separator. The search is byte-exact and case-sensitive
// and occurrences never overlap: a text with k separators has k + 1 fields,
// numbered from 1. The QString overloads give exactly what the UTF-8 bytes of
// the same text would give (UTF-8 keeps character boundaries), without the
// round trip. An empty separator finds nothing: the text is one field.
namespace myNTFCF {

// Field n of the text. n <= 0 gives the whole text; n above the number of
// fields gives the empty string. Stops searching at occurrence n.
QByteArray MG_nthField(const QByteArray &text, const QByteArray &separator, qint64 n);
QString MG_nthField(const QString &text, const QString &separator, qint64 n);

// Number of fields, always at least 1.
qint64 MG_countFields(const QByteArray &text, const QByteArray &separator);
qint64 MG_countFields(const QString &text, const QString &separator);

// Every field in order, in one pass: element i is MG_nthField(text, sep, i + 1)
// and the list has MG_countFields(text, sep) elements. Use this to walk all
// fields instead of calling MG_nthField for each one.
QList<QByteArray> MG_splitFields(const QByteArray &text, const QByteArray &separator);
QStringList MG_splitFields(const QString &text, const QString &separator);

} // namespace myNTFCF
