#pragma once

#include <QString>

// Names the program makes for files and folders (writer and title folders,
// episode and PDF file names, template results) pass through here, so that
// whatever a page, an API answer or a template puts into them, the result is
// one harmless path component.
namespace SafeName {

// The longest component made, in bytes of UTF-8. Leaves room for a ".txt" or
// ".pdf" behind it within the 255 bytes that file systems allow.
inline constexpr qsizetype MaxBytes = 250;

// The name as one path component that the file system accepts and that
// cannot climb out of its folder: \ / ? : * " > < | become their full-width
// forms, control characters go (blanks among them become spaces), blanks and
// dots at either end go, and the rest is cut to MaxBytes on a character
// boundary. Never empty, never "." or "..": a name with nothing usable left
// becomes "_".
QString component(const QString &name);

// The same cleaning, but empty when nothing usable is left.
QString cleaned(const QString &name);

// True when path, once cleaned, lies strictly inside folder.
bool isInside(const QString &folder, const QString &path);

} // namespace SafeName
