/*
 * Window1's side of fetching a novel: it builds and sends the page request, then reads the main
 * page, the text-download form or the second site's work page into the window's fields, list and
 * popups. For the first site, MP_MainPageSource stores the download address in p_DownloadPageURL
 * and sets DownloadPageTimer1 to fire once. MP_InFormSoce takes a form page, clears the earlier
 * choices, checks the form and has MP_SelectForm fill Listbox1 and the three popups. For the
 * second site, MP_SelectForm reads the work page itself and lists its table of contents, and
 * MP_kakuyomuText converts and saves an episode before setting NextTimer.
 */
#include "mainwindow/Window1.h"

#include "app/Desktop.h"
#include "app/Hosts.h"
#include "app/prefa.h"
#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"
#include "mainwindow/URLConnection.h"
#include "parsing/PageReaders.h"
#include "parsing/PageRequest.h"
#include "util/HTMLEntities.h"
#include "util/URLALL.h"
#include "util/UserAgent.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>

// Page requests and the readers of the novel's pages: the main page, the
// text-download form, and the second site's work and episode pages.

namespace {

// Refills a character-option popup and its value list from a select, and
// chooses the stored row (the first row when the form has fewer rows).
void fillPopup(QComboBox *popup, QStringList &values, const PageReaders::FormSelect &select, qint64 storedRow)
{
    // The popup and its value list are refilled in step, so popup row n shows the option whose
    // value is values[n].
    popup->clear();
    values.clear();
    for (const PageReaders::FormOption &option : select.options) {
        values.append(option.value);
        popup->addItem(option.text.trimmed());
    }
    const int rows = popup->count();
    // For example, storedRow 3 with two options picks row 0, and no options at all leaves index -1
    // with no row chosen.
    popup->setCurrentIndex(storedRow >= 0 && storedRow < rows ? int(storedRow) : (rows > 0 ? 0 : -1));
}

QString novelHostAddress(const QString &host)
{
    return QStringLiteral("https://") + host + QLatin1Char('/');
}

} // namespace

QString Window1::MP_HTMLsep(const QString &page, const QString &attribute)
{
    return PageReaders::attributeAfter(page, attribute);
}

bool Window1::MP_IsDownloadForm(const QString &page)
{
    return PageReaders::readDownloadForm(page).has_value();
}

void Window1::MP_import(const QString &url)
{
    // The flag is set on every call, so a later address that is not a download page clears it; the
    // stored download address changes only when the new address is one.
    p_DownloadPageCheck = PageRequest::isTextDownloadPage(url);
    if (p_DownloadPageCheck)
        p_DownloadPageURL = url;
    // Without preferences the login cookie is empty, and the request carries only the consent
    // pair.
    const QString cookie = PageRequest::pageCookie(url, Pref ? Pref->NarouCookie : QString());

    if (p_Ton == 2 && p_Novel18check) {
        // The other copy fetches the page; nothing is sent while the relay is down.
        Info1URLConnection->Abort();
        if (!MP_TonSendPageFetch(cookie, url))
            MP_PageFailed(QStringLiteral("エラー 中継サーバーに接続していません"));
        return;
    }

    // Only http and https are sent; any other scheme, or none at all, aborts the connection and
    // reports a bad address.
    const QString scheme = QUrl(url).scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        Info1URLConnection->Abort();
        MP_PageFailed(QStringLiteral("エラー アドレスが正しくありません"));
        return;
    }
    // Qt::UniqueConnection stops repeated imports from connecting the error handler more than
    // once, so one error runs it once.
    connect(Info1URLConnection, &URLConnection::Error, this, &Window1::Info1URLConnection_Error,
            Qt::UniqueConnection);
    Info1URLConnection->ClearRequestHeaders();
    Info1URLConnection->RequestHeader("User-Agent", BrowserUserAgent);
    Info1URLConnection->RequestHeader("Cookie", cookie.toUtf8());
    Info1URLConnection->Send("GET", url, URLConnection::defaultTimeoutSeconds());
}

void Window1::MP_MainPageSource(const QString &page)
{
    // The record is matched by ncode, ignoring case. When nothing matches, the record is empty and
    // every value below comes from the page.
    qsizetype index = -1;
    for (qsizetype i = 0; i < p_NovelData.size(); ++i) {
        if (p_NovelData.at(i).value(QStringLiteral("ncode")).toString().compare(p_ncode, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    const QJsonObject record = index >= 0 ? p_NovelData.at(index) : QJsonObject();

    QString title, writer, story;
    // The second site's reader gives texts as the page writes them, so references are decoded
    // here; the first site's reader has already decoded its own.
    if (p_KakuyomuCheck) {
        QStringList row;
        MP_KakuyomuInfo(page, p_DownloadPageURL, row);
        // row.value(5) is work.block(), so p_NovelInfo receives the work's fourteen-line
        // information block.
        p_NovelInfo = row.value(5);
        const PageReaders::WorkInfo work = PageReaders::readSecondSiteWork(page);
        title = HTMLEntities::UnescapeHTML(work.title);
        writer = HTMLEntities::UnescapeHTML(work.author);
        story = HTMLEntities::UnescapeHTML(work.synopsis);
    } else {
        const PageReaders::NovelPage novel = PageReaders::readNovelMainPage(page);
        title = novel.title;
        writer = novel.writer;
        story = novel.story;
    }
    // The lookup's record wins; a key it lacks is read from the page.
    auto fromRecord = [&record](const char *key, const QString &fromPage) {
        const QJsonValue value = record.value(QLatin1String(key));
        // A key that is present but not a string, such as a number or null, also falls back to the
        // page's value.
        return value.isString() ? value.toString() : fromPage;
    };
    p_NovelTitle = fromRecord("title", title);
    p_WriterName = fromRecord("writer", writer);
    p_arasuji = fromRecord("story", story);
    TextField3->setText(p_NovelTitle);
    TextField4->setText(p_WriterName);

    if (p_KakuyomuCheck)
        return;

    // The text-download page lies on the novel's own host: the one the
    // address field names, else the one of the main page's address.
    const Hosts &hosts = Hosts::current();
    QString host;
    // The address field is checked first, and within each address the general host is checked
    // before the adult one.
    for (const QString &address : {TextField2->text(), p_MainURL}) {
        if (address.contains(novelHostAddress(hosts.general), Qt::CaseInsensitive))
            host = hosts.general;
        else if (address.contains(novelHostAddress(hosts.adult), Qt::CaseInsensitive))
            host = hosts.adult;
        if (!host.isEmpty())
            break;
    }
    // Neither address names a novel host, so no download address can be built.
    if (host.isEmpty()) {
        MP_PageFailed(QStringLiteral("エラー テキストダウンロードページが見つかりません"));
        return;
    }
    p_DownloadPageURL = PageReaders::textDownloadAddress(
        page, QStringLiteral("https://") + host + QStringLiteral("/txtdownload/top/ncode/"));
    DownloadPageTimer1->setMode(ModeTimer::Single);
}

void Window1::MP_InFormSoce(const QString &page)
{
    // Choices are cleared and p_DownloadCompleteCheck is reset before the page is checked, so a
    // rejected page leaves no old popup values behind.
    MP_FormInitialize();
    // Second-site pages carry no download form, so only first-site pages have to pass
    // readDownloadForm.
    if (!p_KakuyomuCheck && !MP_IsDownloadForm(page)) {
        MP_PageFailed(QStringLiteral("エラー テキストダウンロードのフォームが見つかりません"));
        return;
    }
    MP_SelectForm(page);
    if (p_AutoDownloadCheck)
        MP_Download();
    else
        PushButton1->setEnabled(true);
}

void Window1::MP_FormInitialize()
{
    p_hankaku.clear();
    p_code.clear();
    p_kaigyou.clear();
    p_DownloadCompleteCheck = false;
}

void Window1::MP_SelectForm(const QString &page)
{
    Listbox1->deleteAllRows();
    p_hankaku.clear();
    p_code.clear();

    // The second site has no form: p_DownloadHost gets a fixed text, the work's details are read
    // through MP_MainPageSource, and each table-of-contents entry becomes a row numbered from 1.
    if (p_KakuyomuCheck) {
        p_DownloadHost = QStringLiteral("カクヨミホストダミー");
        MP_MainPageSource(page);
        int number = 0;
        for (const PageReaders::TocEntry &entry : PageReaders::readSecondSiteToc(page, p_MainURL))
            Listbox1->addRow({QString(), QString::number(++number), entry.title, entry.address});
        return;
    }

    const std::optional<PageReaders::DownloadForm> form = PageReaders::readDownloadForm(page);
    // Without a form, which includes a form with no action, the list stays empty and the popups
    // keep their rows.
    if (!form)
        return;
    // The form's action is taken together with p_MainURL to give p_DownloadHost.
    p_DownloadHost = URLALL::MG_ConvertURLPath(p_MainURL, form->action);
    for (const PageReaders::FormSelect &select : form->selects) {
        // Select names are compared ignoring case, and selects with any other name are skipped.
        // Each option of "no" becomes a row with its value and its text as written.
        const QString name = select.name.toLower();
        if (name == QLatin1String("no")) {
            for (const PageReaders::FormOption &option : select.options)
                Listbox1->addRow({QString(), option.value, option.text, QString()});
        } else if (name == QLatin1String("hankaku")) {
            // Each popup starts at the row stored in preferences, or at row 0 when there are none.
            fillPopup(PopupMenu1, p_hankaku, select, Pref ? Pref->Moji_Hankaku : 0);
        } else if (name == QLatin1String("code")) {
            fillPopup(PopupMenu2, p_code, select, Pref ? Pref->Moji_Code : 0);
        } else if (name == QLatin1String("kaigyo")) {
            fillPopup(PopupMenu3, p_kaigyou, select, Pref ? Pref->Moji_Kaigyou : 0);
        }
    }
}

QString Window1::MP_HTMLtoTEXT(const QString &html)
{
    return PageReaders::htmlToText(html);
}

void Window1::MP_KakuyomuInfo(const QString &page, const QString &url, QStringList &row)
{
    const PageReaders::WorkInfo work = PageReaders::readSecondSiteWork(page);
    // The row has seven fields in order: title, author, an empty field, episodes, characters, the
    // information block and the address.
    row << work.title << work.author << QString() << work.episodes << work.characters << work.block() << url;
}

void Window1::MP_kakuyomuText(const QString &text, const QString &file)
{
    // The file appears only once it is whole: a failure leaves no file, or
    // the earlier one untouched.
    const QByteArray converted = MP_ConvertText(PageReaders::secondSiteEpisodeText(text));
    QSaveFile out(file);
    // A short write fails just as a failed open or commit does. The message then gives the file's
    // absolute native path and the QSaveFile error text.
    if (!out.open(QIODevice::WriteOnly) || out.write(converted) != converted.size() || !out.commit()) {
        // The run ends here (in a batch the novel is skipped), never waits.
        MP_RunFailed(QStringLiteral("エラー ファイルを書き込めませんでした"),
                     QStringLiteral("ファイルを書き込めませんでした。\n") +
                         QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()) + QLatin1Char('\n') +
                         out.errorString());
        return;
    }
    // NextTimer is set to fire once, and only after the file has been committed.
    NextTimer->setMode(ModeTimer::Single);
}
