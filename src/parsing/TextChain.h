#pragma once

#include "parsing/TextCode.h"

#include <QByteArray>
#include <QString>

// The text conversion chain for the files the program writes itself (the
// synopsis file, second-site episodes): width, character code, line end.
// Choices are the texts of the three text popups, compared ignoring case;
// a text the chain does not know leaves its step out.
namespace TextChain {

enum class Width { Keep, Digits, Letters, DigitsAndLetters };
enum class LineEnd { Keep, CrLf, Cr, Lf };

Width widthFor(const QString &choice);
LineEnd lineEndFor(const QString &choice);

QString widen(const QString &text, Width width);

// Every line end of the text, CR LF, CR or LF alike, becomes the chosen one;
// Keep leaves the text as it is.
QString withLineEnds(const QString &text, LineEnd lineEnd);

// The text in the character code, without a byte-order mark. A character the
// code cannot represent is written as "?"; an ISO-2022-JP text ends in ASCII.
QByteArray encode(const QString &text, TextCode code);

// Width, then line ends, then character code.
QByteArray convert(const QString &text, const QString &widthChoice, const QString &codeChoice,
                   const QString &lineEndChoice);

} // namespace TextChain
