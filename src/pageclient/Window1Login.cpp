// The site login and the start-up version and service check: the main
// window's two uses of its own page client.

#include "mainwindow/Window1.h"

#include "app/App.h"
#include "app/Desktop.h"
#include "app/Hosts.h"
#include "app/prefa.h"
#include "filedownload/TransferProgress.h"
#include "mainwindow/TabPanel.h"
#include "pageclient/InfoDownloadSocket.h"
#include "pageclient/InfoReception.h"
#include "util/URIed.h"
#include "util/UserAgent.h"
#include "util/myNTFCF.h"

#include <QLabel>

namespace {

// This build's number, as the maker's update page counts builds.
constexpr qint64 BuildNumber = App::MajorVersion * 100 + App::MinorVersion * 10 + App::BugVersion;

// A stored cookie counts as a login when it begins "userl=" in any letter case.
bool isLoginCookie(const QString &cookie)
{
    return cookie.left(6).compare(QLatin1String("userl="), Qt::CaseInsensitive) == 0;
}

// A failed login is told on the status line, not in a box: the next press of
// "リスト取得" or "一括ダウンロード" tries again.
const QString LoginFailed = QStringLiteral("ログインできませんでした：");

QString socketFailure(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::SslHandshakeFailedError:
        return QStringLiteral("サーバーの証明書を信頼できません");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("サーバーが見つかりません");
    default:
        return QStringLiteral("サーバーに接続できません");
    }
}

} // namespace

bool Window1::MP_Login()
{
    if (isLoginCookie(Pref->NarouCookie))
        return true;

    Pref->NarouCookie.clear();
    MP_LoginIndicator();

    if (!Pref->UserID.isEmpty() && !Pref->Password.isEmpty()) {
        InfoDownloadSocket3->MP_Initialize();
        InfoDownloadSocket3->TimeOut = PageClientTimeOut;
        InfoDownloadSocket3->UserAgent = QString::fromLatin1(BrowserUserAgent);
        InfoDownloadSocket3->HTTP11Check = true;
        InfoDownloadSocket3->p_ContentsCheck = true;
        InfoDownloadSocket3->FormSendText = QStringLiteral("narouid=") + URIed::MG_URLEncode2(Pref->UserID)
                                            + QStringLiteral("&pass=") + URIed::MG_URLEncode2(Pref->Password);
        InfoDownloadSocket3->MP_DownloadStart(QStringLiteral("https://") + Hosts::current().login
                                              + QStringLiteral("/login/login/"));
        return false;
    }

    TabPanel1->setValue(2);
    Desktop::messageBox(QStringLiteral("設定で「小説家になろう」のログイン設定を入力してください"));
    return false;
}

void Window1::InfoDownloadSocket3_Soce(const QByteArray &text)
{
    MP_SetCookie(text);
    // A failed fetch hands over what it had before its DownloadError, which
    // then tells the reason instead.
    if (isLoginCookie(Pref->NarouCookie)) {
        if (Label7->text().startsWith(LoginFailed))
            Label7->clear();
    } else {
        Label7->setText(LoginFailed + QStringLiteral("応答にログインのクッキーがありません（ID とパスワードを確認してください）"));
    }
}

void Window1::InfoDownloadSocket3_DownloadError(int code, const QString &, const QString &, const QByteArray &,
                                                const QString &statusText)
{
    // The cookie came with an answer before the failure (a redirect whose
    // next hop was refused): the login went through.
    if (isLoginCookie(Pref->NarouCookie))
        return;
    QString reason = code == InfoDownloadSocket::SocketFailure ? socketFailure(InfoDownloadSocket3->SocketError)
                                                               : TransferProgress::errorMessage(code, statusText);
    if (reason.isEmpty())
        reason = QStringLiteral("エラー ") + QString::number(code);
    Label7->setText(LoginFailed + reason);
}

void Window1::MP_SetCookie(const QByteArray &answer)
{
    // The second Set-Cookie line of the answer's headers (those of the
    // redirects first, then the final one's; an interim answer's say nothing
    // of the login) carries the login. A line counts by its name alone, read
    // in any letter case by the header reader the cookie jar uses, so the
    // text "Set-Cookie:" in another name, a value or the status line never
    // counts. Its name=value pair ends at the first ";" or at the end of the
    // line. The body is not read: a page's text never sets a cookie.
    QList<QByteArray> lines;
    for (const HttpHeader::Head &head : InfoReception::heads(answer))
        lines += head.values("set-cookie");
    // A line holding a control byte sets no cookie, as the jar holds it: its
    // pair would go back into the requests' Cookie lines as it stands.
    const bool usable = lines.size() >= 2 && !HttpHeader::hasControlBytes(lines.at(1));
    const QByteArray piece = usable ? myNTFCF::MG_nthField(lines.at(1), QByteArray(";"), 1) : QByteArray();
    Pref->NarouCookie = QString::fromUtf8(piece.trimmed());
    MP_LoginIndicator();
}

// "OK" beside the login fields: only while the stored cookie is a login.
void Window1::MP_LoginIndicator()
{
    Label25->setText(Pref && isLoginCookie(Pref->NarouCookie) ? QStringLiteral("OK") : QString());
}

void Window1::MP_UpdateCheck()
{
    InfoDownloadSocket4->MP_Initialize();
    InfoDownloadSocket4->TimeOut = PageClientTimeOut;
    InfoDownloadSocket4->UserAgent = QStringLiteral("Yomikago ") + QString::number(BuildNumber);
    InfoDownloadSocket4->HTTP11Check = true;
    InfoDownloadSocket4->p_ContentsCheck = true;
    InfoDownloadSocket4->MP_DownloadStart(QStringLiteral("http://") + Hosts::current().maker
                                          + QStringLiteral("/yomikago/update.html"));
}

void Window1::InfoDownloadSocket4_Soce(const QByteArray &text)
{
    // The body of the last answer (the one behind any redirect): service
    // code, latest build (three digits) and queue maximum on its first line,
    // a message on its second.
    const InfoReception::Layout layout = InfoReception::layout(text);
    const QByteArray reply = layout.hasBody ? text.mid(layout.headersEnd) : QByteArray();
    const QByteArray body = myNTFCF::MG_nthField(reply, QByteArray("\r\n\r\n"), 1);
    const QByteArray code = body.left(1);
    const qint64 latest = InfoReception::leadingNumber(body.mid(1, 3));
    const QString message = QString::fromUtf8(myNTFCF::MG_nthField(body, QByteArray("\n"), 2));

    const qint64 queueMaximum = InfoReception::leadingNumber(body.mid(4, 1));
    if (queueMaximum > 0)
        p_SaidaiSu = queueMaximum;

    if (code == "0") {
        p_Condition = 0;
        Desktop::MessageDialog stopped;
        stopped.message = QStringLiteral("現在サービスを停止しています");
        stopped.explanation = message;
        stopped.actionCaption = QStringLiteral("OK");
        Desktop::messageDialog(stopped);
        return;
    }
    if (code == "1") {
        if (latest <= BuildNumber)
            return;
    } else if (code == "2") {
        if (latest <= BuildNumber)
            return;
        p_Condition = 2;
    } else {
        return;
    }

    const bool required = code == "2";
    if (!required && Pref->UpdateCheck != 1)
        return;
    Desktop::MessageDialog newer;
    newer.message = QStringLiteral("最新バージョンを確認しました");
    newer.explanation = required
                            ? QStringLiteral("最新版をダウンロードしてください。現在のバージョンでは動作しません。")
                            : QStringLiteral("最新版をダウンロードできます");
    newer.actionCaption = QStringLiteral("最新版を入手");
    newer.cancelCaption = QStringLiteral("今はしない");
    if (Desktop::messageDialog(newer) == Desktop::Choice::Action)
        Desktop::openUrl(Hosts::current().productPage());
}
