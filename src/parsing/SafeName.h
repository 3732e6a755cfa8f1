#pragma once

#include <QString>
#include <QStringView>

// Names the program makes for files and folders (writer and title folders,
// episode and PDF file names, template results) pass through here, so that
// whatever a page, an API answer or a template puts into them, the result is
// one harmless path component.
namespace SafeName {

// The longest file name made, in bytes of UTF-8: the 255 bytes file
// systems allow for one entry, less the ".XXXXXX" that a safe save (the
// episode fetch, the in-place rewrite) adds to the name for its temporary
// file beside the target, which has to fit as well.
inline constexpr qsizetype FileNameLimit = 255 - 7;

// The longest folder or plain component made, in bytes of UTF-8. Folders
// already on disk were cut here, so it stays; it also leaves room for a
// counter or an extension behind a name.
inline constexpr qsizetype MaxBytes = 250;

// The name's length in bytes of UTF-8.
qsizetype utf8Size(QStringView name);

// The name cut to at most maxBytes of UTF-8 on a character boundary (a
// surrogate pair is never split); when it is cut, blanks and dots left at
// its new end go too.
QString cutToBytes(const QString &name, qsizetype maxBytes);

// The character rules alone, without any length cut: \ / ? : * " > < |
// become their full-width forms, control characters go (blanks among them
// become spaces), the bidirectional controls and the byte-order mark go
// (U+200D, which joins emoji, stays), and blanks and dots at either end go.
QString cleanedUncut(const QString &name);

// The size in bytes of UTF-8 that the character rules leave of a piece of
// text standing inside a name (the blanks and dots at its ends count: only
// the whole name's ends are trimmed).
qsizetype cleanedSize(QStringView text);

// The text cut so that its cleanedSize is at most maxBytes, on a character
// boundary (a surrogate pair is never split); when it is cut, characters
// that would leave blanks, dots or nothing at its new end go too. The
// characters themselves are kept as they were, not cleaned.
QString cutToCleanedBytes(const QString &text, qsizetype maxBytes);

// The name as one path component that the file system accepts and that
// cannot climb out of its folder: the character rules above, then a cut to
// MaxBytes on a character boundary. Never empty, never "." or "..": a name
// with nothing usable left becomes "_".
QString component(const QString &name);

// The same cleaning, but empty when nothing usable is left.
QString cleaned(const QString &name);

// A file name that came from outside (an address, a server's header): the
// same cleaning, but a name too long is cut in its stem so that its last
// extension stays. Never empty, like component.
QString fileComponent(const QString &name);

// True when path, once cleaned, lies strictly inside folder.
bool isInside(const QString &folder, const QString &path);

} // namespace SafeName
