#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The site's search API: its code tables, how a record's values are read, the
// answer's checks, the gzip inflate of compressed answers, and the novel
// information blocks built from a record.
namespace NarouAPI {

// Code tables. The code as text ("101"); an unknown code gives "".
QString MG_API_genre(const QString &code);
QString MG_API_nocgenre(const QString &code);
QString MG_API_end(const QString &code);

// A count with its digits grouped in threes by "," (1234 gives "1,234", 0
// gives "0"); fractions are dropped.
QString formatCount(double value);

// A value of a record as text: strings as they are, whole JSON numbers as
// their integer digits ("101", never "101.0"), other numbers in their shortest
// form, anything else "".
QString text(const QJsonObject &record, const QString &key);
// A count of a record formatted with formatCount; a number given as a string
// of digits counts too; a missing or unreadable value gives "".
QString count(const QJsonObject &record, const QString &key);

// The records of an answer: a JSON array whose element 0 carries the hit count
// and whose further elements are records. Fails (false, with a reason) for a
// body that is not such an array or holds an element that is not an object.
// An empty or blank body is an answer without records.
bool readRecords(const QByteArray &body, QList<QJsonObject> *records, QString *error);

// Inflates one gzip stream. Fails for a body that is not gzip, a truncated
// stream, or an inflated size above maxBytes; a failure leaves out empty.
bool inflateGzip(const QByteArray &body, QByteArray *out, QString *error,
                 qint64 maxBytes = 32 * 1024 * 1024);

// The novel information block of a record, site form. adult chooses the genre
// key and table ("nocgenre" or "genre"). withAuthor drops the "【作者】" line
// when false (search results). The synopsis is the record's "story" decoded,
// unless synopsis is given, which then stands unchanged.
struct BlockOptions
{
    bool adult = false;
    bool withAuthor = true;
    bool useSynopsis = false;
    QString synopsis;
};
QString siteBlock(const QJsonObject &record, const BlockOptions &options);
// The work-information form: the site form from "【最終更新日】" on.
QString workInfoBlock(const QJsonObject &record, bool adult);

// The first key missing of those a record must carry to be registered or
// listed (the genre key by adult); "" when none is. Without names, "title"
// and "writer" are not required (the work information shows neither).
QString missingKey(const QJsonObject &record, bool adult, bool names = true);

} // namespace NarouAPI
