// Every fuzz target's seed corpus replayed through the target's properties in
// the ordinary build, so an input the fuzzer once found keeps being checked
// by every compiler and sanitizer build, not only by the clang fuzz build.

#include "pageclient/InfoReception.h"
#include "util/HTMLEntities.h"
#include "util/HTMLTAGmodule.h"
#include "util/Kakuchoshi.h"
#include "util/URIed.h"
#include "util/URLALL.h"
#include "util/ZenHan.h"
#include "util/myNTFCF.h"
#include "util/myglobal.h"

#include "FuzzCheck.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <cstdint>
#include <cstring>

// Each target under a name of its own, in a namespace of its own.
#define LLVMFuzzerTestOneInput fuzzReception
namespace reception {
#include "fuzz_reception.cpp"
}
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzzEntities
namespace entities {
#include "fuzz_entities.cpp"
}
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzzHtmlText
namespace htmltext {
#include "fuzz_htmltext.cpp"
}
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzzLinks
namespace links {
#include "fuzz_links.cpp"
}
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzzCookies
namespace cookies {
#include "fuzz_cookies.cpp"
}
#undef LLVMFuzzerTestOneInput

class TestCorpus : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

using Target = int (*)(const uint8_t *, size_t);
Q_DECLARE_METATYPE(Target)

void TestCorpus::replay_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<Target>("target");
    const QString here = QDir(QStringLiteral(YK_TEST_DATA_DIR "/../fuzz")).absolutePath();
    const std::pair<const char *, Target> targets[] = {
        {"reception", reception::fuzzReception}, {"entities", entities::fuzzEntities},
        {"htmltext", htmltext::fuzzHtmlText},    {"links", links::fuzzLinks},
        {"cookies", cookies::fuzzCookies},
    };
    for (const auto &[name, target] : targets)
        QTest::newRow(name) << here + u'/' + QLatin1String(name) << target;
}

void TestCorpus::replay()
{
    QFETCH(QString, folder);
    QFETCH(Target, target);
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    QVERIFY2(!files.isEmpty(), qPrintable(folder + QStringLiteral(" holds no seeds")));
    for (const QFileInfo &file : files) {
        QFile input(file.filePath());
        QVERIFY(input.open(QIODevice::ReadOnly));
        const QByteArray bytes = input.readAll();
        // A broken property aborts with its condition and line on stderr.
        target(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    }
}

QTEST_GUILESS_MAIN(TestCorpus)
#include "tst_corpus.moc"
