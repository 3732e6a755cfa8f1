#pragma once

#include <QString>

#include <functional>

// The character codes a text file of this program can be in, by the names the
// character-code list shows ("UTF-8", "Unicode(UTF-16LE)", "SHIFT_JIS",
// "EUC-JP", "JIS"; letter case and surrounding blanks do not matter).
enum class TextCode { Utf8, Utf16LE, ShiftJis, EucJp, Iso2022Jp };

// Any name the table does not hold, the empty one included, means UTF-8.
TextCode textCodeFor(const QString &name);

// The name QStringEncoder knows the code by.
const char *encoderName(TextCode code);

// The text with each code point that the code cannot represent replaced by
// what standIn gives for it.
QString representableText(const QString &text, TextCode code,
                          const std::function<QString(char32_t)> &standIn);
