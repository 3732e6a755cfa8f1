#pragma once

#include <QString>

// The novel codes that the download-folder list deals in: the site's N-code
// ("N", four digits, one or two letters) and the second site's 19-digit work
// number. No widgets, no state.
namespace NovelCode {

// The code carried by a saved file's name, "" when it carries none.
// An N-code is searched anywhere in the name: a two-letter match wins over a
// one-letter one, and a match in capitals wins over one in small letters
// (names built from a code typed in small letters keep it so); the result is
// always in capitals. Without an N-code, a name that begins with the second
// site's work-number prefix and nineteen digits gives those digits.
QString guess(const QString &fileName);

// "N1234A" / "N1234AB" in either letter case, nothing around it.
bool isNCode(const QString &text);
// Nineteen ASCII digits beginning with the second site's work-number prefix.
bool isWorkNumber(const QString &text);

// What a download-queue row carries for the novel lookup (its address
// column): the N-code itself, or the second site's work address for a work
// number; "" for a text the lookup cannot use.
QString lookupText(const QString &code);

// The novel's page in a browser: the general novel host's page for an
// N-code, the work page for a work number; "" for anything else.
QString pageAddress(const QString &code);

} // namespace NovelCode
