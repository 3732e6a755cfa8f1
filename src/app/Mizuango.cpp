#include "app/Mizuango.h"

#include <array>

namespace mizuango {

namespace {

// The order of both tables is fixed once and for all: a line reads back only
// under the tables that wrote it.
constexpr char kAlphabet[] = "FynbgLOePfkZH7rQEvWYVsautI2JxdhA1BqKX9D8lzi4U0GwmNTocjp5MR63SC";
constexpr int kAlphabetSize = 62;
static_assert(sizeof(kAlphabet) - 1 == kAlphabetSize);

constexpr std::array<int, 101> kStartTable = {
    47, 67, 3,  50, 62, 61, 22, 79, 5,  27, 13, 16, 23, 59, 78, 94, 39, 24, 14, 95, 18,
    34, 31, 57, 38, 32, 92, 45, 19, 35, 12, 81, 20, 84, 1,  43, 7,  26, 96, 37, 88, 86,
    36, 44, 80, 70, 28, 75, 0,  100, 89, 68, 85, 54, 52, 30, 69, 51, 10, 66, 11, 25, 99,
    91, 82, 71, 56, 17, 49, 90, 58, 60, 29, 97, 87, 6,  83, 72, 42, 55, 77, 2,  21, 65,
    40, 53, 64, 76, 15, 48, 93, 33, 98, 4,  73, 41, 63, 8,  74, 46, 9};

// A group is a marker "124" to "126" (123 + the number of digits) and the value.
constexpr int kMarkerBase = 123;
constexpr int kMarkerLength = 3;
// The shortest group: a marker and one digit.
constexpr int kShortestGroup = kMarkerLength + 1;

// Where a byte stands in the alphabet; a byte outside it counts as 1000.
int symbolPosition(char c)
{
    for (int i = 0; i < kAlphabetSize; ++i) {
        if (kAlphabet[i] == c)
            return i;
    }
    return 1000;
}

// The decimal number at the start of bytes; bytes that do not begin with a
// digit read as 0. Absurdly long runs of digits stop growing the number.
qint64 leadingNumber(const QByteArray &bytes)
{
    qint64 value = 0;
    for (char c : bytes) {
        if (c < '0' || c > '9')
            break;
        if (value < 1000000000000LL)
            value = value * 10 + (c - '0');
    }
    return value;
}

char lowByte(qint64 value)
{
    return char(((value % 256) + 256) % 256);
}

// Reads the group at pos and moves pos past it.
qint64 readGroup(const QByteArray &framing, qsizetype &pos)
{
    const qint64 digits = qMax<qint64>(0, leadingNumber(framing.mid(pos, kMarkerLength)) - kMarkerBase);
    pos += kMarkerLength;
    const qint64 value = leadingNumber(framing.mid(pos, qsizetype(digits)));
    pos += qsizetype(digits);
    return value;
}

} // namespace

qint64 myinitialize(const QString &key)
{
    if (key.isEmpty())
        return 1;
    const QByteArray bytes = key.toUtf8();
    qint64 r = qint64(quint8(bytes.at(0))) - 31;
    // The first byte is taken once more, at position 1.
    for (qsizetype p = 1; p <= key.size(); ++p) {
        if (r < 0 || r > 100)
            return 0;
        r = kStartTable[size_t(r)] + qint64(quint8(bytes.at(p - 1))) - 31;
        if (r > 100)
            r -= 101;
    }
    if (r < 0 || r > 100)
        return 0;
    return r;
}

QByteArray MP_Encode(const QByteArray &text, const QString &key)
{
    const qint64 s = myinitialize(key);
    QByteArray line;
    line.reserve(text.size() * 2);
    for (qsizetype i = 1; i <= text.size(); ++i) {
        const qint64 d = qint64(quint8(text.at(i - 1))) ^ (s ^ qint64(i));
        // The quotient passes 61 only for framings far beyond what reads back.
        line.append(kAlphabet[(d / kAlphabetSize) % kAlphabetSize]);
        line.append(kAlphabet[d % kAlphabetSize]);
    }
    return line;
}

QByteArray MP_Decode(const QByteArray &line, const QString &key)
{
    const qint64 s = myinitialize(key);
    QByteArray bytes;
    bytes.reserve(line.size() / 2 + 1);
    qint64 c = 1;
    for (qsizetype i = 0; i < line.size(); i += 2, ++c) {
        const int p1 = symbolPosition(line.at(i));
        // A last byte without a partner: the empty member stands just past the alphabet.
        const int p2 = i + 1 < line.size() ? symbolPosition(line.at(i + 1)) : kAlphabetSize;
        const qint64 value = qint64(p1) * kAlphabetSize + p2;
        bytes.append(lowByte(value ^ (s ^ c)));
    }
    return bytes;
}

QByteArray frame(const QByteArray &text)
{
    QByteArray framing;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QByteArray digits = QByteArray::number(qint64(quint8(text.at(k))) + k);
        framing += QByteArray::number(kMarkerBase + digits.size()) + digits;
    }
    return framing;
}

QByteArray unframe(const QByteArray &framing)
{
    // The empty text frames to nothing, and nothing (a missing line) reads
    // back as the empty text.
    if (framing.isEmpty())
        return {};
    QByteArray text;
    qsizetype pos = 0;
    text.append(lowByte(readGroup(framing, pos)));
    // Every further complete group is read, the shortest one included.
    for (qint64 j = 1; framing.size() - pos >= kShortestGroup; ++j) {
        text.append(lowByte(readGroup(framing, pos) - j));
        if (j > MaxBytes - 1)
            return {};
    }
    return text;
}

QString MG_angoEncode(const QString &text, const QString &key)
{
    return QString::fromLatin1(MP_Encode(frame(text.toUtf8()), key));
}

QString MG_angoDecode(const QString &line, const QString &key)
{
    return QString::fromUtf8(unframe(MP_Decode(line.toUtf8(), key)));
}

} // namespace mizuango
