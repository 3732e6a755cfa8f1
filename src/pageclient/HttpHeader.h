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
    QByteArray value;  // without the blanks (SP, HTAB) around it
};

struct Head
{
    int minorVersion = 0;  // protocol minor version (character 8 of the status line)
    int status = 0;        // the status code (see statusCode()); 0 when the line holds none
    QList<Line> lines;     // every header line, in order

    bool has(const QByteArray &name) const;
    // The first line of that (lower-case) name, trimmed; empty when absent.
    QByteArray value(const QByteArray &name) const;
    // Every line of that name, in order.
    QList<QByteArray> values(const QByteArray &name) const;

    enum class Length { Absent, Valid, Invalid };
    // The body length the Content-Length lines announce: Absent, Valid with
    // its value, or Invalid. Every line, and every member of a list within a
    // line, must be digits alone, with blanks (SP, HTAB) at most around them,
    // and all must agree; anything else (no digit, any other byte, two
    // different numbers, a value too large to hold) makes the answer
    // unusable.
    Length contentLength(qint64 *value) const;

    // How the body of the answer ends, the one rule both socket clients go
    // by. An answer with a Transfer-Encoding is never framed by its
    // Content-Length, which is then not even read. Its lines are read as one
    // list by the HTTP grammar (codings with ";" parameters whose values are
    // tokens or quoted strings, blanks around the separators, empty members):
    // a line that does not parse, a control byte in it, lines that name no
    // coding at all (empty, or nothing but commas), or "chunked" named twice
    // give BadCoding, as nothing then tells where the body ends. It is
    // Chunked when "chunked" is the last coding ("chunked;x=1" is that
    // coding), and runs to the close otherwise (its bytes are kept as they
    // came; nothing but chunked is decoded). Without one, a valid
    // Content-Length gives ByLength with its value, an unusable one
    // BadLength, none ToClose.
    enum class Framing { Chunked, ByLength, ToClose, BadLength, BadCoding };
    Framing framing(qint64 *length) const;
};

// The status code of a status line: the three digits at characters 10 to 12
// (after "HTTP/x.y" and one blank), followed by a blank or the line's end.
// 0 when the line holds anything else there (two digits, four, a letter).
int statusCode(const QByteArray &statusLine);

// True when the bytes from `at` on can begin a status line: their first four
// read "HTTP" in any letter case. Fewer bytes are taken as its beginning, so
// that a line split across packets is recognised by its first byte.
bool statusLineAt(const QByteArray &bytes, qsizetype at = 0);

// An interim answer: 1xx, but for 101, which switches protocols and is never
// asked for. A client reads its header and then the final answer on the same
// connection, as if it had not come.
constexpr bool isInterim(int status)
{
    return status >= 100 && status <= 199 && status != 101;
}

// The number the bytes hold when they are decimal digits alone (and fit);
// ok false otherwise.
qint64 wholeNumber(const QByteArray &digits, bool *ok);

// Where the header block ends in the bytes, searched from `from`: just past
// its blank line, or -1 while the blank line has not arrived. Lines end at LF,
// with or without a CR before it, so LF LF, CR LF LF, LF CR LF and
// CR LF CR LF all end the block, the way parse() splits it.
qsizetype end(const QByteArray &bytes, qsizetype from = 0);

// Reads a header block: status line first, then one header line per line.
// A line that begins with a blank continues the line before it (its value
// goes on after one blank), so it never stands as a field of its own. A line
// ends at LF, one CR before it going with it; only blanks surround a name or
// a value, so any other control byte stays in it: a name with one is no
// name the clients look for, and a value keeps it for the field's own
// reading.
Head parse(const QByteArray &header);

// True when the value holds a byte that must never be written back into a
// request line or header line (a control byte other than TAB, or DEL).
bool hasControlBytes(const QByteArray &value);

} // namespace HttpHeader
