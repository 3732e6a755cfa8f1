#pragma once

#include "parsing/TextCode.h"

#include <QByteArray>
#include <QString>

// The rewrite of every received episode file: "《" and "》" become "≪" and
// "≫", "［＃" becomes "［#", then HTML character references are decoded.
// It works on the characters of the text in its own code, walking lead and
// trail bytes, so a trail byte is never taken for the start of a character;
// every byte it does not replace (byte-order mark, line ends, bytes that are
// not valid in the code) stays as it was.
namespace InPlaceRewrite {

// The rewritten bytes. A decoded character that the code cannot represent
// is written as a decimal reference ("&#8482;").
QByteArray rewrite(const QByteArray &bytes, TextCode code);

enum class Outcome { Rewritten, Missing, ReadFailed, WriteFailed };

struct FileResult
{
    Outcome outcome = Outcome::Rewritten;
    QString reason; // the file system's words for a failure
};

// Reads the file whole, rewrites it and writes it back through a save file,
// so that a failed write leaves the file as it was. A path that names no
// file is Missing, and nothing is done.
FileResult rewriteFile(const QString &path, TextCode code);

} // namespace InPlaceRewrite
