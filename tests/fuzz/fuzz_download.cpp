// The download-to-file client's reception fed a server's answers in packets
// of any size, writing into a folder of its own (see RunFolder).
//
// Input: byte 0 holds flags (bits 0-1: the same-name policy; bit 2: the
// target "f.bin" already holds "part"; bit 3: credentials in the address, so
// a 401 answer is retried; bit 4: redirects refused; bit 5: a write threshold
// of 3 bytes; bits 6-7: the folder layout 0, 1, 4 or 9), byte 1 the longest
// packet (1 to 256 bytes), byte 2 the seed of the packet lengths and of the
// moments the client learns that the folder worker has finished; the rest is
// what the server sends, one answer per connection once the client has seen
// it connect, the answers parted by Separator. An answer ends with the
// server's close unless the client hangs up before.
//
// The client speaks through a proxy on 127.0.0.1 that accepts and stays
// silent, so that every connection, redirected anywhere, stays on this
// machine; the answers are fed to it directly. The harness sets itself up
// once, before any input (LLVMFuzzerInitialize): when it cannot listen, reach
// its proxy or make its folder, it says why and exits before running any.
//
// Properties: no connection of the client fails, so every transfer reaches
// the proxy; the answers read in packets end as they end read in one packet
// per answer (the same events, the same files with the same bytes); a
// transfer ends exactly once; a file is reported complete only when its body
// was (its announced length reached, its chunked body ended, or else the
// server closed) and then holds what was reported; a failure other than
// under the resume policy leaves no file that was not there before; nothing
// is written outside the download folder. Against a plain reading of the
// answer whose body made the file (its header ends at the first empty line,
// LF with or without CR): a file reported complete holds the whole file's
// size that answer's header announced (Content-Length, or the total of a
// 206's Content-Range), and a header without Content-Length announces no
// size, whatever its body holds; nor does a header with a Transfer-Encoding,
// whatever its Content-Length says, and its codings hold no control byte and
// name at least one coding; every member of a Content-Length that framed a
// complete file is digits with blanks at most around them.

#include "filedownload/DownloadSocket.h"

#include "FuzzCheck.h"
#include "PlainAnswers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const QByteArray Separator = "\n~next~\n";
const QByteArray Existing = "part";

struct Options
{
    qint64 sameFileName = 0;
    bool existing = false;
    bool credentials = false;
    bool noRedirects = false;
    bool smallBuffer = false;
    qint64 layout = 0;
};

struct Outcome
{
    QStringList events;
    QMap<QString, QByteArray> files; // below the download folder
};

// The client with the state a property needs in view.
struct Client : DownloadSocket
{
    bool chunked() const { return ChunkCheck; }
    // A layout worker at work runs to its end; the client still learns of
    // it only when its report is delivered (settle). So the worker is never
    // stopped half-way, and its path, like everything else a run covers,
    // does not depend on the moment the client is fed.
    void letWorkerRun()
    {
        if (DownloadDirectoryThread)
            DownloadDirectoryThread->wait();
    }
};

// The header lines of an answer read plainly: lower-case name and value of
// every line up to the first empty one, each without the blanks (space and
// tab) at its ends, and nothing else taken off; a folded line is no field of
// its own but goes on with the value before it.
struct PlainHeader
{
    bool ended = false;
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> fields;

    QList<QByteArray> values(const QByteArray &name) const
    {
        QList<QByteArray> found;
        for (const auto &field : fields)
            if (field.first == name)
                found << field.second;
        return found;
    }
};

QByteArray withoutBlanks(const QByteArray &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text.at(from) == ' ' || text.at(from) == '\t'))
        ++from;
    while (to > from && (text.at(to - 1) == ' ' || text.at(to - 1) == '\t'))
        --to;
    return text.mid(from, to - from);
}

PlainHeader readPlainHeader(const QByteArray &answer)
{
    PlainHeader header;
    const QList<QByteArray> lines = answer.split('\n');
    header.status = lines.first().mid(9, 3).toInt();
    bool continuable = false;
    for (qsizetype i = 1; i < lines.size() - 1 && !header.ended; ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        header.ended = line.isEmpty();
        if (header.ended)
            break;
        if (line.at(0) == ' ' || line.at(0) == '\t') {
            // A folded line goes on with the value of the field just before it.
            if (continuable) {
                QByteArray &value = header.fields.last().second;
                value = withoutBlanks(value + ' ' + withoutBlanks(line));
            }
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        continuable = colon > 0;
        if (continuable)
            header.fields.append({withoutBlanks(line.left(colon)).toLower(), withoutBlanks(line.mid(colon + 1))});
    }
    return header;
}

// What the harness sets up once, before any input: the application object,
// the silent proxy (it accepts every connection and holds it until the client
// lets it go) and the folder that this process made for itself (mkdtemp:
// fresh, readable and writable by this user alone), so no other process
// shares it.
struct Setting
{
    QTcpServer *proxy = nullptr;
    QString root;
};

Setting setting;

// Sets the harness up and checks that a connection to its proxy is accepted;
// says why it cannot, or nothing. Once set up, it stays so.
QString setUp()
{
    static const QString failure = [] () -> QString {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "fuzz_download";
            static char *argv[] = {name, nullptr};
            static QCoreApplication application(argc, argv);
        }

        // Kept only when everything is set up.
        auto proxy = std::make_unique<QTcpServer>();
        if (!proxy->listen(QHostAddress::LocalHost))
            return QStringLiteral("cannot listen on 127.0.0.1: ") + proxy->errorString();
        static qint64 accepted = 0;
        QObject::connect(proxy.get(), &QTcpServer::newConnection, proxy.get(), [server = proxy.get()] {
            while (QTcpSocket *peer = server->nextPendingConnection()) {
                ++accepted;
                QObject::connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
            }
        });
        // Every transfer goes through the proxy: unless a connection to it
        // is made and accepted, no input could test anything.
        {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, proxy->serverPort());
            const QDeadlineTimer deadline(5000);
            while (probe.state() != QAbstractSocket::ConnectedState || accepted == 0) {
                if (probe.state() == QAbstractSocket::UnconnectedState)
                    return QStringLiteral("no connection to its own server on 127.0.0.1: ") + probe.errorString();
                if (deadline.hasExpired())
                    return QStringLiteral("its own server on 127.0.0.1 accepted no connection in 5 s");
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            probe.abort();
        }

        // QDir::tempPath() is empty when TMPDIR names no folder.
        const QString temp = QDir::tempPath();
        if (temp.isEmpty())
            return QStringLiteral("no temporary folder: TMPDIR=%1 names none")
                .arg(qEnvironmentVariable("TMPDIR"));
        QByteArray name = QFile::encodeName(temp + QStringLiteral("/yk-fuzz-download-XXXXXX"));
        if (::mkdtemp(name.data()) == nullptr)
            return QStringLiteral("mkdtemp %1: %2").arg(QFile::decodeName(name), QString::fromLocal8Bit(std::strerror(errno)));
        setting.root = QFile::decodeName(name);
        // The folder goes when the process ends normally; one left by a
        // crash holds at most the files of the input that crashed.
        std::atexit([] { QDir(setting.root).removeRecursively(); });
        setting.proxy = proxy.release();
        return QString();
    }();
    return failure;
}

// The folder a run works in, empty at its start: "run" inside the folder of
// the process.
class RunFolder
{
public:
    RunFolder()
    {
        m_path = setting.root + QStringLiteral("/run");
        QDir(m_path).removeRecursively();
        FUZZ_CHECK(QDir(setting.root).mkdir(QStringLiteral("run")));
    }
    ~RunFolder() { QDir(m_path).removeRecursively(); }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return m_path + u'/' + name; }

private:
    QString m_path;
};

QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::ReadOnly));
        files.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return files;
}

// Runs one transfer; longest 0 feeds every answer in one packet.
Outcome run(const QList<QByteArray> &answers, const Options &options, int longest, uint32_t seed)
{
    const RunFolder root;
    FUZZ_CHECK(QDir(root.path()).mkdir(QStringLiteral("dl")));
    const QString base = root.filePath(QStringLiteral("dl"));
    if (options.existing) {
        QFile file(base + QStringLiteral("/f.bin"));
        FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(Existing) == Existing.size());
    }
    const QMap<QString, QByteArray> before = filesBelow(base);

    Client client;
    Outcome outcome;
    bool ended = false;
    bool closed = false;        // the server's close was delivered
    bool feedingClose = false;  // the harness is delivering the server's close
    bool completed = false;
    double announced = -2;      // the total of I_DownloadStart
    double saved = -1;
    bool chunked = false;
    QString completedItem;
    qsizetype next = 0;         // the answer to feed next
    QByteArray source;          // the answer whose body goes into the file
    QObject::connect(&client, &DownloadSocket::I_DownloadStart, &client,
                     [&](double total, double resume, const QString &name) {
                         FUZZ_CHECK(!ended);
                         announced = total;
                         source = answers.value(next - 1);
                         outcome.events << QStringLiteral("I_DownloadStart %1 %2 %3").arg(total).arg(resume).arg(name);
                     });
    QObject::connect(&client, &DownloadSocket::DownloadComplete, &client, [&](bool pending, double bytes) {
        FUZZ_CHECK(!ended && !completed && !pending);
        completed = true;
        saved = bytes;
        chunked = client.chunked();
        completedItem = client.DownloadItem;
        outcome.events << QStringLiteral("DownloadComplete %1").arg(bytes);
    });
    QObject::connect(&client, &DownloadSocket::Error, &client, [&] {
        FUZZ_CHECK(!ended && completed);
        ended = true;
        outcome.events << QStringLiteral("Error");
    });
    QObject::connect(&client, &DownloadSocket::DownloadError, &client,
                     [&](int code, const QString &, const QString &, const QString &status) {
                         FUZZ_CHECK(!ended && !completed);
                         // The client's only sockets go to the proxy, which
                         // never fails nor closes them: a socket failure that
                         // no close fed by the harness raised means the
                         // transfer never reached it.
                         FUZZ_CHECK(code != DownloadSocket::SocketFailure || feedingClose);
                         ended = true;
                         outcome.events << QStringLiteral("DownloadError %1 %2").arg(code).arg(status);
                     });

    client.MP_Initialize();
    client.TimeOut = 0;
    client.UserAgent = QStringLiteral("fuzz");
    client.SameFileName = options.sameFileName;
    client.RedirectKinsi = options.noRedirects ? 1 : 0;
    if (options.smallBuffer)
        client.FileBufferSize = 3;
    client.DirectorySave = options.layout;
    client.LayoutDate = [] { return QDate(2020, 2, 29); };
    const QString address = options.credentials ? QStringLiteral("http://u:p@fuzz.test/f.bin")
                                                : QStringLiteral("http://fuzz.test/f.bin");
    // Which connection the client is on: every start and every resumed request opens a new one.
    qint64 resumed = 0;
    const auto connection = [&client, &resumed] { return client.ReTryCount + resumed; };
    qint64 connects = 0; // the connections the client saw connect
    QObject::connect(&client, &DownloadSocket::Connected, &client, [&] { ++connects; });
    client.MP_DownloadStart(address, base, QStringLiteral("127.0.0.1"), setting.proxy->serverPort());
    const qint64 first = connection();

    // The server answers on a connection once the client has seen it connect.
    const auto awaitConnected = [&] {
        client.letWorkerRun();
        const QDeadlineTimer deadline(5000);
        while (!ended && connects < connection() - first + 1) {
            FUZZ_CHECK(!deadline.hasExpired());
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    };
    const auto feed = [&](const QByteArray &packet) {
        client.letWorkerRun();
        client.Event_DataAvailable(packet);
    };
    const auto serverCloses = [&] {
        client.letWorkerRun();
        closed = true;
        feedingClose = true;
        client.Event_Error(DownloadSocket::PeerClosed);
        feedingClose = false;
    };
    // Lets the folder worker finish where it works.
    const auto settle = [&] {
        const bool resuming = client.ResumeCheck;
        const QDeadlineTimer deadline(5000);
        while (!ended && client.TrueDownloadCheck && !client.DownloadCheck) {
            FUZZ_CHECK(!deadline.hasExpired());
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        if (!ended && !resuming && client.ResumeCheck && !client.TrueDownloadCheck)
            ++resumed;
    };

    while (!ended) {
        awaitConnected();
        if (ended)
            break;
        const qint64 on = connection();
        if (next >= answers.size()) {
            // The server closes without answering.
            serverCloses();
            settle();
            FUZZ_CHECK(ended || connection() != on);
            continue;
        }
        const QByteArray &answer = answers.at(next++);
        qsizetype pos = 0;
        while (!ended && connection() == on && pos < answer.size()) {
            qsizetype length = answer.size() - pos;
            bool wait = false;
            if (longest > 0) {
                seed = seed * 1103515245u + 12345u;
                length = std::min<qsizetype>(length, 1 + qsizetype((seed >> 16) % uint32_t(longest)));
                wait = (seed >> 8) & 1;
            }
            feed(answer.mid(pos, length));
            pos += length;
            if (wait)
                settle();
        }
        if (ended || connection() != on)
            continue;
        settle();
        if (ended || connection() != on)
            continue;
        serverCloses();
        settle();
        // A close ends the transfer unless the client asked again.
        FUZZ_CHECK(ended || connection() != on);
    }
    FUZZ_CHECK(ended);
    // The proxy lets go of closed connections; without a running event loop
    // their deletion waits to be asked for.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Nothing beside the download folder.
    FUZZ_CHECK(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
               == QStringList{QStringLiteral("dl")});
    outcome.files = filesBelow(base);
    if (completed) {
        FUZZ_CHECK(!completedItem.isEmpty());
        QFile file(completedItem);
        FUZZ_CHECK(file.exists());
        FUZZ_CHECK(double(file.size()) == saved);
        if (announced >= 0)
            FUZZ_CHECK(saved == announced);
        else if (!chunked)
            FUZZ_CHECK(closed);
        // Interim answers before it frame nothing.
        const PlainHeader header = readPlainHeader(source.mid(plainInterimRun(source)));
        FUZZ_CHECK(header.ended);
        if (!header.values("transfer-encoding").isEmpty()) {
            FUZZ_CHECK(announced == -1);
            // A coding list with a control byte in it cannot be read, nor
            // one that names no coding.
            bool named = false;
            for (const QByteArray &value : header.values("transfer-encoding"))
                for (const char c : value) {
                    FUZZ_CHECK(c == '\t' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F));
                    named = named || (c != ' ' && c != '\t' && c != ',');
                }
            FUZZ_CHECK(named);
        } else {
            const QList<QByteArray> lengths = header.values("content-length");
            const QByteArray range = header.values("content-range").value(0);
            const QByteArray total = range.mid(range.lastIndexOf('/') + 1);
            if (header.status == 206 && total != "*")
                FUZZ_CHECK(saved == total.toDouble());
            else if (lengths.isEmpty())
                FUZZ_CHECK(announced == -1);
            else
                FUZZ_CHECK(saved == withoutBlanks(lengths.first().split(',').first()).toDouble());
            // Every member of every length is digits, with blanks at most
            // around them.
            for (const QByteArray &length : lengths)
                for (const QByteArray &member : length.split(',')) {
                    const QByteArray digits = withoutBlanks(member);
                    FUZZ_CHECK(!digits.isEmpty());
                    for (const char c : digits)
                        FUZZ_CHECK(c >= '0' && c <= '9');
                }
        }
    } else if (options.sameFileName != 0) {
        // Every file left is one that was there before, untouched.
        for (auto it = outcome.files.cbegin(); it != outcome.files.cend(); ++it)
            FUZZ_CHECK(before.value(it.key(), QByteArray("\0", 1)) == it.value());
    } else {
        for (auto it = outcome.files.cbegin(); it != outcome.files.cend(); ++it)
            FUZZ_CHECK(announced < 0 || before.contains(it.key()) || double(it.value().size()) <= announced);
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const QString failure = setUp();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "fuzz_download cannot set itself up: %s\n", qPrintable(failure));
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FUZZ_CHECK(setting.proxy != nullptr);
    if (size < 3 || size > 65536)
        return 0;
    Options options;
    options.sameFileName = data[0] & 3;
    options.existing = data[0] & 4;
    options.credentials = data[0] & 8;
    options.noRedirects = data[0] & 16;
    options.smallBuffer = data[0] & 32;
    options.layout = QList<qint64>{0, 1, 4, 9}.at((data[0] >> 6) & 3);
    const int longest = 1 + data[1];
    const uint32_t seed = data[2];
    const QByteArray stream(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));
    QList<QByteArray> answers;
    for (qsizetype from = 0;;) {
        const qsizetype at = stream.indexOf(Separator, from);
        answers << stream.mid(from, at < 0 ? -1 : at - from);
        if (at < 0)
            break;
        from = at + Separator.size();
    }
    // Beyond the starts the client allows, answers are never read.
    if (answers.size() > 12)
        return 0;

    const Outcome split = run(answers, options, longest, seed);
    const Outcome whole = run(answers, options, 0, 0);
    FUZZ_CHECK(split.events == whole.events);
    FUZZ_CHECK(split.files == whole.files);
    return 0;
}
