#include "mainwindow/Window1.h"

#include "app/Desktop.h"
#include "app/prefa.h"
#include "parsing/FileNames.h"
#include "parsing/InPlaceRewrite.h"
#include "parsing/SafeName.h"
#include "parsing/TextChain.h"

#include <QComboBox>
#include <QDir>

// File and folder names, the text conversion chain and the in-place rewrite
// of received files: the window's glue to the units that do the work.

namespace {

const prefa &settings()
{
    static const prefa defaults;
    return Pref ? *Pref : defaults;
}

// An invalid user pattern is shown once; a valid one clears the memory, so a
// later mistake is shown again.
void reportPattern(Window1 &w, const QString &pattern, const QString &error)
{
    if (error.isEmpty()) {
        w.m_reportedBadPattern.clear();
        return;
    }
    if (w.m_reportedBadPattern == pattern)
        return;
    w.m_reportedBadPattern = pattern;
    Desktop::messageBox(error);
}

} // namespace

// One name component, empty when nothing usable is left (a part title of
// blanks or dots names its file as if it had none).
QString Window1::MP_Rep_FileName(const QString &name, const QString &)
{
    return SafeName::cleaned(name);
}

QString Window1::MP_FileName(const QString &number, const QString &partTitle, qint64 mode, bool pdf)
{
    const prefa &pref = settings();
    FileNames::Inputs in;
    in.ncode = p_ncode;
    in.novelTitle = p_NovelTitle;
    in.writerName = p_WriterName;
    in.nameTemplate = pref.CustomFileName;
    in.userRegex = pref.Seikihyogen == 1;
    in.userPattern = pref.SeikihyogenTextKensaku;
    in.userReplacement = pref.SeikihyogenTextOkikae;
    in.now = QDateTime::currentDateTime();
    const FileNames::Name name = FileNames::fileName(in, number, partTitle, mode, pdf);
    if (in.userRegex && !in.userPattern.isEmpty() && mode == 4)
        reportPattern(*this, in.userPattern, name.regexError);
    return name.fileName;
}

QString Window1::MP_RegEX(const QString &text, const QString &pattern, const QString &replacement,
                          bool caseSensitive)
{
    const FileNames::Replaced r = FileNames::regexReplace(text, pattern, replacement, caseSensitive);
    reportPattern(*this, pattern, r.error);
    return r.text;
}

void Window1::MP_AozoraHenkan(const QString &file)
{
    // The PDF edition is kept exactly as it arrived.
    if (p_PDF_DownloadCheck || file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return;
    const InPlaceRewrite::FileResult result =
        InPlaceRewrite::rewriteFile(file, textCodeFor(PopupMenu2->currentText()));
    if (result.outcome == InPlaceRewrite::Outcome::ReadFailed
        || result.outcome == InPlaceRewrite::Outcome::WriteFailed)
        Desktop::messageBox(QStringLiteral("Error accessing file.\n") + QDir::toNativeSeparators(file)
                            + u'\n' + result.reason);
}

QString Window1::MP_HozonFoloderNovelTitleNameHenkan(const QString &title)
{
    return FileNames::tidyTitle(title);
}

bool Window1::MP_TitleNamemyCheck(const QString &text)
{
    return FileNames::hasStatusWord(text);
}

QByteArray Window1::MP_ConvertText(const QString &text)
{
    p_Hankakumoji = PopupMenu1->currentText();
    p_TextCode = PopupMenu2->currentText();
    p_Kaigyo = PopupMenu3->currentText();
    return TextChain::convert(text, p_Hankakumoji, p_TextCode, p_Kaigyo);
}
