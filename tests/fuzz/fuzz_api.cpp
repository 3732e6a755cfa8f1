// The site's search API answers: the lookup (plain JSON), the keyword search
// and the work information (gzip), read into records and information blocks.
//
// Input: byte 0 holds flags, the rest is the answer.
//   bits 0-1: 0 the rest is the JSON answer; 1 the rest is the gzip body as
//             sent; 2 the rest is JSON that goes through gzip and back here.
//   bit 2: adult site; bit 3: the block with its author line; bit 4: the
//   block with a synopsis given (the rest's first 16 bytes).
//
// Inflating keeps to its cap: a body is inflated whole or refused, never
// returned in part, and what gzip made of a text inflates back to that text.

#include "search/NarouAPI.h"

#include "FuzzCheck.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <cstdint>
#include <zlib.h>

namespace {

constexpr qint64 kCap = 1 << 20;

QByteArray gzipOf(const QByteArray &text)
{
    z_stream stream{};
    FUZZ_CHECK(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(text.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    FUZZ_CHECK(deflate(&stream, Z_FINISH) == Z_STREAM_END);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

bool isCount(const QString &text)
{
    static const QRegularExpression grouped(QStringLiteral("\\A-?[0-9]{1,3}(,[0-9]{3})*\\z"));
    return text.isEmpty() || grouped.match(text).hasMatch();
}

void checkRecord(const QJsonObject &record, uint8_t flags, const QString &synopsis)
{
    const bool adult = flags & 4;
    for (const char *key : {"general_all_no", "length", "global_point"})
        FUZZ_CHECK(isCount(NarouAPI::count(record, QLatin1String(key))));
    const QJsonValue title = record.value(QLatin1String("title"));
    if (title.isString())
        FUZZ_CHECK(NarouAPI::text(record, QStringLiteral("title")) == title.toString());

    const QString missing = NarouAPI::missingKey(record, adult);
    FUZZ_CHECK(missing.isEmpty() || !record.contains(missing));
    const QString missingData = NarouAPI::missingKey(record, adult, false);
    FUZZ_CHECK(missingData.isEmpty() || !record.contains(missingData));

    const QString info = NarouAPI::workInfoBlock(record, adult);
    FUZZ_CHECK(info.startsWith(QStringLiteral("【最終更新日】")));
    NarouAPI::BlockOptions options;
    options.adult = adult;
    options.withAuthor = flags & 8;
    options.useSynopsis = flags & 16;
    options.synopsis = synopsis;
    const QString block = NarouAPI::siteBlock(record, options);
    FUZZ_CHECK(block.startsWith(QStringLiteral("【サイト】小説家になろう\n【タイトル】")));
    if (options.useSynopsis)
        FUZZ_CHECK(block.endsWith(QStringLiteral("\n【あらすじ】\n") + synopsis));
    else
        FUZZ_CHECK(block.endsWith(info));
}

void readAnswer(const QByteArray &json, uint8_t flags, const QString &synopsis)
{
    QList<QJsonObject> records;
    QString error;
    if (!NarouAPI::readRecords(json, &records, &error)) {
        FUZZ_CHECK(records.isEmpty() || !error.isEmpty());
        FUZZ_CHECK(!error.isEmpty());
        return;
    }
    for (const QJsonObject &record : records)
        checkRecord(record, flags, synopsis);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString synopsis = QString::fromUtf8(rest.left(16));

    QByteArray json;
    QString error;
    switch (flags & 3) {
    case 0:
        json = rest;
        break;
    case 1:
        if (!NarouAPI::inflateGzip(rest, &json, &error, kCap)) {
            FUZZ_CHECK(json.isEmpty() && !error.isEmpty());
            return 0;
        }
        FUZZ_CHECK(json.size() <= kCap);
        break;
    default: {
        const QByteArray body = gzipOf(rest);
        FUZZ_CHECK(NarouAPI::inflateGzip(body, &json, &error, rest.size()));
        FUZZ_CHECK(json == rest);
        // One byte under the inflated size is refused whole.
        if (!rest.isEmpty()) {
            QByteArray capped("left over");
            FUZZ_CHECK(!NarouAPI::inflateGzip(body, &capped, &error, rest.size() - 1));
            FUZZ_CHECK(capped.isEmpty());
        }
        // Cut short anywhere, the body is refused.
        QByteArray cut("left over");
        const qsizetype at = body.size() > 1 ? qsizetype(flags >> 2) % (body.size() - 1) + 1 : 0;
        FUZZ_CHECK(!NarouAPI::inflateGzip(body.left(body.size() - at), &cut, &error, kCap));
        FUZZ_CHECK(cut.isEmpty());
        break;
    }
    }
    readAnswer(json, flags, synopsis);
    return 0;
}
