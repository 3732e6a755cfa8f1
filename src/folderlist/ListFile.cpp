#include "folderlist/ListFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace ListFile {

namespace {

constexpr qint64 kChunk = 64 * 1024;

QString oneLine(QString cell)
{
    for (QChar &c : cell) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return cell;
}

QStringList rowOf(const QString &line)
{
    const QStringList fields = line.split(QLatin1Char('\t'));
    return {fields.value(1), fields.value(2), fields.value(0), QString()};
}

// Cuts decoded text into lines at LF, CR and CR LF, across chunk borders.
class LineCutter
{
public:
    explicit LineCutter(QList<QStringList> &rows) : m_rows(rows) {}

    void feed(QStringView text)
    {
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
                m_afterCr = false;
                continue;
            }
            const bool secondHalfOfCrLf = m_afterCr && c == QLatin1Char('\n');
            m_afterCr = c == QLatin1Char('\r');
            if (!secondHalfOfCrLf) {
                m_line += text.mid(start, i - start);
                m_rows.append(rowOf(m_line));
                m_line.clear();
            }
            start = i + 1;
        }
        m_line += text.mid(start);
    }

    // A last line without a line end still counts.
    void finish()
    {
        if (!m_line.isEmpty())
            m_rows.append(rowOf(m_line));
        m_line.clear();
    }

private:
    QList<QStringList> &m_rows;
    QString m_line;
    bool m_afterCr = false;
};

// Whether the bytes end with a multi-byte UTF-8 character cut short (the
// decoder keeps such a start for the next chunk and never reports it).
bool endsInsideCharacter(const QByteArray &tail)
{
    for (qsizetype back = 1; back <= tail.size(); ++back) {
        const auto byte = static_cast<unsigned char>(tail[tail.size() - back]);
        if (byte < 0x80)
            return false; // ASCII: complete
        if (byte >= 0xC0) {
            const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            return back < length;
        }
    }
    return false;
}

} // namespace

QString proposedName()
{
    return QStringLiteral("DLリスト.tsv");
}

QByteArray line(const QStringList &row)
{
    const QString text = oneLine(row.value(2)) + QLatin1Char('\t') + oneLine(row.value(0)) + QLatin1Char('\t')
                         + oneLine(row.value(1));
    return text.toUtf8() + '\n';
}

QString write(const QString &path, const QList<QStringList> &rows)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    for (const QStringList &row : rows) {
        if (file.write(line(row)) < 0)
            return file.errorString(); // the save file is discarded: the old file stays
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

ReadResult read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReadResult result;
        result.error = ReadResult::Error::CannotOpen;
        result.detail = file.errorString();
        return result;
    }
    return read(file);
}

ReadResult read(QIODevice &device)
{
    ReadResult result;
    // The decoder drops a leading byte-order mark and keeps a character cut
    // by a chunk border for the next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8);
    LineCutter cutter(result.rows);
    QByteArray last; // the file's last bytes
    for (;;) {
        const QByteArray chunk = device.read(kChunk);
        if (chunk.isEmpty()) {
            if (device.atEnd())
                break;
            result.rows.clear();
            result.error = ReadResult::Error::ReadFailed;
            result.detail = device.errorString();
            return result;
        }
        last = (last + chunk).right(3);
        const QString text = decoder.decode(chunk);
        if (decoder.hasError())
            break;
        cutter.feed(text);
    }
    if (decoder.hasError() || endsInsideCharacter(last)) {
        result.rows.clear();
        result.error = ReadResult::Error::NotUtf8;
        return result;
    }
    cutter.finish();
    return result;
}

} // namespace ListFile
