// The in-place rewrite of an ordinary episode text (ruby, annotations and a
// few character references per line) at 1 MB and 10 MB, in UTF-8 and
// Shift_JIS. Goal: UTF-8 at least 700 MB/s, and the same time per MB at both
// sizes. Prints the in-memory rewrite and, for reference, the whole file
// operation (read, rewrite, write through a save file).
#include "parsing/InPlaceRewrite.h"
#include "util/HTMLEntities.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kGoalUtf8 = 700.0; // MB/s
// MB throughout means kMb bytes (1,048,576), both for the sizes built and for every MB/s and ms/MB
// figure printed.
constexpr qsizetype kMb = 1024 * 1024;

// Builds the test text by cycling the six lines until their UTF-8 byte count reaches targetBytes,
// so it overshoots by less than one line. The count is always in UTF-8 bytes, even for the
// Shift_JIS case, whose encoded input comes out smaller.
QString episodeText(qsizetype targetBytes)
{
    static const char *const lines[] = {
        "　|太郎《たろう》は&quot;本当に？&quot;と聞き返した。&hellip;そう言うしかなかった。\r\n",
        "「そうだね」と|花子《はなこ》は笑った。空は青く、風は冷たい。遠くで鐘が鳴っている。\r\n",
        "［＃ここから２字下げ］&lt;手紙&gt;　拝啓、|師匠《ししょう》様。お元気ですか。［＃ここで字下げ終わり］\r\n",
        "　彼は剣を抜いた&#8212;いや、抜こうとした。A&amp;Bの二人が止めに入ったからだ。\r\n",
        "\r\n",
        "　窓の外には、いつもと同じ街の景色が広がっていた。何も変わらない、穏やかな午後だった。\r\n",
    };
    QString text;
    qsizetype bytes = 0;
    for (size_t i = 0; bytes < targetBytes; ++i) {
        const QString line = QString::fromUtf8(lines[i % std::size(lines)]);
        text += line;
        bytes += line.toUtf8().size();
    }
    return text;
}

// Runs the in-memory rewrite seven times and keeps the fastest, since other load on the machine
// only adds time; outSize holds the output size of the last run.
double bestSeconds(const QByteArray &input, TextCode code, qsizetype &outSize)
{
    double best = 1e9;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray out = InPlaceRewrite::rewrite(input, code);
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        outSize = out.size();
    }
    return best;
}

// Rewrites the file with the original input before each of the three runs, because rewriteFile
// changes it in place, and times only rewriteFile. Returns -1 if the write fails or the outcome is
// not Rewritten; main then prints 0 MB/s for the file figure.
double bestFileSeconds(const QByteArray &input, TextCode code, const QString &path)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size())
            return -1;
        file.close();
        QElapsedTimer timer;
        timer.start();
        if (InPlaceRewrite::rewriteFile(path, code).outcome != InPlaceRewrite::Outcome::Rewritten)
            return -1;
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main()
{
    // Called before any timing, so its cost stays out of the figures.
    HTMLEntities::TestHTMLDictionary();
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        TextCode code;
    } codes[] = {{"UTF-8", TextCode::Utf8}, {"Shift_JIS", TextCode::ShiftJis}};
    const int sizes[] = {1, 10};

    for (const auto &c : codes) {
        double msPerMb[2] = {0, 0};
        for (int s = 0; s < 2; ++s) {
            const QString text = episodeText(sizes[s] * kMb);
            QByteArray input;
            if (c.code == TextCode::Utf8) {
                input = text.toUtf8();
            } else {
                QStringEncoder encoder(encoderName(c.code));
                input = encoder.encode(text);
            }
            // Taken from the encoded input's real size rather than the requested one, so the rates
            // are right for Shift_JIS too.
            const double mb = double(input.size()) / kMb;
            qsizetype outSize = 0;
            const double seconds = bestSeconds(input, c.code, outSize);
            const double fileSeconds = bestFileSeconds(input, c.code, dir.filePath(QStringLiteral("episode.txt")));
            // For example, 1.00 MB rewritten in 1.5 ms gives 1.5 ms/MB, which is about 667 MB/s
            // and misses the 700 MB/s goal.
            msPerMb[s] = seconds * 1000 / mb;
            std::printf("%-9s %5.2f MB: rewrite %8.1f MB/s (%6.3f ms/MB)%s | with file read and save %7.1f MB/s\n",
                        c.name, mb, mb / seconds, msPerMb[s],
                        c.code == TextCode::Utf8 ? (mb / seconds >= kGoalUtf8 ? "  goal 700 MB/s: met"
                                                                              : "  goal 700 MB/s: MISSED")
                                                 : "",
                        fileSeconds > 0 ? mb / fileSeconds : 0.0);
        }
        // A result near 1 means the time grows in step with the size; 2 would mean 10 MB costs
        // twice as much per MB as 1 MB.
        std::printf("%-9s time per MB, 10 MB / 1 MB: %.2f (goal: about 1)\n", c.name, msPerMb[1] / msPerMb[0]);
    }
    return 0;
}
