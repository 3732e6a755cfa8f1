/*
 * Reads and writes the preference file as 27 UTF-8 lines joined by LF. The first line is a fixed
 * marker, and each later line holds one field of the settings record; the three credential lines
 * go through the scrambler, each under its own key. folder() picks either a "pref" folder beside
 * the application or a per-user configuration folder, and both read() and write() check that
 * folder with isLocked before they touch the file. read() fills the record through fromLines, or
 * with the first-run values when no file exists, and on every path it then fills any empty popup
 * lists. write() builds the text with toLines and replaces the file as a whole through QSaveFile.
 */
#include "app/PrefFile.h"

#include "app/Mizuango.h"
#include "app/prefa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace PrefFile {

namespace {

// Empty until setApplicationFolder is called; folder() then falls back to the application's own
// directory.
QString g_applicationFolder;

const QString kFileName = QStringLiteral("Yomikago.pref");
const QString kFirstLine = QStringLiteral("200");

// Joins rows with TAB, the separator the settings tab's restorePopup and storePopup split and join
// on, so a row that itself holds a TAB would come back as two rows.
QString tabJoined(std::initializer_list<const char16_t *> rows)
{
    QStringList list;
    for (const char16_t *row : rows)
        list << QString::fromUtf16(row);
    return list.join(QLatin1Char('\t'));
}

// A text line must stay one line, whatever reached the record.
QString oneLine(const QString &text)
{
    QString line = text;
    // A lone CR has to go as well, because read() splits on CR, LF and CRLF alike.
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

// Truncates toward zero and saturates. NaN gives 0, and a value at or past the qint64 range (as a
// double) gives the type's max or min. Examples: -3.9 gives -3, and 1e30 gives the max.
qint64 clampToInteger(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(value));
}

// mkpath also creates missing parents. The result is true only when the path is a directory
// afterwards, whether it was made now or was already there.
bool ensureFolder(const QString &path)
{
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

} // namespace

// Rows are in the order the stored Moji_Hankaku index counts in, so reordering them changes which
// row a stored index selects; the same holds for the other two lists.
QString defaultHankakuList()
{
    return tabJoined({u"そのままにする", u"数字のみ全角に変更", u"アルファベットのみ全角に変更",
                      u"数字とアルファベットを全角に変更"});
}

QString defaultCodeList()
{
    return tabJoined({u"UTF-8", u"Unicode(UTF-16LE)", u"SHIFT_JIS", u"EUC-JP", u"JIS"});
}

QString defaultKaigyouList()
{
    return tabJoined({u"CR+LF", u"CR", u"LF"});
}

void setApplicationFolder(const QString &folder)
{
    g_applicationFolder = folder;
}

// Decided again on every call, so creating or removing the local "pref" folder moves the file for
// all later reads and writes.
QString folder()
{
    const QString base =
        g_applicationFolder.isEmpty() ? QCoreApplication::applicationDirPath() : g_applicationFolder;
    const QString local = QDir(base).filePath(QStringLiteral("pref"));
    if (QFileInfo(local).isDir())
        return local;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Yomikago"));
}

QString filePath()
{
    return QDir(folder()).filePath(kFileName);
}

// An existing path counts as locked when it is not a folder or cannot be written. A missing path
// is created here, so this check has the side effect of making the folder.
bool isLocked(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return !info.isDir() || !info.isWritable();
    return !ensureFolder(path);
}

// The order of the << chain is the file format: element N is line N, and it must match the line
// numbers fromLines reads. DLFolderCheck goes out as written; the three credential lines are
// scrambled, so a text over MaxBytes bytes would read back empty.
QStringList toLines(const prefa &pref)
{
    using mizuango::MG_angoEncode;
    const auto n = [](qint64 value) { return QString::number(value); };
    QStringList lines;
    lines << kFirstLine
          << n(pref.MainWindowTop) << n(pref.MainWindowLeft) << n(pref.MainWindowWidth) << n(pref.MainWindowHeight)
          << n(pref.DLFolderCheck) << oneLine(pref.DLFolder)
          << MG_angoEncode(pref.UserID, QLatin1String(UserIDKey))
          << MG_angoEncode(pref.Password, QLatin1String(PasswordKey))
          << MG_angoEncode(pref.NarouCookie, QLatin1String(CookieKey))
          << n(pref.FileType) << n(pref.Arasuji) << n(pref.DLtype) << n(pref.FileName)
          << oneLine(pref.CustomFileName) << n(pref.Seikihyogen)
          << oneLine(pref.SeikihyogenTextKensaku) << oneLine(pref.SeikihyogenTextOkikae)
          << oneLine(pref.Moji_HankakuList) << n(pref.Moji_Hankaku)
          << oneLine(pref.Moji_CodeList) << n(pref.Moji_Code)
          << oneLine(pref.Moji_KaigyouList) << n(pref.Moji_Kaigyou)
          << n(pref.UpdateCheck) << n(pref.Aozora) << n(pref.Title_Henkan);
    // Catches a field added or dropped without LineCount changing, in debug builds only.
    Q_ASSERT(lines.size() == LineCount);
    return lines;
}

// Reads by 1-based line number. QStringList::value gives an empty string for a line past the end,
// so a short file leaves text fields empty and integers 0 rather than failing.
void fromLines(const QStringList &lines, prefa &pref)
{
    using mizuango::MG_angoDecode;
    const auto text = [&lines](int number) { return lines.value(number - 1); };
    const auto integer = [&lines](int number) { return readInteger(lines.value(number - 1)); };
    pref.MainWindowTop = integer(2);
    pref.MainWindowLeft = integer(3);
    pref.MainWindowWidth = integer(4);
    pref.MainWindowHeight = integer(5);
    pref.DLFolderCheck = integer(6);
    pref.DLFolder = text(7);
    // A line damaged or written under another key still decodes, into some other text; nothing
    // here can tell.
    pref.UserID = MG_angoDecode(text(8), QLatin1String(UserIDKey));
    pref.Password = MG_angoDecode(text(9), QLatin1String(PasswordKey));
    pref.NarouCookie = MG_angoDecode(text(10), QLatin1String(CookieKey));
    pref.FileType = integer(11);
    pref.Arasuji = integer(12);
    pref.DLtype = integer(13);
    pref.FileName = integer(14);
    pref.CustomFileName = text(15);
    pref.Seikihyogen = integer(16);
    pref.SeikihyogenTextKensaku = text(17);
    pref.SeikihyogenTextOkikae = text(18);
    pref.Moji_HankakuList = text(19);
    pref.Moji_Hankaku = integer(20);
    pref.Moji_CodeList = text(21);
    pref.Moji_Code = integer(22);
    pref.Moji_KaigyouList = text(23);
    pref.Moji_Kaigyou = integer(24);
    pref.UpdateCheck = integer(25);
    pref.Aozora = integer(26);
    pref.Title_Henkan = integer(27);
}

// Matches an optional sign, digits, an optional fraction and an optional exponent at the start,
// and ignores what follows. Without an exponent the integer part is parsed exactly, so "12.9"
// gives 12 and "-7abc" gives -7. With an exponent the whole match goes through double, so "1.5e2"
// gives 150.
qint64 readInteger(const QString &line)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))?"));
    const QRegularExpressionMatch m = number.match(line);
    const QString whole = m.captured(2);
    // A bare "-" or ".", or a line that does not start with a number, gives 0. ".5" passes this
    // test because its fraction is non-empty, and then yields 0.
    if (whole.isEmpty() && m.captured(3).isEmpty())
        return 0;
    const bool negative = m.captured(1) == QLatin1String("-");
    if (m.capturedLength(4) == 0) {
        bool ok = false;
        // The group holds digits only, so toLongLong fails only on overflow.
        // "99999999999999999999" then saturates to the max, or to the min with a leading minus.
        const qint64 value = whole.isEmpty() ? 0 : whole.toLongLong(&ok);
        if (whole.isEmpty() || ok)
            return negative ? -value : value;
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
    // captured(0) includes leading whitespace and the sign, hence trimmed(); an exponent can push
    // the value past the qint64 range, which clampToInteger saturates.
    return clampToInteger(m.captured(0).trimmed().toDouble());
}

void fillDefaultLists(prefa &pref)
{
    if (pref.Moji_HankakuList.isEmpty())
        pref.Moji_HankakuList = defaultHankakuList();
    if (pref.Moji_CodeList.isEmpty())
        pref.Moji_CodeList = defaultCodeList();
    if (pref.Moji_KaigyouList.isEmpty())
        pref.Moji_KaigyouList = defaultKaigyouList();
}

// Reached only when no file exists. ensureFolder's result is not checked, so DLFolder is set even
// if the folder could not be made.
void setFirstRunValues(prefa &pref)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString downloads =
        QDir(documents).filePath(QStringLiteral("Yomikago/Yomikago Downloads"));
    ensureFolder(downloads);
    pref.DLFolder = QDir::toNativeSeparators(downloads);
    pref.UpdateCheck = 1;
    pref.Arasuji = 1;
}

// Locked is decided before reading and takes precedence over NoFile and Unreadable, but a readable
// file is still loaded into the record.
ReadOutcome read(prefa &pref)
{
    const QString dir = folder();
    const bool locked = isLocked(dir);
    QFile file(QDir(dir).filePath(kFileName));
    ReadOutcome outcome = locked ? ReadOutcome::Locked : ReadOutcome::Read;
    if (file.exists()) {
        if (file.open(QIODevice::ReadOnly)) {
            // Decoded as UTF-8, the encoding write() produces.
            const QString all = QString::fromUtf8(file.readAll());
            static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
            fromLines(all.split(lineEnd), pref);
        } else if (!locked) {
            outcome = ReadOutcome::Unreadable;
        }
    } else {
        setFirstRunValues(pref);
        if (!locked)
            outcome = ReadOutcome::NoFile;
    }
    // Runs on every branch, so a file whose list lines are missing or empty still gives the popups
    // rows.
    fillDefaultLists(pref);
    return outcome;
}

bool write(const prefa &pref, QString *error)
{
    const QString dir = folder();
    // isLocked also creates a missing folder, so a first write succeeds without any earlier setup.
    if (isLocked(dir)) {
        if (error)
            *error = QStringLiteral("locked folder");
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so any failure
    // before that leaves the previous file as it was.
    QSaveFile file(QDir(dir).filePath(kFileName));
    // Unbuffered, so that a short write shows in write()'s count: a buffered
    // flush at commit can lose it and put a truncated file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The file holds the credentials: its owner alone may read it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Every line, the last included, ends in LF.
    const QByteArray content = (toLines(pref).join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    if (file.write(content) != content.size()) {
        if (error)
            *error = file.errorString();
        // cancelWriting makes the following commit discard the temporary file instead of replacing
        // the target; that commit's result does not change the outcome.
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// Returns the first problem only: a text with a line break is reported for that even when it is
// also too long. The full-width limit shown is MaxBytes/3, since such characters take three UTF-8
// bytes each; with 101 the message reads 101 and 33.
QString storeProblem(const QString &caption, const QString &text, bool scrambled)
{
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return QStringLiteral("「%1」に改行は使えません").arg(caption);
    if (scrambled && text.toUtf8().size() > mizuango::MaxBytes)
        return QStringLiteral("「%1」が長すぎます（半角%2文字・全角%3文字まで）")
            .arg(caption)
            .arg(mizuango::MaxBytes)
            .arg(mizuango::MaxBytes / 3);
    return {};
}

} // namespace PrefFile
