// Decoding time of entity-dense text at 1 MB and 10 MB: the time per MB must
// stay about the same, as every received episode file goes through it.
#include "util/HTMLEntities.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace {

// Cycles the fourteen pieces, including doubly escaped and malformed entities, until the UTF-8
// byte count reaches targetBytes.
QString entityDenseText(qsizetype targetBytes)
{
    static const char *const pieces[] = {
        "&amp;lt;", "&quot;台詞&quot;", "&#039;", "&hellip;", "&nbsp;", "本文の行。", "&mdash;",
        "&#12354;", "&amp;#039;", "&lt;br&gt;", "&a&b;;", "&#038;lt;", "&Alpha;&alpha;", "\n"};
    QString text;
    qsizetype bytes = 0;
    for (size_t i = 0; bytes < targetBytes; ++i) {
        const QString piece = QString::fromUtf8(pieces[i % std::size(pieces)]);
        text += piece;
        bytes += piece.toUtf8().size();
    }
    return text;
}

double secondsFor(const QString &text, qsizetype &outSize)
{
    QElapsedTimer timer;
    timer.start();
    // Only the decode call is timed; outSize is the character count of the decoded text.
    outSize = HTMLEntities::UnescapeHTML(text).size();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main()
{
    HTMLEntities::TestHTMLDictionary();
    const qsizetype mb = 1024 * 1024;
    double perMb[2] = {0, 0};
    const int sizes[2] = {1, 10};
    for (int i = 0; i < 2; ++i) {
        const QString text = entityDenseText(sizes[i] * mb);
        qsizetype decoded = 0;
        double best = 1e9;
        // Best of three, as outside load only lengthens a run.
        for (int run = 0; run < 3; ++run)
            best = std::min(best, secondsFor(text, decoded));
        // Seconds per MB: sizes[i] is the MB count that was requested.
        perMb[i] = best / sizes[i];
        std::printf("%2d MB: %8.3f s, %8.3f ms per MB (%lld characters out)\n", sizes[i], best,
                    perMb[i] * 1000, static_cast<long long>(decoded));
    }
    // Near 1 means the decoding time grows linearly with the input.
    std::printf("ratio of time per MB, 10 MB / 1 MB: %.2f\n", perMb[1] / perMb[0]);
    return 0;
}
