#pragma once

#include <QString>
#include <QStringList>

class prefa;

// The preference file "Yomikago.pref": where it lives, its 27 lines, the
// first-run values and the default character lists. No widgets here: the
// application object shows the messages.
namespace PrefFile {

inline constexpr int LineCount = 27;

// Keys of the three scrambled lines. They only keep the credentials from
// standing in the file as plain text; they are part of the file format, and
// changing one makes every stored line of its kind unreadable.
inline constexpr char UserIDKey[] = "pilzor";
inline constexpr char PasswordKey[] = "vurnip";
inline constexpr char CookieKey[] = "tanglewit";

// Rows of the three character popups (TAB between rows).
QString defaultHankakuList();
QString defaultCodeList();
QString defaultKaigyouList();

// The folder in which "pref" is looked for; empty (the default) means the
// application's own folder. Tests point it at a temporary folder.
void setApplicationFolder(const QString &folder);

// The folder of the file: "pref" in the application's folder when it exists,
// otherwise "Yomikago" in the user's configuration folder. Not created here.
QString folder();
QString filePath();

// True when the folder exists but cannot be written, or does not exist and
// cannot be created.
bool isLocked(const QString &folder);

// The 27 lines of a record, and a record's fields from such lines (missing
// lines count as empty, lines after the 27th are ignored).
QStringList toLines(const prefa &pref);
void fromLines(const QStringList &lines, prefa &pref);
// The number at the start of a line, its fraction dropped toward zero; 0 when
// the line does not begin with a number.
qint64 readInteger(const QString &line);

// Each empty list field gets its default.
void fillDefaultLists(prefa &pref);
// The values of a run without a file: "Yomikago/Yomikago Downloads" in the
// documents folder (created) as the download folder, the synopsis file and
// the update notice on.
void setFirstRunValues(prefa &pref);

enum class ReadOutcome { Read, NoFile, Locked, Unreadable };
// The whole reader: fields from the file, or the first-run values, then the
// default lists. On Locked the caller reports and quits; the record has
// still been filled as far as possible. Unreadable: the file is there but
// could not be read, so the record holds none of its settings and must not
// be written over it.
ReadOutcome read(prefa &pref);
// Writes the whole file anew, all or nothing (the old file stays until the
// new one is complete), readable by its owner only. False when the folder is
// locked or the file could not be written; *error then says why.
bool write(const prefa &pref, QString *error = nullptr);

// Why a text entered as a setting would not read back as entered (a line
// break; for a scrambled line, more bytes than the scrambler keeps); empty
// when it would. caption names the field in the message.
QString storeProblem(const QString &caption, const QString &text, bool scrambled);

} // namespace PrefFile
