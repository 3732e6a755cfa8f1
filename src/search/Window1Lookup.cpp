/*
 * Looks up a novel by N-code or address, either as the window's current novel or to register it in
 * the queue list, and fetches work information for a saved novel. MP_GetAPI_DATA classifies the
 * text and fills one of two LookupRequest slots, m_lookup or m_register. MP_SendLookup then sends
 * that request on its own connection. MP_LookupAnswer handles the answer: it retries a
 * general-site miss on the adult API, then imports, registers or reports through MP_LookupFailed.
 * Every request carries a serial from m_requestSerial, and callbacks of a reset or replaced
 * request check it and stop.
 */
#include "mainwindow/Window1.h"

#include "app/Desktop.h"
#include "download/DownloadTexts.h"
#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"
#include "mainwindow/URLConnection.h"
#include "pageclient/HttpHeader.h"
#include "search/NarouAPI.h"
#include "search/SakuhinInfoURLConnection.h"
#include "search/SearchRequests.h"
#include "search/Window2.h"
#include "util/UserAgent.h"

#include <QLineEdit>

// The novel lookup, the queue registration, the "情報" button and the work
// information of a saved novel.

using SearchRequests::LookupInput;

namespace {

// This is the message shown when classify finds no usable kind in the text.
const QString kNoClass = QStringLiteral("Nコードまたは小説のアドレスを入力してください");

QString notFound(const QString &code)
{
    return QStringLiteral("小説が見つかりませんでした（") + code + QStringLiteral("）");
}

// The first record whose "ncode" is the code asked for; -1 when none is.
qsizetype recordFor(const QList<QJsonObject> &records, const QString &code)
{
    // The comparison ignores case, so a typed "N1234AB" matches a record's "n1234ab".
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (NarouAPI::text(records.at(i), QStringLiteral("ncode")).compare(code, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void prepare(URLConnection *connection)
{
    // The connections are reused, so headers left from an earlier request are cleared before the
    // browser User-Agent is set.
    connection->ClearRequestHeaders();
    connection->RequestHeader("User-Agent", BrowserUserAgent);
}

} // namespace

// ---------------------------------------------------------------------------
// Lookup

void Window1::MP_GetAPI_DATA(const QString &text)
{
    // Both one-shot inputs are read and reset at once, so the next call starts clear whichever
    // return this call takes.
    const bool registering = p_ListTorokuCheck;
    p_ListTorokuCheck = false;
    QStringList queueRow = m_takenQueueRow;
    m_takenQueueRow.clear();

    const LookupInput input = SearchRequests::classify(text, p_WanpakuCheck);
    if (registering && input.kind == LookupInput::None) {
        // Text no lookup can use costs the registration under way nothing.
        Desktop::messageBox(QStringLiteral("登録できませんでした：") + kNoClass);
        return;
    }
    // request is a reference to the member slot, which the answer callbacks reach through a
    // pointer.
    LookupRequest &request = registering ? m_register : m_lookup;
    if (!registering) {
        // Looking the same novel up again keeps the queue row with the lookup.
        if (m_lookup.active && queueRow.isEmpty() && !input.code.isEmpty()
            && m_lookup.code.compare(input.code, Qt::CaseInsensitive) == 0) {
            queueRow = m_lookup.queueRow;
            m_lookup.queueRow.clear();
        }
        // This abandon runs only after the row has been taken. Otherwise MP_AbandonLookup would
        // also put that row back at the queue's head.
        MP_AbandonLookup();
        MP_CancelPageRequest();
    } else if (m_register.active) {
        // A new registration replaces one that is still running. The reset clears active, so a
        // late answer of the aborted request fails its check.
        m_registerConnection->Abort();
        m_register = LookupRequest();
    }
    if (input.kind == LookupInput::None) {
        // A queued row taken for this text leaves the queue: put back at its
        // head it would be refused again on every press and hide the rows
        // behind it. The message names the row, so the user knows which went.
        if (queueRow.isEmpty()) {
            Desktop::messageBox(kNoClass);
        } else {
            const QString named = text.isEmpty() ? queueRow.value(0) : text;
            Desktop::messageBox(DownloadTexts::leftQueue(named));
        }
        return;
    }

    // Starting from a fresh record keeps any adultRetry flag or serial of the previous request
    // from carrying over.
    request = LookupRequest();
    request.active = true;
    request.registering = registering;
    request.kind = input.kind;
    request.code = input.code;
    request.address = input.mainURL;
    request.adult = input.adult;
    request.queueRow = queueRow;

    if (!registering) {
        // The current novel becomes this one.
        p_Retry = 0;
        p_NovelData.clear();
        p_Novel18check = input.adult;
        p_KakuyomuCheck = input.kind == LookupInput::SecondSite;
        p_MainURL = input.mainURL;
        p_ncode = input.code;
        // On the second site the work address is also the page to download.
        if (p_KakuyomuCheck)
            p_DownloadPageURL = input.mainURL;
        TextField2->setText(input.mainURL);
    }
    MP_SendLookup(request);
}

void Window1::MP_SendLookup(LookupRequest &request)
{
    URLConnection *connection = Info2URLConnection;
    if (request.registering) {
        if (!m_registerConnection)
            m_registerConnection = new URLConnection(this);
        connection = m_registerConnection;
    }
    const QString url = request.kind == LookupInput::SecondSite ? request.address
                                                                : SearchRequests::lookupURL(request.code, request.adult);
    // The counter is shared with searches and detail requests, so each request gets a serial no
    // other request has.
    request.serial = ++m_requestSerial;
    const quint64 serial = request.serial;
    // The callbacks keep a pointer to the member slot. The active and serial checks reject an
    // answer that arrives after the slot was reset or sent again.
    LookupRequest *target = &request;
    prepare(connection);
    connection->SendForText(
        "GET", url, URLConnection::defaultTimeoutSeconds(),
        [this, target, serial, url](int status, const QByteArray &body) {
            if (!target->active || target->serial != serial)
                return;
            // Answers for the current novel go through the connection's handler, which forwards
            // them only while m_lookup is active.
            if (target == &m_lookup)
                Info2URLConnection_ContentReceived(url, status, body);
            else
                MP_LookupAnswer(*target, status, body);
        },
        [this, target, serial](const QString &error) {
            if (target->active && target->serial == serial)
                MP_LookupFailed(*target, QStringLiteral("小説情報を取得できませんでした：") + error);
        });
}

void Window1::Info2URLConnection_ContentReceived(const QString &, int status, const QByteArray &content)
{
    if (m_lookup.active)
        MP_LookupAnswer(m_lookup, status, content);
}

void Window1::InfoDownloadSocket2_Soce(const QByteArray &text)
{
    // Nothing starts this client; a response would still be read like the
    // lookup connection's answer.
    const qsizetype end = HttpHeader::end(text);
    // A negative end is ignored. Otherwise the body after the header is read as UTF-8.
    if (end >= 0)
        MP_GetInfo(QString::fromUtf8(text.mid(end)));
}

void Window1::MP_GetInfo(const QString &body)
{
    // A body that arrives here is treated as status 200.
    if (m_lookup.active)
        MP_LookupAnswer(m_lookup, 200, body.toUtf8());
}

void Window1::MP_LookupAnswer(LookupRequest &request, int status, const QByteArray &body)
{
    // Any status from 400 up fails the request. Lower statuses are read as answers.
    if (status >= 400) {
        MP_LookupFailed(request, QStringLiteral("小説情報を取得できませんでした：エラー ") + QString::number(status));
        return;
    }

    if (request.kind == LookupInput::SecondSite) {
        const QString page = QString::fromUtf8(body);
        if (request.registering) {
            QStringList row;
            MP_KakuyomuInfo(page, request.address, row);
            // At least seven cells with a non-blank title are needed. Otherwise the page is taken
            // not to be a work page.
            if (row.size() < 7 || row.at(0).trimmed().isEmpty()) {
                MP_LookupFailed(request, QStringLiteral("作品ページから作品情報を読み取れませんでした"));
                return;
            }
            // The slot is freed before the limit check, so a full queue still ends the request.
            request = LookupRequest();
            if (MP_SaidaiToroku())
                return;
            Listbox2->addRow(row.mid(0, 7));
            TextField7->clear();
            return;
        }
        // The slot is freed before the page is handed on, so work started there finds no active
        // lookup.
        request = LookupRequest();
        MP_InFormSoce(page);
        return;
    }

    QList<QJsonObject> records;
    QString error;
    if (!NarouAPI::readRecords(body, &records, &error)) {
        MP_LookupFailed(request, QStringLiteral("小説情報を読み取れませんでした：") + error);
        return;
    }
    if (records.isEmpty()) {
        // A code with no record on the general API is asked once more on the adult API. If that
        // answer is also empty, adult is already true and the lookup ends in notFound.
        if (!request.adult) {
            // Not on the general site: ask the adult API for the same code.
            request.adult = true;
            request.adultRetry = true;
            if (!request.registering) {
                p_Retry = 1;
                p_MainURL = SearchRequests::novelURL(request.code, true);
                TextField2->setText(p_MainURL);
            }
            // Resending takes a new serial, so the first answer's callback cannot act again.
            MP_SendLookup(request);
            return;
        }
        MP_LookupFailed(request, notFound(request.code));
        return;
    }
    const qsizetype index = recordFor(records, request.code);
    // A response listing other codes is refused rather than imported as a different novel.
    if (index < 0) {
        MP_LookupFailed(request, QStringLiteral("小説情報を読み取れませんでした：応答の Nコードが ") + request.code
                                     + QStringLiteral(" と一致しません"));
        return;
    }
    const QJsonObject record = records.at(index);
    // The request is copied so the slot can be freed before registering or importing, while its
    // values stay readable.
    const LookupRequest done = request;
    request = LookupRequest();

    if (done.registering) {
        const QString missing = NarouAPI::missingKey(record, done.adult);
        if (!missing.isEmpty()) {
            Desktop::messageBox(QStringLiteral("登録できませんでした：応答に \"") + missing + QStringLiteral("\" がありません"));
            return;
        }
        if (MP_SaidaiToroku())
            return;
        MP_RegisterRecord(record, done.adult);
        return;
    }

    p_Retry = 0;
    p_NovelData = {record};
    p_Novel18check = done.adult;
    // The code is taken from the record and lowered to build the import address, so the case the
    // user typed does not matter.
    const QString code = NarouAPI::text(record, QStringLiteral("ncode")).toLower();
    MP_import(SearchRequests::novelURL(code, done.adult));
}

void Window1::MP_LookupFailed(LookupRequest &request, const QString &message)
{
    // The request is copied before the reset because the message and the queue row are still
    // needed after the slot is cleared.
    const LookupRequest failed = request;
    request = LookupRequest();
    if (!failed.registering)
        p_Retry = 0;
    if (!failed.registering && p_AutoDownloadCheck) {
        // A batch skips the novel it cannot look up and goes on with the
        // next; a row put back at the front would only fail again.
        MP_RunFailed(DownloadTexts::ErrorPrefix + message, message);
        return;
    }
    // A queue row whose lookup failed outside a batch goes back to the head of the queue.
    if (!failed.queueRow.isEmpty())
        MP_PutBackQueueRow(failed.queueRow);
    Desktop::messageBox(failed.registering ? QStringLiteral("登録できませんでした：") + message : message);
}

void Window1::MP_AbandonLookup()
{
    if (!m_lookup.active)
        return;
    // The connection is aborted first. The reset then makes any late callback fail its active
    // check.
    Info2URLConnection->Abort();
    const QStringList row = m_lookup.queueRow;
    m_lookup = LookupRequest();
    p_Retry = 0;
    if (!row.isEmpty())
        MP_PutBackQueueRow(row);
}

void Window1::MP_PutBackQueueRow(const QStringList &cells)
{
    Listbox2->addRow(cells);
    // addRow appends at the end, so the new last item is taken out and inserted at index 0.
    if (QTreeWidgetItem *item = Listbox2->takeTopLevelItem(Listbox2->rowCount() - 1))
        Listbox2->insertTopLevelItem(0, item);
}

// ---------------------------------------------------------------------------
// Registration

bool Window1::MP_SaidaiToroku()
{
    // Hidden mode places no limit on registrations.
    if (p_WanpakuCheck)
        return false;
    // The queue is full at p_SaidaiSu rows or more. In that case the user is told, and true makes
    // the caller stop.
    if (Listbox2->rowCount() < p_SaidaiSu)
        return false;
    Desktop::messageBox(QStringLiteral("最大登録数 ") + QString::number(p_SaidaiSu) + QStringLiteral(" に達しています"));
    return true;
}

void Window1::MP_ListToroku(const QJsonObject &record, const QString &secondSitePage)
{
    // An empty record stands for a second-site page. The row is read from that page, using the
    // address in the registration field.
    if (record.isEmpty()) {
        QStringList row;
        MP_KakuyomuInfo(secondSitePage, TextField7->text().trimmed(), row);
        if (row.size() < 7 || row.at(0).trimmed().isEmpty()) {
            Desktop::messageBox(QStringLiteral("登録できませんでした：作品ページから作品情報を読み取れませんでした"));
            return;
        }
        Listbox2->addRow(row.mid(0, 7));
        TextField7->clear();
        return;
    }
    // Here the adult flag comes from the current novel rather than from a request.
    const QString missing = NarouAPI::missingKey(record, p_Novel18check);
    if (!missing.isEmpty()) {
        Desktop::messageBox(QStringLiteral("登録できませんでした：応答に \"") + missing + QStringLiteral("\" がありません"));
        return;
    }
    MP_RegisterRecord(record, p_Novel18check);
}

void Window1::MP_RegisterRecord(const QJsonObject &record, bool adult)
{
    using NarouAPI::text;
    const QString code = text(record, QStringLiteral("ncode"));
    NarouAPI::BlockOptions options;
    options.adult = adult;
    // The columns match a search result row: title, writer, code, the two counts, the site block
    // and the novel address.
    Listbox2->addRow({text(record, QStringLiteral("title")), text(record, QStringLiteral("writer")), code,
                      NarouAPI::count(record, QStringLiteral("general_all_no")),
                      NarouAPI::count(record, QStringLiteral("length")), NarouAPI::siteBlock(record, options),
                      SearchRequests::novelURL(code, adult)});
    TextField7->clear();
}

// ---------------------------------------------------------------------------
// "情報"

void Window1::PushButton6_Action()
{
    QString text;
    // Without API data, the text is the second site's stored info or the synopsis. An empty first
    // record leaves the text empty.
    if (p_NovelData.isEmpty()) {
        text = p_KakuyomuCheck ? p_NovelInfo : p_arasuji;
    } else if (!p_NovelData.first().isEmpty()) {
        NarouAPI::BlockOptions options;
        options.adult = p_Novel18check;
        // The synopsis stored for the current novel is put into the block.
        options.useSynopsis = true;
        options.synopsis = p_arasuji;
        text = NarouAPI::siteBlock(p_NovelData.first(), options);
    }
    Window2 *window = Window2::shared(this);
    window->show();
    window->SakuhinURL = TextField2->text();
    window->showInfo(text);
}

// ---------------------------------------------------------------------------
// Work information of a saved novel

void Window1::MP_SakuhinInfo(const QString &ncode)
{
    SakuhinInfoURLConnection *connection = SakuhinInfoConnection;
    // A retry still armed belongs to the previous code.
    SakuhinInfoRetryTimer->setMode(ModeTimer::Off);
    const QString code = ncode.trimmed();
    // A blank code sends nothing, and the retry timer stays off.
    if (code.isEmpty())
        return;
    // The code is kept on the connection so the answer handler and the retry timer can read it.
    connection->Ncode = code;
    const QString url = SearchRequests::workInfoURL(code, connection->AdultCheck);
    prepare(connection);
    connection->SendForText(
        "GET", url, URLConnection::defaultTimeoutSeconds(),
        [this, url](int status, const QByteArray &body) { SakuhinInfoConnection_ContentReceived(url, status, body); },
        [](const QString &error) {
            Desktop::messageBox(QStringLiteral("作品情報を取得できませんでした：") + error);
        });
}

void Window1::SakuhinInfoConnection_ContentReceived(const QString &, int status, const QByteArray &content)
{
    SakuhinInfoURLConnection *connection = SakuhinInfoConnection;
    if (status >= 400) {
        Desktop::messageBox(QStringLiteral("作品情報を取得できませんでした：エラー ") + QString::number(status));
        return;
    }
    QByteArray json;
    QList<QJsonObject> records;
    QString error;
    // The work information arrives compressed, so it is inflated before its records are parsed.
    if (!NarouAPI::inflateGzip(content, &json, &error) || !NarouAPI::readRecords(json, &records, &error)) {
        Desktop::messageBox(QStringLiteral("作品情報を読み取れませんでした：") + error);
        return;
    }
    const qsizetype index = recordFor(records, connection->Ncode);
    if (index < 0) {
        // A miss arms the single-shot retry timer twice; the timer resends on the adult API. The
        // third miss reports the code as not found. For example, counts 1 and 2 retry, and count 3
        // shows the message.
        connection->RetryCount += 1;
        if (connection->RetryCount < 3) {
            SakuhinInfoRetryTimer->setMode(ModeTimer::Single);
            SakuhinInfoRetryTimer->reset();
        } else {
            Desktop::messageBox(notFound(connection->Ncode));
        }
        return;
    }
    const QJsonObject record = records.at(index);
    const QString missing = NarouAPI::missingKey(record, connection->AdultCheck, false);
    if (!missing.isEmpty()) {
        Desktop::messageBox(QStringLiteral("作品情報を読み取れませんでした：応答に \"") + missing
                            + QStringLiteral("\" がありません"));
        return;
    }
    Window2 *window = Window2::shared(this);
    window->show();
    // The window's address is built from the record's own code with the connection's adult flag.
    window->SakuhinURL = SearchRequests::novelURL(NarouAPI::text(record, QStringLiteral("ncode")), connection->AdultCheck);
    window->showInfo(NarouAPI::workInfoBlock(record, connection->AdultCheck));
}

void Window1::SakuhinInfoRetryTimer_Action()
{
    // Every retry asks the adult API, whatever the first request used.
    SakuhinInfoConnection->AdultCheck = true;
    MP_SakuhinInfo(SakuhinInfoConnection->Ncode);
}
