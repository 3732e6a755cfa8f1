#pragma once

#include <QDateTime>
#include <QString>

// Episode and PDF file names, the user's regular expression, and the tidy of
// title folder names. No widgets: the window hands in what it holds.
namespace FileNames {

// What a name is built from besides the base text and the part title.
struct Inputs
{
    QString ncode;      // as the lookup stored it
    QString novelTitle;
    QString writerName;
    QString nameTemplate;         // "$[title]" and the other keys; empty: the padded base alone
    bool userRegex = false;       // apply the user's expression to template names
    QString userPattern;          // "¥" stands for the backslash
    QString userReplacement;      // the engine's replacement syntax ("\1")
    QDateTime now;                // local date and time for "$[date]" and "$[time]"
};

struct Name
{
    QString fileName;   // one path component, ".txt" or ".pdf" at its end
    QString regexError; // the engine's message when the user's expression is invalid
};

// "12.txt" gives "12"; "abc." and a text without "." stay.
QString dotStep(const QString &base);
// Zero padding to five bytes of UTF-8: "7" gives "00007"; an empty text and
// one of five bytes or more stay.
QString paddedBase(const QString &base);

// The pattern as the engine reads it: every "¥" becomes a backslash.
QString enginePattern(const QString &pattern);

struct Replaced
{
    QString text;  // unchanged when the pattern is invalid
    QString error; // the engine's message, empty when the pattern is valid
};
// Replace-all of the pattern ("¥" read as backslash) by the replacement.
Replaced regexReplace(const QString &text, const QString &pattern, const QString &replacement,
                      bool caseSensitive);

// The file name for naming type 0 to 4 (any other type: the base text as
// given), the PDF edition when pdf is set. The name is made safe as one
// component and fits SafeName::FileNameLimit with its extension: a name too
// long loses bytes from its longest free text (the titles, the writer, the
// part title), several long ones shrinking together; only when no free text
// is left, from the template's own text; never from the code, the number or
// the extension. A name with nothing left falls back to the padded base,
// held to the same limit.
Name fileName(const Inputs &in, const QString &base, const QString &partTitle, qint64 type,
              bool pdf);

// True when the text holds one of the serial-status words (ignoring case).
bool hasStatusWord(const QString &text);
// Drops a leading and a trailing 【…】 note that holds a status word. A title
// that would be left empty is kept as it was.
QString tidyTitle(const QString &title);

} // namespace FileNames
