#include "parsing/FileNames.h"

#include "parsing/SafeName.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <numeric>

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

namespace {

// The keys of a template, in the order they are tried.
enum Key { Title, Writer, Ncode, Date, Time, Number, Subtitle, KeyCount };

constexpr QLatin1StringView kKeys[KeyCount] = {
    QLatin1StringView("$[title]"), QLatin1StringView("$[writer]"), QLatin1StringView("$[ncode]"),
    QLatin1StringView("$[date]"),  QLatin1StringView("$[time]"),   QLatin1StringView("$[number]"),
    QLatin1StringView("$[subtitle]"),
};

// A template read once: its keys and, between them, its own text.
struct Piece
{
    int key = -1;      // a Key; -1 for the template's own text
    qsizetype text = 0; // for the template's own text: its place among the texts
};

struct Template
{
    QList<Piece> pieces;
    QStringList texts; // the template's own text, piece by piece
};

Template readTemplate(const QString &nameTemplate)
{
    Template t;
    const QStringView tmpl(nameTemplate);
    for (qsizetype i = 0; i < tmpl.size();) {
        int found = -1;
        if (tmpl.at(i) == u'$') {
            for (int k = 0; k < KeyCount; ++k) {
                if (tmpl.mid(i).startsWith(kKeys[k], Qt::CaseInsensitive)) {
                    found = k;
                    break;
                }
            }
        }
        if (found >= 0) {
            t.pieces.append({found, 0});
            i += kKeys[found].size();
            continue;
        }
        if (t.pieces.isEmpty() || t.pieces.back().key >= 0) {
            t.pieces.append({-1, t.texts.size()});
            t.texts.append(QString());
        }
        t.texts.back().append(tmpl.at(i++));
    }
    return t;
}

// The template with each key replaced by its value, in one pass, and its own
// text as given in texts.
QString joinTemplate(const Template &t, const QStringList &texts, const QString (&values)[KeyCount])
{
    QString out;
    for (const Piece &piece : t.pieces)
        out.append(piece.key < 0 ? texts.at(piece.text) : values[piece.key]);
    return out;
}

} // namespace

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
// writer, a part title) that the length cut shortens first, the template's
// own text that it shortens only when no free text is left, and the rule
// that joins them with the fixed parts (the code, the number, the date and
// the time), which are never cut.
struct Layout
{
    QStringList values;
    QStringList texts;
    std::function<QString(const QStringList &values, const QStringList &texts)> join;
};

Layout layoutFor(const Inputs &in, const QString &base, const QString &partTitle, qint64 type, bool pdf,
                 QString &regexError)
{
    const QString padded = paddedBase(dotStep(base));
    const QString code = codeName(in.ncode, padded);
    const auto alone = [](const QStringList &v, const QStringList &) { return v.at(0); };
    if (type < 0 || type > 4)
        return {{base}, {}, alone};
    if (pdf && type != 4) {
        // The PDF edition's base is the novel title: the code name's free part.
        const QString ncode = in.ncode;
        return {{padded}, {}, [ncode](const QStringList &v, const QStringList &) { return codeName(ncode, v.at(0)); }};
    }
    const QString part = partTitle.isEmpty() ? in.novelTitle : partTitle;
    switch (type) {
    case 0:
        return {{}, {}, [code](const QStringList &, const QStringList &) { return code; }};
    case 1:
        return {{part}, {}, alone};
    case 2:
        return {{part}, {}, [code](const QStringList &v, const QStringList &) { return v.at(0) + u' ' + code; }};
    case 3:
        return {{part}, {}, [code](const QStringList &v, const QStringList &) { return code + u' ' + v.at(0); }};
    default:
        break;
    }
    if (in.nameTemplate.isEmpty())
        return {{}, {}, [padded](const QStringList &, const QStringList &) { return padded; }};
    const QString number = pdf ? QString() : padded;
    Template tmpl = readTemplate(in.nameTemplate);
    QStringList texts = tmpl.texts;
    return {{in.novelTitle, in.writerName, pdf ? QString() : partTitle},
            std::move(texts),
            [&in, tmpl = std::move(tmpl), number, &regexError](const QStringList &v, const QStringList &texts) {
                const QString values[KeyCount] = {v.at(0),         v.at(1), in.ncode, dateKey(in.now),
                                                  timeKey(in.now), number,  v.at(2)};
                QString stem = joinTemplate(tmpl, texts, values);
                if (in.userRegex && !in.userPattern.isEmpty()) {
                    Replaced r = regexReplace(stem, in.userPattern, in.userReplacement, false);
                    stem = std::move(r.text);
                    regexError = r.error;
                }
                return stem;
            }};
}

// Cuts the parts so that the name fits: every part to one common size (in
// bytes as it will stand in the cleaned name), the largest at which the name
// fits, so the longest parts shrink together and a shorter part is cut only
// when the longer ones alone cannot make room. Bytes left over then go back
// one character at a time, to the longest part first. False, with every part
// emptied, when the name does not fit even so.
bool cutToFit(QStringList &parts, const std::function<bool(const QStringList &)> &fits)
{
    const QStringList whole = parts;
    QList<qsizetype> sizes;
    qsizetype longest = 0;
    for (const QString &part : whole) {
        sizes.append(SafeName::cleanedSize(part));
        longest = std::max(longest, sizes.back());
    }
    const auto cappedAt = [&whole](qsizetype cap) {
        QStringList cut;
        for (const QString &part : whole)
            cut.append(SafeName::cutToCleanedBytes(part, cap));
        return cut;
    };
    parts = cappedAt(0);
    if (!fits(parts))
        return false;
    // fits at low; high is the whole parts, known not to fit.
    qsizetype low = 0;
    qsizetype high = longest;
    while (high - low > 1) {
        const qsizetype mid = low + (high - low) / 2;
        if (fits(cappedAt(mid)))
            low = mid;
        else
            high = mid;
    }
    parts = cappedAt(low);

    QList<qsizetype> order(whole.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&sizes](qsizetype a, qsizetype b) { return sizes[a] > sizes[b]; });
    for (const qsizetype i : order) {
        if (sizes[i] <= low)
            break;
        // The next character may be up to four bytes wide.
        for (qsizetype more = 1; more <= 4; ++more) {
            const QString longer = SafeName::cutToCleanedBytes(whole[i], low + more);
            if (longer == parts[i])
                continue;
            QStringList tried = parts;
            tried[i] = longer;
            if (fits(tried))
                parts = std::move(tried);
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
    // here only. Each part is measured as it stands in the cleaned name, and
    // the joined name is measured, so a key the template repeats counts every
    // time it appears.
    const auto stemOf = [&layout](const QStringList &values, const QStringList &texts) {
        return SafeName::cleanedUncut(layout.join(values, texts));
    };
    QString stem = stemOf(layout.values, layout.texts);
    if (SafeName::utf8Size(stem) > budget) {
        // The free text first; the template's own text only once no free
        // text is left. The code and the number stay whole.
        if (!cutToFit(layout.values,
                      [&](const QStringList &v) { return SafeName::utf8Size(stemOf(v, layout.texts)) <= budget; }))
            cutToFit(layout.texts,
                     [&](const QStringList &t) { return SafeName::utf8Size(stemOf(layout.values, t)) <= budget; });
        stem = stemOf(layout.values, layout.texts);
        // Still too long with nothing left to cut (the fixed parts alone, or
        // what the user's expression adds): the stem itself, never the
        // extension.
        if (SafeName::utf8Size(stem) > budget)
            stem = SafeName::cleanedUncut(SafeName::cutToBytes(stem, budget));
    }
    // Nothing left: the padded base, which for the PDF edition is the novel
    // title, so it is held to the same limit.
    if (stem.isEmpty())
        stem = SafeName::cutToBytes(SafeName::component(paddedBase(dotStep(base))), budget);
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
