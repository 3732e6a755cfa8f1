/*
 * Runs the search tab. PushButton12_Action builds an API or second-site search address from the
 * form and sends it on the matching connection. One of two ContentReceived handlers then fills
 * Listbox3 with rows and marks API results that are already saved. Only one search runs at a time:
 * m_search holds its state and serial, and every callback checks both, so answers of a cleared or
 * replaced search are dropped. PushButton25 fetches one second-site work page in a separate
 * m_detail request to fill that row's information cell.
 */
#include "mainwindow/Window1.h"

#include "app/Desktop.h"
#include "app/Hosts.h"
#include "mainwindow/ColorListBox.h"
#include "mainwindow/URLConnection.h"
#include "search/NarouAPI.h"
#include "search/SearchRequests.h"
#include "search/SecondSiteResults.h"
#include "search/Window2.h"
#include "util/UserAgent.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>

// The search tab: keyword search through the site's API or the second site's
// search page, the result list and its buttons, the mode switch and "詳細".

namespace {

// This is the text colour for results marked as already saved. Listbox3_CellTextPaint uses it.
const QColor kDownloadedText(10, 160, 0);

// Notes the row under the pointer and the modifier keys at each press and
// double-click of a list.
class PointerRow : public QObject
{
public:
    PointerRow(ColorListBox *list, int *row, Qt::KeyboardModifiers *modifiers)
        : QObject(list), m_list(list), m_row(row), m_modifiers(modifiers)
    {
    }

protected:
    // The filter always returns false, so the list still handles every press itself. The filter
    // only records the row and the modifiers for Listbox3_DoubleClick.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            *m_row = m_list->rowFromPoint(mouse->position().toPoint());
            *m_modifiers = mouse->modifiers();
        }
        return false;
    }

private:
    ColorListBox *m_list;
    int *m_row;
    Qt::KeyboardModifiers *m_modifiers;
};

void alignCounts(ColorListBox *list, int row)
{
    if (QTreeWidgetItem *item = list->topLevelItem(row)) {
        // Columns 3 and 4 hold the counts, so they are right-aligned.
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    }
}

} // namespace

void Window1::Listbox3_Open()
{
    // Mouse events reach the viewport, so the filter is installed there. The filter's parent is
    // the list, so it is deleted along with the list.
    Listbox3->viewport()->installEventFilter(
        new PointerRow(Listbox3, &m_resultRowUnderPointer, &m_resultClickModifiers));
}

// ---------------------------------------------------------------------------
// The request

// Return or Enter in the search field searches, and goes no further (it must
// not also press the window's default button).
bool Window1::TextField6_KeyDown(const QString &key)
{
    if (key == QLatin1String("\r") || key == QString(QChar(3))) {
        PushButton12->click();
        return true;
    }
    return false;
}

void Window1::PushButton12_Action()
{
    // The button does nothing in conditions 0 and 2, while a search is running, or when the word
    // is empty.
    if (p_Condition == 0 || p_Condition == 2 || m_search.active)
        return;
    const QString word = TextField6->text();
    if (word.isEmpty())
        return;

    SearchRequest request;
    request.active = true;
    request.secondSite = CheckBox11->isChecked();
    QString url;
    if (request.secondSite) {
        SearchRequests::SecondSiteSearch search;
        search.word = word;
        search.exclude = TextField8->text();
        search.genre = PopupMenu5->currentIndex();
        search.status = PopupMenu6->currentIndex();
        search.stars = PopupMenu7->currentIndex();
        search.length = PopupMenu8->currentIndex();
        url = SearchRequests::secondSiteSearchURL(search);
    } else {
        SearchRequests::ApiSearch search;
        search.word = word;
        search.exclude = TextField8->text();
        search.adult = CheckBox2->isChecked();
        search.title = CheckBox3->isChecked();
        search.synopsis = CheckBox5->isChecked();
        search.author = CheckBox4->isChecked();
        search.keyword = CheckBox6->isChecked();
        // Only the API search records the adult flag, because its answer handler builds novel
        // addresses from it.
        request.adult = search.adult;
        url = SearchRequests::apiSearchURL(search);
    }
    request.serial = ++m_requestSerial;
    m_search = request;

    // The button stays disabled until the answer, a failure or the clear button enables it again.
    PushButton12->setEnabled(false);
    Listbox3->deleteAllRows();
    // Each site has its own connection, and the clear button aborts both.
    URLConnection *connection = request.secondSite ? KensakuKakuConnection : KensakuConnection;
    const quint64 serial = request.serial;
    const bool secondSite = request.secondSite;
    connection->ClearRequestHeaders();
    connection->RequestHeader("User-Agent", BrowserUserAgent);
    connection->SendForText(
        "GET", url, URLConnection::defaultTimeoutSeconds(),
        [this, serial, secondSite, url](int status, const QByteArray &body) {
            // An answer of a search that was cleared or replaced is dropped here.
            if (!m_search.active || m_search.serial != serial)
                return;
            if (secondSite)
                KensakuKakuConnection_ContentReceived(url, status, body);
            else
                KensakuConnection_ContentReceived(url, status, body);
        },
        [this, serial](const QString &error) {
            if (m_search.active && m_search.serial == serial)
                MP_SearchFailed(error);
        });
}

void Window1::MP_SearchFailed(const QString &message)
{
    m_search = SearchRequest();
    PushButton12->setEnabled(true);
    Desktop::messageBox(QStringLiteral("検索できませんでした：") + message);
}

// ---------------------------------------------------------------------------
// The answers

void Window1::KensakuConnection_ContentReceived(const QString &, int status, const QByteArray &content)
{
    if (!m_search.active || m_search.secondSite)
        return;
    if (status >= 400) {
        MP_SearchFailed(QStringLiteral("エラー ") + QString::number(status));
        return;
    }
    QByteArray json;
    QList<QJsonObject> records;
    QString error;
    // The API answer is gzip-compressed JSON, so it is inflated and then split into records.
    if (!NarouAPI::inflateGzip(content, &json, &error) || !NarouAPI::readRecords(json, &records, &error)) {
        MP_SearchFailed(error);
        return;
    }
    const bool adult = m_search.adult;
    NarouAPI::BlockOptions options;
    options.adult = adult;
    options.withAuthor = false;
    for (const QJsonObject &record : records) {
        const QString missing = NarouAPI::missingKey(record, adult);
        // One record missing a key fails the whole search. Rows added before it stay in the list.
        if (!missing.isEmpty()) {
            MP_SearchFailed(QStringLiteral("応答に \"") + missing + QStringLiteral("\" のない作品があります"));
            return;
        }
        using NarouAPI::text;
        const QString code = text(record, QStringLiteral("ncode"));
        Listbox3->addRow({text(record, QStringLiteral("title")), text(record, QStringLiteral("writer")), code,
                          NarouAPI::count(record, QStringLiteral("general_all_no")),
                          NarouAPI::count(record, QStringLiteral("length")), NarouAPI::siteBlock(record, options),
                          SearchRequests::novelURL(code, adult)});
        const int row = Listbox3->rowCount() - 1;
        alignCounts(Listbox3, row);
        // Already saved: the code is listed on the download-folder tab.
        if (Listbox4->columnContains(2, code))
            Listbox3->setCell(row, 8, QStringLiteral("1"));
    }
    m_search = SearchRequest();
    PushButton12->setEnabled(true);
}

void Window1::KensakuKakuConnection_ContentReceived(const QString &, int status, const QByteArray &content)
{
    if (!m_search.active || !m_search.secondSite)
        return;
    if (status >= 400) {
        MP_SearchFailed(QStringLiteral("エラー ") + QString::number(status));
        return;
    }
    // Second-site rows get no saved mark.
    for (const SecondSiteResults::Work &work : SecondSiteResults::read(QString::fromUtf8(content))) {
        Listbox3->addRow(work.row());
        alignCounts(Listbox3, Listbox3->rowCount() - 1);
    }
    m_search = SearchRequest();
    PushButton12->setEnabled(true);
}

// ---------------------------------------------------------------------------
// The result list

void Window1::Listbox3_DoubleClick()
{
    // The row comes from the pointer filter rather than from the selection, so a double-click acts
    // on the row actually clicked.
    const int row = m_resultRowUnderPointer;
    if (row < 0 || row >= Listbox3->rowCount())
        return;
    const Qt::KeyboardModifiers modifiers = m_resultClickModifiers;
    // With Alt held, the row's address opens only if it is a site address. With Ctrl held, a new
    // info window opens. A plain double-click adds the row to the queue.
    if (modifiers & Qt::AltModifier) {
        const QString address = Listbox3->cell(row, 6);
        if (SearchRequests::isSiteAddress(address))
            Desktop::openUrl(address);
        return;
    }
    if (modifiers & Qt::ControlModifier) {
        auto *window = new Window2(this);
        window->showInfo(Listbox3->cell(row, 5));
        return;
    }
    if (MP_SaidaiToroku())
        return;
    // Up to eight cells are copied, including the saved mark in column 8 when it is set.
    Listbox2->addRow(Listbox3->rowCells(row).mid(0, 8));
}

void Window1::Listbox3_Change()
{
    const int row = Listbox3->listIndex();
    if (row < 0)
        TextArea2->clear();
    else
        TextArea2->setPlainText(Listbox3->cell(row, 5));
}

bool Window1::Listbox3_CellTextPaint(QPainter *g, int row, int column, int x, int y)
{
    // Only rows whose column 8 is non-empty are drawn here; other rows return false.
    if (Listbox3->cell(row, 8).isEmpty())
        return false;
    g->setPen(kDownloadedText);
    g->drawText(x, y, Listbox3->cell(row, column));
    return true;
}

void Window1::PushButton13_Action()
{
    if (MP_SaidaiToroku())
        return;
    const int row = Listbox3->listIndex();
    if (row < 0)
        return;
    Listbox2->addRow(Listbox3->rowCells(row).mid(0, 8));
}

void Window1::PushButton14_Action()
{
    // A running search is aborted on both connections, and its state is reset, so a late answer
    // fails its check.
    if (m_search.active) {
        KensakuConnection->Abort();
        KensakuKakuConnection->Abort();
        m_search = SearchRequest();
    }
    PushButton12->setEnabled(true);
    Listbox3->deleteAllRows();
    TextArea2->clear();
    TextField6->clear();
}

void Window1::PushButton22_Action()
{
    const int row = Listbox3->listIndex();
    if (row >= 0) {
        const QString address = Listbox3->cell(row, 6);
        if (SearchRequests::isSiteAddress(address))
            Desktop::openUrl(address);
        return;
    }
    // With no row selected, the button opens the adult or general top page, following the adult
    // checkbox.
    Desktop::openUrl(CheckBox2->isChecked() ? Hosts::current().adultTop : Hosts::current().siteTop);
}

// ---------------------------------------------------------------------------
// The second site's mode and "詳細"

void Window1::CheckBox11_ValueChanged()
{
    const bool second = CheckBox11->isChecked();
    for (QWidget *box : {static_cast<QWidget *>(CheckBox2), static_cast<QWidget *>(CheckBox3),
                         static_cast<QWidget *>(CheckBox4), static_cast<QWidget *>(CheckBox5),
                         static_cast<QWidget *>(CheckBox6)})
        box->setVisible(!second);
    for (QWidget *filter : {static_cast<QWidget *>(Label21), static_cast<QWidget *>(Label22),
                            static_cast<QWidget *>(PopupMenu5), static_cast<QWidget *>(PopupMenu6)})
        filter->setVisible(second);
    Listbox3->setHeadings({QStringLiteral("タイトル"), QStringLiteral("作者"),
                           second ? QStringLiteral("No") : QStringLiteral("Nコード"),
                           second ? QStringLiteral("エピソード") : QStringLiteral("部分数"), QStringLiteral("文字数"),
                           QStringLiteral("情報"), QStringLiteral("URL")});
    for (QWidget *filter : {static_cast<QWidget *>(Label23), static_cast<QWidget *>(Label24),
                            static_cast<QWidget *>(PopupMenu7), static_cast<QWidget *>(PopupMenu8)}) {
        filter->setVisible(false);
        // The second pair of filters sits at y 385 in second-site mode and at y 525 otherwise.
        filter->move(filter->x(), second ? 385 : 525);
        filter->setVisible(second);
    }
    PushButton25->setVisible(second);
}

void Window1::PushButton25_Pressed()
{
    const int row = Listbox3->listIndex();
    // Only one detail request runs at a time, and only for a selected row.
    if (row < 0 || m_detail.active)
        return;
    const QString address = Listbox3->cell(row, 6);
    // Only second-site work addresses are fetched.
    if (SearchRequests::secondSiteWorkId(address).isEmpty())
        return;
    p_kakuyomuInfoCheck = true;
    PushButton25->setEnabled(false);
    if (!m_detailConnection)
        m_detailConnection = new URLConnection(this);
    m_detail.active = true;
    m_detail.row = row;
    m_detail.address = address;
    m_detail.serial = ++m_requestSerial;
    const quint64 serial = m_detail.serial;
    m_detailConnection->ClearRequestHeaders();
    m_detailConnection->RequestHeader("User-Agent", BrowserUserAgent);
    m_detailConnection->SendForText(
        "GET", address, URLConnection::defaultTimeoutSeconds(),
        [this, serial](int status, const QByteArray &body) {
            if (m_detail.active && m_detail.serial == serial)
                MP_DetailAnswer(status, body);
        },
        [this, serial](const QString &error) {
            if (!m_detail.active || m_detail.serial != serial)
                return;
            MP_DetailFinished();
            Desktop::messageBox(QStringLiteral("作品情報を取得できませんでした：") + error);
        });
}

void Window1::MP_DetailAnswer(int status, const QByteArray &body)
{
    // The request is copied before MP_DetailFinished resets it, because the row and address are
    // still needed below.
    const DetailRequest detail = m_detail;
    MP_DetailFinished();
    if (status >= 400) {
        Desktop::messageBox(QStringLiteral("作品情報を取得できませんでした：エラー ") + QString::number(status));
        return;
    }
    // The row may have gone with a new search or "クリア".
    if (detail.row >= Listbox3->rowCount() || Listbox3->cell(detail.row, 6) != detail.address)
        return;
    QStringList texts;
    // An empty address is passed because only the texts are used here.
    MP_KakuyomuInfo(QString::fromUtf8(body), QString(), texts);
    // A page without the work's title is not a work page.
    if (texts.size() < 6 || texts.at(0).trimmed().isEmpty()) {
        Desktop::messageBox(QStringLiteral("作品情報を読み取れませんでした"));
        return;
    }
    // Text 5 is the information block. It replaces the row's cell and also the text area if that
    // row is still selected.
    Listbox3->setCell(detail.row, 5, texts.at(5));
    if (Listbox3->listIndex() == detail.row)
        TextArea2->setPlainText(texts.at(5));
}

void Window1::MP_DetailFinished()
{
    m_detail = DetailRequest();
    p_kakuyomuInfoCheck = false;
    PushButton25->setEnabled(true);
}
