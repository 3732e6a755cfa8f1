#pragma once

#include <QByteArray>
#include <QList>

// Reading an HTTP answer's header block (status line, header lines, blank
// line), shared by the two socket clients. Values come from the header lines
// only, never from body bytes that travelled in the same packet.
namespace HttpHeader {

struct Line
{
    QByteArray name;   // lower case, trimmed
    QByteArray value;  // trimmed
};

struct Head
{
    int minorVersion = 0;  // protocol minor version (character 8 of the status line)
    int status = 0;        // characters 10 to 12 read as a number; 0 when they hold none
    QList<Line> lines;     // every header line, in order

    bool has(const QByteArray &name) const;
    // The first line of that (lower-case) name, trimmed; empty when absent.
    QByteArray value(const QByteArray &name) const;
    // Every line of that name, in order.
    QList<QByteArray> values(const QByteArray &name) const;
    // True when the last transfer coding applied is "chunked".
    bool chunked() const;

    enum class Length { Absent, Valid, Invalid };
    // The first Content-Length: Absent, Valid with its value, or Invalid
    // (no leading digit, or too large to hold).
    Length contentLength(qint64 *value) const;
};

// Where the header block ends in the bytes (just past its blank line), or -1
// while the blank line has not arrived.
qsizetype end(const QByteArray &bytes);

// Reads a header block: status line first, then one header line per line.
Head parse(const QByteArray &header);

// True when the value holds a byte that must never be written back into a
// request line or header line (a control byte other than TAB, or DEL).
bool hasControlBytes(const QByteArray &value);

} // namespace HttpHeader
