// Every fuzz target's committed inputs (its seeds and its distilled corpus)
// replayed through the target's properties in the ordinary build, so an input
// the fuzzer once found keeps being checked by every compiler and sanitizer
// build, not only by the clang fuzz build.

#include "app/Hosts.h"
#include "filedownload/DownloadSocket.h"
#include "folderlist/ListFile.h"
#include "folderlist/NovelCode.h"
#include "pageclient/InfoReception.h"
#include "parsing/FileNames.h"
#include "parsing/InPlaceRewrite.h"
#include "parsing/PageReaders.h"
#include "parsing/SafeName.h"
#include "parsing/TextChain.h"
#include "parsing/TextCode.h"
#include "relay/RelayCodec.h"
#include "relay/RelayStream.h"
#include "search/NarouAPI.h"
#include "search/SecondSiteResults.h"
#include "util/HTMLEntities.h"
#include "util/HTMLTAGmodule.h"
#include "util/Kakuchoshi.h"
#include "util/URIed.h"
#include "util/URLALL.h"
#include "util/ZenHan.h"
#include "util/myNTFCF.h"
#include "util/myglobal.h"

#include "FuzzCheck.h"
#include "PlainAnswers.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <zlib.h>

// Each target under a name of its own, in a namespace of its own.
#define LLVMFuzzerTestOneInput fuzzReception
namespace reception {
#include "fuzz_reception.cpp"
}
#undef LLVMFuzzerTestOneInput
// Both fuzz_relay.cpp and fuzz_rewrite.cpp define a rawMode in an anonymous namespace, so in this
// one translation unit the outer namespace is what keeps such helpers apart. The headers the
// targets include are already included above at file scope, so the includes inside each namespace
// find them already seen rather than declaring their contents again inside it.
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
#define LLVMFuzzerTestOneInput fuzzPageReaders
namespace pagereaders {
#include "fuzz_pagereaders.cpp"
}
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzzApi
namespace api {
#include "fuzz_api.cpp"
}
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzzSearchResults
namespace searchresults {
#include "fuzz_searchresults.cpp"
}
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzzRewrite
namespace rewrite {
#include "fuzz_rewrite.cpp"
}
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzzTextChain
namespace textchain {
#include "fuzz_textchain.cpp"
}
#undef LLVMFuzzerTestOneInput
// The relay target builds its own QCoreApplication only when none exists; under this test the main
// below has already made one, so it reuses that.
#define LLVMFuzzerTestOneInput fuzzRelay
namespace relay {
#include "fuzz_relay.cpp"
}
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzzListFile
namespace listfile {
#include "fuzz_listfile.cpp"
}
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzzNovelCode
namespace novelcode {
#include "fuzz_novelcode.cpp"
}
#undef LLVMFuzzerTestOneInput
// A quoted include looks first beside this file, so this is tests/fuzz/fuzz_safename.cpp, the full
// target, not the one under pending.
#define LLVMFuzzerTestOneInput fuzzSafeName
namespace safename {
#include "fuzz_safename.cpp"
}
#undef LLVMFuzzerTestOneInput
// Besides its entry point, the download target defines the fuzzer's initialisation hook, which is
// renamed here too; the table below calls its setUp before replaying its inputs.
#define LLVMFuzzerTestOneInput fuzzDownload
#define LLVMFuzzerInitialize initializeDownload
namespace download {
#include "fuzz_download.cpp"
}
#undef LLVMFuzzerInitialize
#undef LLVMFuzzerTestOneInput

// A data-driven Qt test: replay_data makes one row per target, and replay runs the files of that
// row's folders through it.
class TestCorpus : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

using Target = int (*)(const uint8_t *, size_t);
// Declaring the function pointer types as metatypes lets them be stored in QTest data columns and
// read back with QFETCH.
Q_DECLARE_METATYPE(Target)
// What a target sets up before its first input; says why it cannot, or nothing.
using SetUp = QString (*)();
// An empty result means the set-up succeeded.
Q_DECLARE_METATYPE(SetUp)

void TestCorpus::replay_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<Target>("target");
    QTest::addColumn<SetUp>("setUp");
    // The seed folders sit in a fuzz folder that is a sibling of the test data folder; each
    // target's distilled corpus sits under corpus/ there, in a folder of the same name.
    const QString here = QDir(QStringLiteral(YK_TEST_DATA_DIR "/../fuzz")).absolutePath();
    const struct
    {
        const char *name;
        Target target;
        // Defaulted so that only entries that need a set-up have to name one; for all the others
        // it stays null.
        SetUp setUp = nullptr;
    } targets[] = {
        {"reception", reception::fuzzReception}, {"entities", entities::fuzzEntities},
        {"htmltext", htmltext::fuzzHtmlText},    {"links", links::fuzzLinks},
        {"cookies", cookies::fuzzCookies},
        {"pagereaders", pagereaders::fuzzPageReaders},
        {"api", api::fuzzApi},
        {"searchresults", searchresults::fuzzSearchResults},
        {"rewrite", rewrite::fuzzRewrite},
        {"textchain", textchain::fuzzTextChain},
        {"relay", relay::fuzzRelay},
        {"listfile", listfile::fuzzListFile},
        {"novelcode", novelcode::fuzzNovelCode},
        {"safename", safename::fuzzSafeName},
        {"download", download::fuzzDownload, download::setUp},
    };
    // Each row's folder list holds the seed folder first and the corpus folder last, which is the
    // order replay relies on.
    for (const auto &[name, target, setUp] : targets)
        QTest::newRow(name) << QStringList{here + u'/' + QLatin1String(name),
                                           here + QStringLiteral("/corpus/") + QLatin1String(name)}
                            << target << setUp;
}

void TestCorpus::replay()
{
    QFETCH(QStringList, folders);
    QFETCH(Target, target);
    QFETCH(SetUp, setUp);
    // A failed set-up fails the row before any input runs.
    if (setUp) {
        const QString failure = setUp();
        QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("DOES NOT START: ") + failure));
    }
    // Sorted by name so that the replay order is the same on every run; an empty seed folder fails
    // the row, since it means the path is wrong or the seeds are gone.
    QFileInfoList files = QDir(folders.first()).entryInfoList(QDir::Files, QDir::Name);
    QVERIFY2(!files.isEmpty(), qPrintable(folders.first() + QStringLiteral(" holds no seeds")));
    // A target may have no distilled corpus yet.
    files += QDir(folders.last()).entryInfoList(QDir::Files, QDir::Name);
    // Each file is handed to the target whole, as one input; the target's return value carries
    // nothing and is ignored.
    for (const QFileInfo &file : files) {
        QFile input(file.filePath());
        QVERIFY(input.open(QIODevice::ReadOnly));
        const QByteArray bytes = input.readAll();
        // A broken property aborts with its condition and line on stderr.
        target(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    }
}

// Creates the QCoreApplication without a GUI, the one the relay target's RelayStream then runs
// under.
QTEST_GUILESS_MAIN(TestCorpus)
#include "tst_corpus.moc"
