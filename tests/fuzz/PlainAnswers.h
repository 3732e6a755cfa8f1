#pragma once

// A plain reading of a server's answers, for the harnesses to check the
// clients against: the clients' own readers are not used.

#include <QByteArray>

// Where the header that starts at `from` ends: just past the first line that
// is empty or a lone CR (LF with or without CR); -1 when there is none.
inline qsizetype plainHeaderEnd(const QByteArray &bytes, qsizetype from = 0)
{
    qsizetype start = from;
    for (qsizetype lf = bytes.indexOf('\n', from); lf >= 0; lf = bytes.indexOf('\n', start)) {
        if (start > from && (lf == start || (lf == start + 1 && bytes.at(start) == '\r')))
            return lf + 1;
        start = lf + 1;
    }
    return -1;
}

// Whether the status line that starts at `at` reads an interim status (1xx
// but 101): its first four bytes read "HTTP" in any case, and it has three
// digits from 1 at its tenth byte, followed by a blank, a CR or the line's
// end (or the end of the bytes, for a line cut short).
inline bool plainInterimAt(const QByteArray &bytes, qsizetype at = 0)
{
    if (bytes.mid(at, 4).toUpper() != "HTTP")
        return false;
    const qsizetype lf = bytes.indexOf('\n', at);
    const QByteArray line = lf < 0 ? bytes.mid(at) : bytes.mid(at, lf - at);
    const QByteArray digits = line.mid(9, 3);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const bool interim = digits.size() == 3 && digits.at(0) == '1' && isDigit(digits.at(1)) && isDigit(digits.at(2))
                         && digits != "101";
    const bool ended = line.size() == 12 || (line.size() > 12 && QByteArray(" \t\r").contains(line.at(12)));
    return interim && ended;
}

// How many bytes the whole interim answers that begin a connection's bytes
// take.
inline qsizetype plainInterimRun(const QByteArray &stream)
{
    qsizetype at = 0;
    for (;;) {
        const qsizetype end = plainHeaderEnd(stream, at);
        if (end < 0 || !plainInterimAt(stream, at))
            return at;
        at = end;
    }
}
