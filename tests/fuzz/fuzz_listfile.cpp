// The import of a list file, read in pieces of any size.
//
// Input: byte 0 the longest piece the file arrives in (1 to 256 bytes; 0 for
// whole); the rest is the file.
//   A file that is not UTF-8 gives no rows and says so; a UTF-8 file gives
//   one row per line, whatever the pieces: lines end with LF, CR or CR LF,
//   a leading byte-order mark goes, fields are cut at TABs.
//   The rest, read as rows (rows cut at 1E, cells at 1F), written with the
//   list file's own lines, reads back as the same rows, with the TABs and
//   line ends inside cells turned into spaces.

#include "folderlist/ListFile.h"

#include "FuzzCheck.h"

#include <QBuffer>
#include <QStringDecoder>
#include <QRegularExpression>

#include <cstdint>

namespace {

// A file that arrives in pieces no longer than `longest`.
class Trickle : public QIODevice
{
public:
    Trickle(const QByteArray &bytes, qsizetype longest) : m_bytes(bytes), m_longest(longest)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_at + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 length = std::min<qint64>({maxSize, m_longest, m_bytes.size() - m_at});
        memcpy(data, m_bytes.constData() + m_at, size_t(length));
        m_at += length;
        return length;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qsizetype m_longest;
    qsizetype m_at = 0;
};

QList<QStringList> expectedRows(QString text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    if (lines.back().isEmpty())
        lines.removeLast();
    QList<QStringList> rows;
    for (const QString &line : lines) {
        const QStringList fields = line.split(u'\t');
        rows.append({fields.value(1), fields.value(2), fields.value(0), QString()});
    }
    return rows;
}

QString oneLine(QString cell)
{
    cell.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
    return cell;
}

void roundTrip(const QString &text)
{
    QByteArray file;
    QList<QStringList> expected;
    for (const QString &cells : text.split(QChar(0x1E))) {
        const QStringList cell = cells.split(QChar(0x1F));
        // List rows: title, author, code, folder path.
        const QStringList row = {cell.value(1), cell.value(2), cell.value(0), cell.value(3)};
        file += ListFile::line(row);
        expected.append({oneLine(row.at(0)), oneLine(row.at(1)), oneLine(row.at(2)), QString()});
    }
    // A code that starts with a byte-order mark loses it at the file's start.
    if (file.startsWith("\xEF\xBB\xBF"))
        return;
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    const ListFile::ReadResult read = ListFile::read(buffer);
    FUZZ_CHECK(read.error == ListFile::ReadResult::Error::None);
    FUZZ_CHECK(read.rows == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray file(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    Trickle device(file, data[0] == 0 ? file.size() + 1 : data[0]);
    const ListFile::ReadResult read = ListFile::read(device);
    if (!QByteArrayView(file).isValidUtf8()) {
        FUZZ_CHECK(read.error == ListFile::ReadResult::Error::NotUtf8);
        FUZZ_CHECK(read.rows.isEmpty());
        return 0;
    }
    FUZZ_CHECK(read.error == ListFile::ReadResult::Error::None);
    // fromUtf8 would drop a leading byte-order mark itself.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(file);
    FUZZ_CHECK(read.rows == expectedRows(text));
    roundTrip(text);
    return 0;
}
