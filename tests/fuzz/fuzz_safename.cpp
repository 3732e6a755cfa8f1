// The name sanitiser: whatever a page, an API answer or a template puts into
// a name, the result is one path component that stays inside its folder.
//
// Input: a name (UTF-8); after a zero byte, a path to test with isInside
// (a relative one taken against the folder);
// after another, a file-name template. The name also stands for the title,
// the writer and the part title of an episode file named by every naming
// type, and that file name must be one component inside the folder too,
// within 255 bytes with its extension kept, and its code and number whole,
// also when the template's own text is too long.
// No name may hold a mark that shows it in another order (the bidirectional
// controls, the byte-order mark); the emoji joiner U+200D stays.

#include "parsing/FileNames.h"
#include "parsing/SafeName.h"

#include "FuzzCheck.h"

#include <QDir>

#include <cstdint>

namespace {

bool hasInvisibleControl(const QString &name)
{
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0xFEFF)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString folder = QStringLiteral("/home/reader/Yomikago Downloads/作者/タイトル");
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype zero = input.indexOf('\0');
    const QString name = QString::fromUtf8(zero < 0 ? input : input.left(zero));

    const QString component = SafeName::component(name);
    // One component, never a step up or a stand-in for the folder itself.
    FUZZ_CHECK(!component.contains(u'/') && !component.contains(u'\\') && !component.contains(QChar(0)));
    FUZZ_CHECK(component != QLatin1String(".") && component != QLatin1String(".."));
    FUZZ_CHECK(component.toUtf8().size() <= 255);
    if (!component.isEmpty()) {
        const QString joined = folder + u'/' + component;
        FUZZ_CHECK(QDir::cleanPath(joined).startsWith(folder + u'/'));
        FUZZ_CHECK(SafeName::isInside(folder, joined));
    }
    FUZZ_CHECK(!hasInvisibleControl(component));
    // The joiner survives wherever the name is not cut.
    if (name.contains(QChar(0x200D)) && SafeName::utf8Size(SafeName::cleanedUncut(name)) <= SafeName::MaxBytes)
        FUZZ_CHECK(component.count(QChar(0x200D)) == name.count(QChar(0x200D)));
    // Sanitising a clean name changes nothing.
    FUZZ_CHECK(SafeName::component(component) == component);

    // A name from outside keeps a short extension through the cut.
    const QString outside = SafeName::fileComponent(name);
    FUZZ_CHECK(!outside.isEmpty() && SafeName::utf8Size(outside) <= SafeName::MaxBytes);
    FUZZ_CHECK(!hasInvisibleControl(outside) && SafeName::component(outside) == outside);
    const QString whole = SafeName::cleanedUncut(name);
    const qsizetype dot = whole.lastIndexOf(u'.');
    if (dot > 0 && whole.size() - dot <= 16 && SafeName::cleaned(whole.left(dot)).size() > 0)
        FUZZ_CHECK(outside.endsWith(whole.mid(dot)));

    if (zero >= 0) {
        const QByteArray rest = input.mid(zero + 1);
        const qsizetype second = rest.indexOf('\0');
        const QString path = QString::fromUtf8(second < 0 ? rest : rest.left(second));
        // A relative path is taken against the folder, never against the
        // working folder, which differs from checkout to checkout.
        const QString resolved = QDir(folder).filePath(path);
        if (SafeName::isInside(folder, resolved))
            FUZZ_CHECK(QDir::cleanPath(resolved).startsWith(folder + u'/'));

        FileNames::Inputs in;
        in.ncode = name.left(8);
        in.novelTitle = name;
        in.writerName = path;
        in.nameTemplate = second < 0 ? QString() : QString::fromUtf8(rest.mid(second + 1));
        in.now = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
        for (qint64 type = 0; type <= 5; ++type) {
            const QString file = FileNames::fileName(in, path, name, type, type == 5).fileName;
            const QString joined = folder + u'/' + file;
            FUZZ_CHECK(!file.isEmpty() && !file.contains(u'/') && file.toUtf8().size() <= 255);
            FUZZ_CHECK(SafeName::isInside(folder, joined) && QDir::cleanPath(joined).startsWith(folder + u'/'));
            FUZZ_CHECK(file.endsWith(type == 5 ? QLatin1String(".pdf") : QLatin1String(".txt")));
            FUZZ_CHECK(file.size() > 4 && !hasInvisibleControl(file));
        }
        // Whatever the titles hold, an episode name keeps its code and
        // number whole; only the free text is cut.
        FileNames::Inputs plain = in;
        plain.ncode = QStringLiteral("n1234ab");
        const QString code = QStringLiteral("N1234AB-00042");
        FUZZ_CHECK(FileNames::fileName(plain, QStringLiteral("42"), name, 0, false).fileName == code + ".txt");
        FUZZ_CHECK(FileNames::fileName(plain, QStringLiteral("42"), name, 2, false).fileName.endsWith(code + ".txt"));
        FUZZ_CHECK(FileNames::fileName(plain, QStringLiteral("42"), name, 3, false).fileName.startsWith(code));
        plain.nameTemplate = QStringLiteral("$[title]$[subtitle]$[writer]_$[number]");
        FUZZ_CHECK(FileNames::fileName(plain, QStringLiteral("42"), name, 4, false).fileName.endsWith("_00042.txt"));
        // However long the template's own text, it is cut before the number.
        if (!in.nameTemplate.contains(QLatin1String("$["))) {
            plain.nameTemplate = in.nameTemplate + QStringLiteral("$[number]");
            FUZZ_CHECK(FileNames::fileName(plain, QStringLiteral("42"), name, 4, false).fileName.endsWith("00042.txt"));
        }
    }
    return 0;
}
