#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads the second site's search page: the works of its result section, cut
// by fixed markers, each with its short information block.
namespace SecondSiteResults {

struct Work
{
    QString id;
    QString title;
    QString author;
    QString synopsis;
    QString episodes;   // ends in "話"
    QString characters; // ends in "文字"
    QString points;     // begins with "★"
    QString genre;
    QString state;
    QString updated;

    QString address() const;   // the work's page
    QString block() const;     // the short information block
    QStringList row() const;   // columns 0 to 6 of a result row
};

QList<Work> read(const QString &page);

} // namespace SecondSiteResults
