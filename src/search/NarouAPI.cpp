/*
 * Turns the API's answers into display text. readRecords checks that a body is a JSON array and
 * collects its records from element 1 on, and inflateGzip undoes a gzip body under a size cap.
 * text and count read a record's values whatever JSON type they arrive as. The code tables share
 * one linear lookUp, siteBlock and workInfoBlock join the labeled lines built by workInfoLines,
 * and missingKey names the first required key a record lacks.
 */
#include "search/NarouAPI.h"

#include "util/URIed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringList>

#include <cmath>
#include <zlib.h>

namespace NarouAPI {

namespace {

// One row of a code table: the code as compared and its label in UTF-8.
struct Code
{
    const char *code;
    const char *text;
};

// Scans every row and compares exactly, case included, so "0101" does not match "101"; no match
// gives an empty QString.
QString lookUp(const Code *table, size_t size, const QString &code)
{
    for (size_t i = 0; i < size; ++i) {
        if (code == QLatin1String(table[i].code))
            return QString::fromUtf8(table[i].text);
    }
    return {};
}

constexpr Code kGenres[] = {
    {"101", "異世界〔恋愛〕"},
    {"102", "現実世界〔恋愛〕"},
    {"201", "ハイファンタジー〔ファンタジー〕"},
    {"202", "ローファンタジー〔ファンタジー〕"},
    {"301", "純文学〔文芸〕"},
    {"302", "ヒューマンドラマ〔文芸〕"},
    {"303", "歴史〔文芸〕"},
    {"304", "推理〔文芸〕"},
    {"305", "ホラー〔文芸〕"},
    {"306", "アクション〔文芸〕"},
    {"307", "コメディー〔文芸〕"},
    {"401", "VRゲーム〔SF〕"},
    {"402", "宇宙〔SF〕"},
    {"403", "空想科学〔SF〕"},
    {"404", "パニック〔SF〕"},
    {"9901", "童話〔その他〕"},
    {"9902", "詩〔その他〕"},
    {"9903", "エッセイ〔その他〕"},
    {"9904", "リプレイ〔その他〕"},
    {"9999", "その他〔その他〕"},
    {"9801", "ノンジャンル〔ノンジャンル〕"},
};

constexpr Code kAdultSites[] = {
    {"1", "ノクターンノベルズ（男性向け）"},
    {"2", "ムーンライトノベルズ（女性向け）"},
    {"3", "ムーンライトノベルズ（BL）"},
    {"4", "ミッドナイトノベルズ（大人向け）"},
};

constexpr Code kStates[] = {
    {"0", "完結済"},
    {"1", "連載中"},
};

QString numberText(double value)
{
    // Whole finite values below 9e15 in magnitude print as integer digits, so 101.0 gives "101";
    // the bound stays under 2^53, where every integer is exact in a double and fits qint64.
    // Anything else prints with 17 significant digits.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 17);
}

} // namespace

QString MG_API_genre(const QString &code)
{
    return lookUp(kGenres, std::size(kGenres), code);
}

QString MG_API_nocgenre(const QString &code)
{
    return lookUp(kAdultSites, std::size(kAdultSites), code);
}

QString MG_API_end(const QString &code)
{
    return lookUp(kStates, std::size(kStates), code);
}

QString formatCount(double value)
{
    if (!std::isfinite(value))
        return {};
    // Truncation goes toward zero: -1234.7 becomes -1234 and prints "-1,234"; -0.5 becomes -0,
    // which is not below zero, so it prints "0".
    const double whole = std::trunc(value);
    QString digits = QString::number(std::fabs(whole), 'f', 0);
    // Commas go in from the right every three digits: "1234567" takes one at index 4, then at 1,
    // giving "1,234,567"; the loop stops before index 0, so no comma leads.
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return whole < 0 ? QLatin1Char('-') + digits : digits;
}

QString text(const QJsonObject &record, const QString &key)
{
    const QJsonValue value = record.value(key);
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return numberText(value.toDouble());
    // Booleans, null, arrays, objects and absent keys all end here.
    return {};
}

QString count(const QJsonObject &record, const QString &key)
{
    const QJsonValue value = record.value(key);
    if (value.isDouble())
        return formatCount(value.toDouble());
    // A numeric string is trimmed first, so " 1234 " gives "1,234"; one that does not parse falls
    // through to "".
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return formatCount(number);
    }
    return {};
}

bool readRecords(const QByteArray &body, QList<QJsonObject> *records, QString *error)
{
    records->clear();
    if (body.trimmed().isEmpty())
        return true;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        *error = QStringLiteral("応答が JSON の配列ではありません");
        return false;
    }
    const QJsonArray array = document.array();
    // Starts at 1 because element 0 carries the hit count; an array holding only that element
    // succeeds with no records. The error names the array index, and records before a bad element
    // stay appended.
    for (qsizetype i = 1; i < array.size(); ++i) {
        if (!array.at(i).isObject()) {
            *error = QStringLiteral("応答の %1 番目の要素が作品の記録ではありません").arg(i);
            return false;
        }
        records->append(array.at(i).toObject());
    }
    return true;
}

bool inflateGzip(const QByteArray &body, QByteArray *out, QString *error, qint64 maxBytes)
{
    out->clear();
    z_stream stream{};
    // 16 + MAX_WBITS makes zlib expect a gzip header and trailer, not a raw zlib stream.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        *error = QStringLiteral("展開を始められません");
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    stream.avail_in = static_cast<uInt>(body.size());
    char buffer[64 * 1024];
    int result = Z_OK;
    // Each pass offers the whole 64 KiB buffer; the loop ends at the first Z_STREAM_END, so bytes
    // after the first gzip member are not read.
    while (result != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) {
            inflateEnd(&stream);
            out->clear();
            *error = QStringLiteral("応答を gzip として展開できません");
            return false;
        }
        const qint64 produced = static_cast<qint64>(sizeof buffer - stream.avail_out);
        // Checked before appending, so out never grows past maxBytes; with the 32 MiB default, one
        // byte more fails the call and frees the zlib state.
        if (out->size() + produced > maxBytes) {
            inflateEnd(&stream);
            out->clear();
            *error = QStringLiteral("展開した応答が大きすぎます");
            return false;
        }
        out->append(buffer, produced);
        // Input used up, nothing produced and no stream end means the data stops early, reported
        // as a cut-off stream.
        if (result == Z_OK && produced == 0 && stream.avail_in == 0) {
            inflateEnd(&stream);
            out->clear();
            *error = QStringLiteral("gzip の応答が途中で切れています");
            return false;
        }
    }
    inflateEnd(&stream);
    return true;
}

namespace {

// The lines of the work-information form down to its "【あらすじ】" label; the
// synopsis follows on the next line.
QStringList workInfoLines(const QJsonObject &record, bool adult)
{
    // adult picks both the key and the table; an unknown code leaves the text after 【ジャンル】 empty.
    const QString genre = adult ? MG_API_nocgenre(text(record, QStringLiteral("nocgenre")))
                                : MG_API_genre(text(record, QStringLiteral("genre")));
    // Counts get their units after formatCount, e.g. global_point 12345 gives "【ポイント】12,345pt";
    // the empty string becomes a blank line before the synopsis label.
    return {
        QStringLiteral("【最終更新日】") + text(record, QStringLiteral("novelupdated_at")),
        QStringLiteral("【ジャンル】") + genre,
        QStringLiteral("【キーワード】") + text(record, QStringLiteral("keyword")),
        QStringLiteral("【ポイント】") + count(record, QStringLiteral("global_point")) + QStringLiteral("pt"),
        QStringLiteral("【状態】") + MG_API_end(text(record, QStringLiteral("end"))),
        QStringLiteral("【全掲載部分数】全") + count(record, QStringLiteral("general_all_no")) + QStringLiteral("部分"),
        QStringLiteral("【文字数】") + count(record, QStringLiteral("length")) + QStringLiteral("文字"),
        QString(),
        QStringLiteral("【あらすじ】"),
    };
}

QString decodedStory(const QJsonObject &record)
{
    return URIed::MG_DecodeEscapeHTML(text(record, QStringLiteral("story")));
}

} // namespace

QString siteBlock(const QJsonObject &record, const BlockOptions &options)
{
    QStringList lines;
    lines << QStringLiteral("【サイト】小説家になろう") << QStringLiteral("【タイトル】") + text(record, QStringLiteral("title"));
    if (options.withAuthor)
        lines << QStringLiteral("【作者】") + text(record, QStringLiteral("writer"));
    // A given synopsis is used as is, even when empty; lines are joined with "\n" and get no
    // trailing newline.
    lines << workInfoLines(record, options.adult) << (options.useSynopsis ? options.synopsis : decodedStory(record));
    return lines.join(QLatin1Char('\n'));
}

QString workInfoBlock(const QJsonObject &record, bool adult)
{
    // The same lines as siteBlock from 【最終更新日】 on, always ending with the decoded story.
    return (workInfoLines(record, adult) << decodedStory(record)).join(QLatin1Char('\n'));
}

QString missingKey(const QJsonObject &record, bool adult, bool names)
{
    const QStringList keys = {QStringLiteral("title"), QStringLiteral("writer"), QStringLiteral("ncode"),
                              QStringLiteral("general_all_no"), QStringLiteral("length"),
                              QStringLiteral("global_point"), QStringLiteral("novelupdated_at"),
                              adult ? QStringLiteral("nocgenre") : QStringLiteral("genre"),
                              QStringLiteral("keyword"), QStringLiteral("end"), QStringLiteral("story")};
    // Keys are checked in list order and the first absent one is returned; contains tests presence
    // only, so a null value counts as present.
    for (const QString &key : keys) {
        if (!names && (key == QLatin1String("title") || key == QLatin1String("writer")))
            continue;
        if (!record.contains(key))
            return key;
    }
    return {};
}

} // namespace NarouAPI
