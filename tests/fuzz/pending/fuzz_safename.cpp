// The name sanitiser: whatever a page, an API answer or a template puts into
// a name, the result is one path component that stays inside its folder.
//
// Waiting here, outside the build, for the sanitiser itself: move this file
// and its corpus folder up into tests/fuzz/ (and add it to tst_corpus.cpp)
// once SafeName is more than its stub.
//
// Input: a name (UTF-8); after a zero byte, a path to test with isInside.

#include "parsing/SafeName.h"

#include "FuzzCheck.h"

#include <QDir>

#include <cstdint>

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
    // Sanitising a clean name changes nothing.
    FUZZ_CHECK(SafeName::component(component) == component);

    if (zero >= 0) {
        const QString path = QString::fromUtf8(input.mid(zero + 1));
        if (SafeName::isInside(folder, path))
            FUZZ_CHECK(QDir::cleanPath(path).startsWith(folder + u'/'));
    }
    return 0;
}
