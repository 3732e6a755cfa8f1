/*
 * Drives the window's episode download: a run walks the episode list top down, fetching the first
 * unmarked row, saving it, marking it done and pausing on a timer before the next. The handlers
 * share Window1 members: m_nextEpisodeRow caches where the unmarked-row search starts, and
 * m_episodeFetch numbers each request so stale replies are dropped. m_runFiles maps each path of
 * the run to its episode, and the p_ flags tell a single run, a batch and a PDF fetch apart.
 * Failures end in MP_RunFailed and finished novels in MP_EndNovel, which in a batch arms the
 * countdown to the next queued novel.
 */
#include "mainwindow/Window1.h"

#include "app/Desktop.h"
#include "app/prefa.h"
#include "download/DownloadPlan.h"
#include "download/DownloadTexts.h"
#include "download/DownloadURL.h"
#include "filedownload/DownloadSocket.h"
#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"
#include "parsing/SafeName.h"
#include "util/UserAgent.h"
#include "util/myglobal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

// Episode download controller: the download button and its command, the
// episode request, completion and pacing, stop and reset, the PDF edition and
// the novel folders. The queue and the batch are in Window1Queue.cpp.

namespace {

// The next episode row without a done mark (column 0), -1 when every row is
// done; `from` keeps where the next search starts.
int nextUnmarkedRow(const ColorListBox *list, int &from)
{
    const int rows = list->rowCount();
    const int row = DownloadPlan::nextUnmarked(from, rows, [list](int r) { return !list->cell(r, 0).isEmpty(); });
    // The hint is left at the found row, or at rows when none is left, so the next search starts
    // there as long as the row above it stays marked.
    from = row < 0 ? rows : row;
    return row;
}

int lastSelectedRow(const ColorListBox *list)
{
    const QList<int> selected = list->selectedRows();
    // Returns -1 when nothing is selected, which makes the marking loop in MP_FormGetDownload run
    // zero times.
    return selected.isEmpty() ? -1 : selected.last();
}

// A name that names nothing of its own: empty, or an extension alone.
bool unusableName(const QString &name)
{
    // completeBaseName is empty for a name like ".txt", so a bare extension is refused as well as
    // an empty name.
    return name.isEmpty() || QFileInfo(name).completeBaseName().isEmpty();
}

QString statusWithEpisode(const QString &problem, const QString &episode)
{
    // Problem "404" and episode "12" give the error prefix followed by "404 (No.12)". MP_EndNovel
    // tests the status for that prefix to recognise a failed novel.
    return DownloadTexts::ErrorPrefix + problem
           + (episode.isEmpty() ? QString() : QStringLiteral(" (No.") + episode + QLatin1Char(')'));
}

} // namespace

// ---------------------------------------------------------------------------
// Download tab

void Window1::PushButton1_Action()
{
    // Conditions 0 and 2 make the button do nothing. MP_Download repeats the check, so any other
    // caller is held to it too.
    if (p_Condition == 0 || p_Condition == 2)
        return;
    MP_Download();
}

void Window1::MP_Download()
{
    if (p_Condition == 0 || p_Condition == 2)
        return;

    // A press while a download runs acts as cancel: it stops the request and the pause timer and
    // restores the caption.
    if (p_DownloadStartCheck) {
        MP_Stop();
        p_SingleDownloadCheck = false;
        p_DownloadStartCheck = false;
        PushButton1->setText(DownloadTexts::DownloadCaption);
        DownloadTimer1->setMode(ModeTimer::Off);
        Label7->setText(QStringLiteral("ダウンロード中断"));
        ProgressBar1->hide();
        return;
    }

    // Setting this makes MP_DownloadFolder use the preference's folder instead of asking with the
    // chooser.
    Pref->DLFolderCheck = 1;
    if (!p_AutoDownloadCheck)
        p_SingleDownloadCheck = true;
    Label7->clear();
    // Each run starts with no names taken, so the duplicate-name check only compares episodes of
    // this run.
    m_runFiles.clear();

    if (CheckBox1->isChecked()) {
        // The folder is resolved here for the synopsis. MP_SingleDownloadStart resolves it again
        // for each episode, because MP_Stop clears p_DownloadFolder.
        if (!MP_DownloadFolder()) {
            // An empty m_folderProblem comes from a cancelled folder choice, and then neither a
            // status nor a message box is shown.
            MP_RunFailed(m_folderProblem.isEmpty() ? QString() : statusWithEpisode(QStringLiteral("フォルダ"), QString()),
                         m_folderProblem);
            return;
        }
        if (!p_arasuji.isEmpty())
            MP_WriteSynopsis();
    }

    if (RadioButton4->isChecked()) {
        m_nextEpisodeRow = 0; // the marks may have changed since the last run
        // The range 0..rows lets MP_ProgressCheck set the value to the index of the next unmarked
        // row.
        ProgressBar1->setRange(0, Listbox1->rowCount());
        ProgressBar1->show();
        MP_ProgressCheck();
        MP_FormGetDownload();
    } else if (RadioButton5->isChecked() && !p_KakuyomuCheck) {
        p_PDF_DownloadCheck = true;
        // A 0..0 range makes the bar show busy, since the PDF's progress is not tracked.
        ProgressBar1->setRange(0, 0);
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        MP_PDF_Download();
    } else {
        MP_RunFailed(statusWithEpisode(QStringLiteral("PDF版なし"), QString()),
                     QStringLiteral("カクヨムの作品にはPDF版がありません"));
    }
}

void Window1::MP_WriteSynopsis()
{
    // The conversion works on a copy: the synopsis stays as read, so a second
    // start writes the same file instead of converting it twice.
    const QByteArray converted = MP_ConvertText(p_arasuji);
    // The folder is created first, so the synopsis can be written before any episode has made it.
    QDir().mkpath(p_DownloadFolder);
    const QString name = SafeName::component(QStringLiteral("#あらすじ_") + p_ncode + QStringLiteral(".txt"));
    const QString path = QDir(p_DownloadFolder).filePath(name);
    // The name is made safe by SafeName and the path must stay inside the folder. A name failing
    // either is dropped without a message.
    if (unusableName(name) || !SafeName::isInside(p_DownloadFolder, path))
        return;
    QSaveFile out(path);
    // QSaveFile replaces the file only on commit, so a short or failed write leaves an earlier
    // synopsis untouched.
    if (out.open(QIODevice::WriteOnly) && out.write(converted) == converted.size() && out.commit())
        return;
    // The failure message is shown only outside a batch.
    if (!p_AutoDownloadCheck)
        Desktop::messageBox(QStringLiteral("あらすじファイルを書き込めませんでした\n") + QDir::toNativeSeparators(path));
}

// ---------------------------------------------------------------------------
// Episode request

void Window1::DownloadTimer1_Action()
{
    // Both the pacing timer and the retry timer enter here, and the next-row search makes a
    // repeated call pick the same unmarked row again.
    MP_FormGetDownload();
}

void Window1::RetryTimer_Action()
{
    MP_FormGetDownload();
}

void Window1::MP_FormGetDownload()
{
    const int rows = Listbox1->rowCount();
    int row = nextUnmarkedRow(Listbox1, m_nextEpisodeRow);
    if (RadioButton2->isChecked() && row >= 0) {
        // Every row above the selected one counts as done; those above `row`
        // are already.
        const int selected = lastSelectedRow(Listbox1);
        for (int above = row; above < selected; ++above)
            Listbox1->setCell(above, 0, DownloadTexts::DoneMark);
        // The search resumes at row, now marked, and stops at the first unmarked row at or below
        // the selection. With nothing selected, the loop wrote nothing and the same row comes
        // back.
        row = nextUnmarkedRow(Listbox1, m_nextEpisodeRow);
    }
    if (row < 0) {
        // Nothing left to fetch: the novel is complete.
        p_DownloadCompleteCheck = true;
        MP_NextDownload(false);
        return;
    }
    // Set for the list's last row, so MP_NextDownload ends the novel after this episode instead of
    // arming another pause.
    p_DownloadCompleteCheck = row == rows - 1;

    const QString number = Listbox1->cell(row, 1);
    const QString secondSiteAddress = Listbox1->cell(row, 3);
    const QString column2 = Listbox1->cell(row, 2);
    // Column 2 holds the part title. It is converted into file-name form only when present, so an
    // empty cell gives no title.
    const QString partTitle = column2.isEmpty() ? QString() : MP_Rep_FileName(myglobal::MG_textcon(column2), QString());

    QString address;
    // A second-site work fetches the address stored in column 3. Otherwise the address is built
    // from the form action and the three popups' option values, and it stays empty when no form
    // action was read.
    if (p_KakuyomuCheck) {
        address = secondSiteAddress;
    } else if (!p_DownloadHost.isEmpty()) {
        address = DownloadURL::episodeAddress(p_DownloadHost, myglobal::MG_textcon(number),
                                              DownloadPlan::optionValue(p_hankaku, PopupMenu1->currentIndex()),
                                              DownloadPlan::optionValue(p_code, PopupMenu2->currentIndex()),
                                              DownloadPlan::optionValue(p_kaigyou, PopupMenu3->currentIndex()));
    }
    if (address.isEmpty()) {
        MP_RunFailed(statusWithEpisode(QStringLiteral("取得先なし"), number),
                     QStringLiteral("この話の取得先がわかりません。リストを取得し直してください"));
        return;
    }

    // Popup row 1 with a part title gives mode 3 with the title; without a title it gives mode 0
    // and no title.
    const DownloadPlan::NameChoice choice = DownloadPlan::nameChoice(PopupMenu4->currentIndex(), partTitle.isEmpty());
    MP_SingleDownloadStart(address, choice.withPartTitle ? partTitle : QString(), choice.mode, number);
}

void Window1::MP_SingleDownloadStart(const QString &url, const QString &partTitle, qint64 mode,
                                     const QString &number)
{
    // Mode 5 is what MP_PDF_Download passes. Its label "PDF" stands in for the episode number in
    // every status text.
    const bool pdf = mode == 5;
    m_episodeLabel = pdf ? QStringLiteral("PDF") : number;

    if (!MP_DownloadFolder()) {
        MP_RunFailed(m_folderProblem.isEmpty() ? QString() : statusWithEpisode(QStringLiteral("フォルダ"), m_episodeLabel),
                     m_folderProblem);
        return;
    }
    const QString folder = p_DownloadFolder;
    MP_Stop();
    // MP_Stop clears p_DownloadFolder, so the folder is saved across the call and put back. The
    // stop drops any request or timer left from the previous episode.
    p_DownloadFolder = folder;

    // The episode number is the row's own, never read back from the address.
    // The name is complete and safe as it comes, extension included.
    const QString name = pdf ? MP_FileName(partTitle, QString(), PopupMenu4->currentIndex(), true)
                             : MP_FileName(DownloadPlan::fiveDigits(number), partTitle, mode, false);
    const QString path = QDir(folder).filePath(name);
    // SafeName::isInside refuses a name that would lead out of the folder, such as one climbing
    // with "..".
    if (unusableName(name) || !SafeName::isInside(folder, path)) {
        MP_RunFailed(statusWithEpisode(QStringLiteral("ファイル名"), m_episodeLabel),
                     QStringLiteral("ファイル名を作れませんでした。保存ファイル名の設定を確かめてください"));
        return;
    }
    // Two episodes of one run never share a file: the second would be taken
    // as done (difference download) or overwrite the first.
    const auto named = m_runFiles.constFind(path);
    // The same label may meet its own path again, as on a retry of the same episode. Only a
    // different label on that path stops the run.
    if (named != m_runFiles.cend() && *named != m_episodeLabel) {
        MP_RunFailed(statusWithEpisode(QStringLiteral("同名ファイル"), m_episodeLabel),
                     QStringLiteral("別の話と同じファイル名になるため中断しました。保存ファイル名の設定を確かめてください\n")
                         + QDir::toNativeSeparators(path));
        return;
    }
    m_runFiles.insert(path, m_episodeLabel);

    // With the difference download checked, an existing file counts as done and is passed over
    // with the short skip pause.
    if (RadioButton1->isChecked() && QFileInfo::exists(path)) {
        MP_NextDownload(true);
        return;
    }

    // The headers are reset for every request, so a Referer or Cookie of the previous episode
    // cannot carry over.
    DownloadMain->MP_Initialize();
    DownloadMain->RequestHeader("User-Agent", BrowserUserAgent);
    const QString referer = MP_RefererSet(url);
    if (!referer.isEmpty())
        DownloadMain->RequestHeader("Referer", referer.toUtf8());
    // The site's login goes only to the site itself, never to the second site.
    const QString cookie = !p_KakuyomuCheck && DownloadURL::carriesLoginCookie(url) ? Pref->NarouCookie : QString();
    if (!cookie.isEmpty())
        DownloadMain->RequestHeader("Cookie", cookie.toUtf8());

    Label7->setText(p_AutoDownloadCheck ? QStringLiteral("一括ダウンロード中") : QStringLiteral("ダウンロード中"));
    Label7->setToolTip(QString());
    p_DownloadStartCheck = true;
    // In a batch the button stays disabled for the whole fetch; otherwise it becomes the cancel
    // button.
    if (p_AutoDownloadCheck) {
        PushButton1->setEnabled(false);
    } else {
        PushButton1->setText(DownloadTexts::CancelCaption);
        PushButton1->setEnabled(true);
    }

    if (!p_KakuyomuCheck && p_Ton == 2 && p_Novel18check) {
        // With p_Ton 2 and p_Novel18check set, a text that is not from the second site goes
        // through MP_TonSendTextFetch. The run fails when that returns false, and either way this
        // method ends here.
        if (!MP_TonSendTextFetch(url, cookie, path))
            MP_RunFailed(statusWithEpisode(QStringLiteral("中継"), m_episodeLabel),
                         QStringLiteral("中継先に接続していないため取得できませんでした"));
        return;
    }
    MP_FetchEpisode(url, path);
}

void Window1::MP_FetchEpisode(const QString &url, const QString &file)
{
    // Each request gets a new number, and MP_Stop bumps it too. A reply to an aborted or
    // superseded request therefore sees a different number and is ignored.
    const quint64 fetch = ++m_episodeFetch;
    const bool secondSite = p_KakuyomuCheck;
    // The preference is clamped to 0..3600 before the int cast, so an oversized value cannot
    // overflow.
    const int timeout = int(std::clamp<qint64>(Pref->TimeOut, 0, 3600));
    DownloadMain->SendForText(
        "GET", url, timeout,
        [this, fetch, url, file, secondSite](int status, const QByteArray &body) {
            if (fetch != m_episodeFetch)
                return;
            // Any non-2xx status fails the episode, with the number as the problem text, such as
            // "404 (No.12)".
            if (status < 200 || status > 299) {
                MP_RunFailed(statusWithEpisode(QString::number(status), m_episodeLabel));
                return;
            }
            if (body.isEmpty()) {
                MP_RunFailed(statusWithEpisode(QStringLiteral("空の応答"), m_episodeLabel));
                return;
            }
            // Second-site bodies are decoded as UTF-8 and handed to MP_kakuyomuText with the
            // target path. DownloadMain_FileReceived is not called on this path.
            if (secondSite) {
                MP_kakuyomuText(QString::fromUtf8(body), file);
                return;
            }
            QSaveFile out(file);
            // QSaveFile writes a temporary and replaces the target only on commit, so a failed
            // write leaves no half file under the episode's name.
            if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit()) {
                MP_RunFailed(statusWithEpisode(QStringLiteral("保存失敗"), m_episodeLabel),
                             QStringLiteral("ファイルを書き込めませんでした\n") + QDir::toNativeSeparators(file));
                return;
            }
            DownloadMain_FileReceived(url, status, file);
        },
        [this, fetch](const QString &error) {
            if (fetch != m_episodeFetch)
                return;
            MP_RunFailed(statusWithEpisode(QStringLiteral("通信失敗"), m_episodeLabel) + QStringLiteral(": ") + error);
        });
}

QString Window1::MP_RefererSet(const QString &url)
{
    return DownloadURL::refererFor(url, Pref->RefererCheck, Pref->Referer);
}

// ---------------------------------------------------------------------------
// Completion and pacing

void Window1::DownloadMain_FileReceived(const QString &, int, const QString &file)
{
    // The PDF edition is kept exactly as it came.
    if (!p_PDF_DownloadCheck)
        MP_AozoraHenkan(file);
    // The single-shot NextTimer leads to MP_NextDownload, so marking and pacing run after this
    // handler has returned.
    NextTimer->setMode(ModeTimer::Single);
}

void Window1::NextTimer_Action()
{
    MP_NextDownload(false);
}

void Window1::MP_NextDownload(bool skipped)
{
    // MP_Stop drops the request and NextTimer, and it clears p_DownloadFolder, so the next episode
    // resolves its folder again.
    MP_Stop();
    if (p_PDF_DownloadCheck) {
        MP_EndNovel(true);
        return;
    }

    const int rows = Listbox1->rowCount();
    // The search finds the row just fetched or skipped, since the fetch chose it by the same
    // search, and that row is marked done here.
    const int row = nextUnmarkedRow(Listbox1, m_nextEpisodeRow);
    if (row >= 0)
        Listbox1->setCell(row, 0, DownloadTexts::DoneMark);
    // A caller that skips the novel has set the flag already.
    if (row < 0 || row == rows - 1)
        p_DownloadCompleteCheck = true;
    MP_ProgressCheck();

    if (p_DownloadCompleteCheck) {
        MP_EndNovel(false);
        return;
    }
    // The timer is switched off first, so the new period counts from now.
    DownloadTimer1->setMode(ModeTimer::Off);
    // Row 10, neither skipped nor hidden, gives 5000 ms, while a skipped row gives 10 ms.
    DownloadTimer1->setPeriod(DownloadPlan::pauseAfterRow(row, skipped, p_WanpakuCheck));
    DownloadTimer1->setMode(ModeTimer::Single);
}

void Window1::MP_ProgressCheck()
{
    const int rows = Listbox1->rowCount();
    // An empty list shows a busy bar instead of a zero range.
    if (rows == 0) {
        ProgressBar1->setRange(0, 0);
        ProgressBar1->setValue(0);
        return;
    }
    const int row = nextUnmarkedRow(Listbox1, m_nextEpisodeRow);
    ProgressBar1->setMaximum(rows);
    // The value is the first unmarked row, which equals the finished count when rows are done from
    // the top. It is rows once every row is marked.
    ProgressBar1->setValue(row < 0 ? rows : row);
}

void Window1::MP_EndNovel(bool afterPdf)
{
    ProgressBar1->hide();
    p_SingleDownloadCheck = false;
    p_DownloadStartCheck = false;
    if (afterPdf)
        p_PDF_DownloadCheck = false;
    // A novel that ended in a failure keeps its error on the status line, so
    // the end never reads as a success.
    const QString status = Label7->text();
    const bool failed = status.startsWith(DownloadTexts::ErrorPrefix);
    if (!failed)
        Label7->setText(DownloadTexts::Finished);
    if (!p_AutoDownloadCheck) {
        PushButton1->setText(DownloadTexts::DownloadCaption);
        return;
    }
    // The batch ends when no novel is left queued. A failure status stays in place of the
    // batch-finished text.
    if (Listbox2->rowCount() == 0) {
        MP_AllStop();
        Label7->setText(failed ? status : DownloadTexts::BatchFinished);
        return;
    }
    // The pause before the next novel; the countdown replaces the status
    // after its first second.
    p_CountDownCount = DownloadPlan::secondsBeforeNextNovel(Listbox2->rowCount(), p_WanpakuCheck, afterPdf);
    AutoNextTimer->setPeriod(int(p_CountDownCount * 1000));
    AutoNextTimer->setMode(ModeTimer::Single);
    CountDownTimer->setMode(ModeTimer::Multiple);
}

void Window1::MP_RunFailed(const QString &status, const QString &message)
{
    // The flag is read before anything else, so a failed PDF fetch in a batch reaches MP_EndNovel
    // as a PDF end. That end clears the flag and waits the short time.
    const bool pdf = p_PDF_DownloadCheck;
    MP_Stop();
    DownloadTimer1->setMode(ModeTimer::Off);
    p_DownloadStartCheck = false;

    if (p_AutoDownloadCheck) {
        // The batch skips this novel and goes on with the next.
        p_DownloadCompleteCheck = true;
        Label7->setText(status);
        MP_EndNovel(pdf);
        return;
    }

    p_SingleDownloadCheck = false;
    p_PDF_DownloadCheck = false;
    ProgressBar1->hide();
    PushButton1->setText(DownloadTexts::DownloadCaption);
    // The button is enabled again only when there are episodes to try once more.
    PushButton1->setEnabled(Listbox1->rowCount() > 0);
    Label7->setText(status);
    Label7->setToolTip(status);
    if (!message.isEmpty())
        Desktop::messageBox(message);
}

// ---------------------------------------------------------------------------
// Stop and reset

void Window1::MP_Stop()
{
    NextTimer->setMode(ModeTimer::Off);
    DownloadSocket1->MP_Initialize();
    // The number is bumped before Abort, so any callback the abort raises is already stale and
    // ignored.
    ++m_episodeFetch;
    DownloadMain->Abort();
    DownloadMain->MP_Initialize();
    p_DownloadFolder.clear();
}

void Window1::MP_AllStop()
{
    // Returns the tab to its empty state. Buttons needing a list are disabled, every mode flag and
    // novel field is cleared, and all three timers are stopped, so no pause or countdown fires
    // after a clear.
    MP_Stop();
    PushButton1->setText(DownloadTexts::DownloadCaption);
    PushButton10->setText(DownloadTexts::BatchCaption);
    PushButton10->setEnabled(false);
    PushButton1->setEnabled(false);
    PushButton4->setEnabled(true);
    p_DownloadStartCheck = false;
    ProgressBar1->hide();
    p_PDF_DownloadCheck = false;
    p_ListTorokuCheck = false;
    p_AutoDownloadCheck = false;
    p_SingleDownloadCheck = false;
    p_KakuyomuCheck = false;
    TextField2->clear();
    TextField3->clear();
    TextField4->clear();
    Listbox1->deleteAllRows();
    Label7->clear();
    Label7->setToolTip(QString());
    p_MainURL.clear();
    p_arasuji.clear();
    p_NovelTitle.clear();
    p_WriterName.clear();
    p_NovelInfo.clear();
    p_Retry = 0;
    p_CountDownCount = 10;
    p_NovelData.clear();
    CountDownTimer->setMode(ModeTimer::Off);
    AutoNextTimer->setMode(ModeTimer::Off);
    DownloadTimer1->setMode(ModeTimer::Off);
}

// ---------------------------------------------------------------------------
// PDF edition

void Window1::MP_PDF_Menu_Check(bool textFiles)
{
    // The three text-option popups and the three download-mode buttons are enabled or disabled
    // together with textFiles.
    for (QWidget *control : {static_cast<QWidget *>(PopupMenu1), static_cast<QWidget *>(PopupMenu2),
                             static_cast<QWidget *>(PopupMenu3), static_cast<QWidget *>(RadioButton1),
                             static_cast<QWidget *>(RadioButton2), static_cast<QWidget *>(RadioButton3)})
        control->setEnabled(textFiles);
}

void Window1::MP_PDF_Download()
{
    if (p_ncode.isEmpty()) {
        MP_RunFailed(statusWithEpisode(QStringLiteral("Nコードなし"), QStringLiteral("PDF")),
                     QStringLiteral("Nコードがわからないため PDF 版を取得できません"));
        return;
    }
    // The novel title goes in as the part title, and MP_FileName receives it together with the
    // popup index and the PDF flag.
    MP_SingleDownloadStart(DownloadURL::pdfAddress(p_ncode), p_NovelTitle, 5, QString());
}

// ---------------------------------------------------------------------------
// Novel folders

bool Window1::MP_DownloadFolder()
{
    // Cleared first, so an empty problem after a false return means the chooser was cancelled.
    m_folderProblem.clear();
    QString base;
    if (Pref->DLFolderCheck == 1) {
        base = Pref->DLFolder;
        if (base.isEmpty()) {
            m_folderProblem = QStringLiteral("ダウンロードフォルダが設定されていません。設定タブで選んでください");
            return false;
        }
    } else {
        base = MP_DownloadFolderSelect();
        if (base.isEmpty()) {
            // A cancelled choice stops any request and returns false without a problem text.
            MP_Stop();
            return false;
        }
    }
    // The path is normalised to forward slashes, without "." or ".." parts or doubled separators.
    base = QDir::cleanPath(QDir::fromNativeSeparators(base));
    QDir().mkpath(base);
    if (!QFileInfo(base).isDir()) {
        m_folderProblem = QStringLiteral("ダウンロードフォルダを作成できませんでした\n") + QDir::toNativeSeparators(base);
        return false;
    }

    // Writer folder in the download folder, title folder in the writer folder;
    // a name that cannot be a folder of its own leaves the files one level up.
    auto child = [](const QString &parent, const QString &name) -> QString {
        const QString component = SafeName::component(name);
        const QString path = QDir(parent).filePath(component);
        // An empty component, or one that would leave the parent, gives an empty result.
        if (component.isEmpty() || !SafeName::isInside(parent, path))
            return {};
        QDir(parent).mkpath(component);
        // mkpath can fail, so the path is returned only when it now exists as a directory.
        return QFileInfo(path).isDir() ? path : QString();
    };

    QString folder = base;
    if (!p_WriterName.isEmpty()) {
        const QString writer = child(base, MP_Rep_FileName(p_WriterName, base));
        if (!writer.isEmpty() && !p_NovelTitle.isEmpty()) {
            // With Title_Henkan 1, the title is converted by MP_HozonFoloderNovelTitleNameHenkan
            // before it becomes a folder name.
            const QString title = Pref->Title_Henkan == 1 ? MP_HozonFoloderNovelTitleNameHenkan(p_NovelTitle)
                                                          : p_NovelTitle;
            const QString titleFolder = child(writer, MP_Rep_FileName(title, writer));
            if (!titleFolder.isEmpty())
                folder = titleFolder;
        }
    }
    // Writer W and title T under base B give B/W/T.
    p_DownloadFolder = folder;
    return true;
}

QString Window1::MP_DownloadFolderSelect()
{
    // The chooser opens in the user's documents location, and an empty return means it was
    // cancelled.
    return Desktop::chooseFolder(QStringLiteral("ダウンロードフォルダ選択"), QStringLiteral("フォルダ選択"),
                                 QStringLiteral("保存したいフォルダを選択してください"),
                                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}
