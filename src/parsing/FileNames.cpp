#include "parsing/FileNames.h"

#include "parsing/SafeName.h"

#include <QRegularExpression>

namespace FileNames {

namespace {

const QString kYen = QStringLiteral("¥");

QString codeName(const QString &ncode, const QString &padded)
{
    const QString code = ncode.toUpper();
    return padded.isEmpty() ? code : code + u'-' + padded;
}

QString dateKey(const QDateTime &now)
{
    const QDate d = now.date();
    return QString::number(d.year()) + QString::number(d.month()) + QString::number(d.day());
}

QString timeKey(const QDateTime &now)
{
    const QTime t = now.time();
    return QString::number(t.hour()) + QString::number(t.minute()) + QString::number(t.second());
}

} // namespace

QString dotStep(const QString &base)
{
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot < 0 || dot == base.size() - 1)
        return base;
    return base.left(dot);
}

QString paddedBase(const QString &base)
{
    const qsizetype bytes = base.toUtf8().size();
    if (bytes == 0 || bytes >= 5)
        return base;
    return QString(5 - bytes, u'0') + base;
}

QString fillTemplate(const QString &nameTemplate, const Inputs &in, const QString &number,
                     const QString &subtitle)
{
    const struct
    {
        QLatin1StringView key;
        QString value;
    } keys[] = {
        {QLatin1StringView("$[title]"), in.novelTitle},
        {QLatin1StringView("$[writer]"), in.writerName},
        {QLatin1StringView("$[ncode]"), in.ncode},
        {QLatin1StringView("$[date]"), dateKey(in.now)},
        {QLatin1StringView("$[time]"), timeKey(in.now)},
        {QLatin1StringView("$[number]"), number},
        {QLatin1StringView("$[subtitle]"), subtitle},
    };
    QString out;
    out.reserve(nameTemplate.size() * 2);
    const QStringView tmpl(nameTemplate);
    for (qsizetype i = 0; i < tmpl.size();) {
        bool replaced = false;
        if (tmpl.at(i) == u'$') {
            for (const auto &k : keys) {
                if (tmpl.mid(i).startsWith(k.key, Qt::CaseInsensitive)) {
                    out.append(k.value);
                    i += k.key.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out.append(tmpl.at(i++));
    }
    return out;
}

QString enginePattern(const QString &pattern)
{
    QString out = pattern;
    return out.replace(kYen, QStringLiteral("\\"));
}

Replaced regexReplace(const QString &text, const QString &pattern, const QString &replacement,
                      bool caseSensitive)
{
    QRegularExpression re(enginePattern(pattern), caseSensitive
                                                      ? QRegularExpression::NoPatternOption
                                                      : QRegularExpression::CaseInsensitiveOption);
    if (!re.isValid())
        return {text, re.errorString()};
    QString out = text;
    out.replace(re, replacement);
    return {out, QString()};
}

Name fileName(const Inputs &in, const QString &base, const QString &partTitle, qint64 type,
              bool pdf)
{
    Name result;
    const QString padded = paddedBase(dotStep(base));
    const QString part = partTitle.isEmpty() ? in.novelTitle : partTitle;
    QString stem;
    if (type < 0 || type > 4)
        stem = base;
    else if (pdf && type != 4)
        stem = codeName(in.ncode, padded);
    else if (type == 0)
        stem = codeName(in.ncode, padded);
    else if (type == 1)
        stem = part;
    else if (type == 2)
        stem = part + u' ' + codeName(in.ncode, padded);
    else if (type == 3)
        stem = codeName(in.ncode, padded) + u' ' + part;
    else if (in.nameTemplate.isEmpty())
        stem = padded;
    else {
        stem = fillTemplate(in.nameTemplate, in, pdf ? QString() : padded,
                            pdf ? QString() : partTitle);
        if (in.userRegex && !in.userPattern.isEmpty()) {
            Replaced r = regexReplace(stem, in.userPattern, in.userReplacement, false);
            stem = r.text;
            result.regexError = r.error;
        }
    }
    QString safe = SafeName::cleaned(stem);
    if (safe.isEmpty())
        safe = SafeName::component(padded);
    result.fileName = safe + (pdf ? QStringLiteral(".pdf") : QStringLiteral(".txt"));
    return result;
}

bool hasStatusWord(const QString &text)
{
    static const char *const kWords[] = {
        "完結", "連載", "更新", "書籍", "コミカライズ", "再開", "発売", "ストック", "万PV",
        "コミック", "予定", "投稿", "終了", "アニメ", "進行", "開始", "中断", "執筆",
    };
    for (const char *word : kWords)
        if (text.contains(QString::fromUtf8(word), Qt::CaseInsensitive))
            return true;
    return false;
}

QString tidyTitle(const QString &title)
{
    const QString open = QStringLiteral("【");
    const QString close = QStringLiteral("】");
    if (!title.contains(open) || !title.contains(close))
        return title;

    bool leading = false;
    if (title.startsWith(open)) {
        const qsizetype end = title.indexOf(close);
        leading = hasStatusWord(title.mid(1, end - 1));
    }
    bool trailing = false;
    QString trailingGroup;
    if (title.endsWith(close)) {
        const qsizetype start = title.lastIndexOf(open) + 1;
        const qsizetype end = title.indexOf(close, start);
        trailingGroup = title.mid(start, end - start);
        trailing = hasStatusWord(trailingGroup);
    }

    QString result = title;
    if (leading)
        result = result.mid(result.indexOf(close) + 1);
    if (trailing) {
        const qsizetype at = result.indexOf(open + trailingGroup + close, 0, Qt::CaseInsensitive);
        if (at >= 0)
            result.truncate(at);
    }
    if (SafeName::cleaned(result).isEmpty())
        return title;
    return result;
}

} // namespace FileNames
