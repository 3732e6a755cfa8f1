#include "parsing/FileNames.h"

#include "parsing/SafeName.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <functional>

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

namespace {

// How a naming type joins its parts: the free-text values (titles, the
// writer, a part title) that the length cut may shorten, and the rule that
// joins them with the fixed parts (the code, the number, the template's own
// text), which are never cut.
struct Layout
{
    QStringList values;
    std::function<QString(const QStringList &)> join;
};

Layout layoutFor(const Inputs &in, const QString &base, const QString &partTitle, qint64 type, bool pdf,
                 QString &regexError)
{
    const QString padded = paddedBase(dotStep(base));
    const QString code = codeName(in.ncode, padded);
    const auto alone = [](const QStringList &v) { return v.at(0); };
    if (type < 0 || type > 4)
        return {{base}, alone};
    if (pdf && type != 4) {
        // The PDF edition's base is the novel title: the code name's free part.
        const QString ncode = in.ncode;
        return {{padded}, [ncode](const QStringList &v) { return codeName(ncode, v.at(0)); }};
    }
    const QString part = partTitle.isEmpty() ? in.novelTitle : partTitle;
    switch (type) {
    case 0:
        return {{}, [code](const QStringList &) { return code; }};
    case 1:
        return {{part}, alone};
    case 2:
        return {{part}, [code](const QStringList &v) { return v.at(0) + u' ' + code; }};
    case 3:
        return {{part}, [code](const QStringList &v) { return code + u' ' + v.at(0); }};
    default:
        break;
    }
    if (in.nameTemplate.isEmpty())
        return {{}, [padded](const QStringList &) { return padded; }};
    const QString number = pdf ? QString() : padded;
    return {{in.novelTitle, in.writerName, pdf ? QString() : partTitle},
            [&in, number, &regexError](const QStringList &v) {
                Inputs values = in;
                values.novelTitle = v.at(0);
                values.writerName = v.at(1);
                QString stem = fillTemplate(in.nameTemplate, values, number, v.at(2));
                if (in.userRegex && !in.userPattern.isEmpty()) {
                    Replaced r = regexReplace(stem, in.userPattern, in.userReplacement, false);
                    stem = std::move(r.text);
                    regexError = r.error;
                }
                return stem;
            }};
}

// Shortens the longest value so that the joined name loses `excess` bytes,
// but not below the next longest: long values shrink together.
bool shortenLongest(QStringList &values, qsizetype excess)
{
    qsizetype longest = 0;
    qsizetype next = 0;
    int tied = 0;
    for (const QString &v : values) {
        const qsizetype size = SafeName::utf8Size(v);
        if (size > longest) {
            next = longest;
            longest = size;
            tied = 1;
        } else if (size == longest) {
            ++tied;
        } else {
            next = std::max(next, size);
        }
    }
    if (longest == 0)
        return false;
    qsizetype target = std::max(longest - excess, tied > 1 ? longest : next);
    if (target >= longest)
        target = std::max<qsizetype>(0, longest - (excess + tied - 1) / tied);
    for (QString &v : values) {
        if (SafeName::utf8Size(v) == longest) {
            v = SafeName::cutToBytes(v, target);
            break;
        }
    }
    return true;
}

} // namespace

Name fileName(const Inputs &in, const QString &base, const QString &partTitle, qint64 type,
              bool pdf)
{
    Name result;
    const QString extension = pdf ? QStringLiteral(".pdf") : QStringLiteral(".txt");
    const qsizetype budget = SafeName::FileNameLimit - extension.size();
    Layout layout = layoutFor(in, base, partTitle, type, pdf, result.regexError);

    // The joined stem is cleaned once, as a whole, and the length cut happens
    // here only: in the free values, so the code, the number and the
    // extension stay whole.
    QString stem = SafeName::cleanedUncut(layout.join(layout.values));
    while (SafeName::utf8Size(stem) > budget) {
        if (!shortenLongest(layout.values, SafeName::utf8Size(stem) - budget)) {
            // Too long without any free text (the template's own text, or the
            // user's expression): cut the stem itself, never the extension.
            stem = SafeName::cleanedUncut(SafeName::cutToBytes(stem, budget));
            break;
        }
        stem = SafeName::cleanedUncut(layout.join(layout.values));
    }
    if (stem.isEmpty())
        stem = SafeName::component(paddedBase(dotStep(base)));
    result.fileName = stem + extension;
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
