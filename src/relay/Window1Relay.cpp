#include "mainwindow/Window1.h"

#include "app/Desktop.h"
#include "download/DownloadTexts.h"
#include "mainwindow/ModeTimer.h"
#include "mainwindow/TCPSocket.h"
#include "relay/RelayClient.h"
#include "relay/RelayCodec.h"
#include "relay/RelayLobby.h"
#include "relay/RelayServer.h"
#include "relay/RelayTiming.h"

#include <QCheckBox>
#include <QLabel>
#include <QSaveFile>
#include <QTcpSocket>

// Relay between two running copies: the server copy fetches adult-host pages
// and episode texts for the client copy.

namespace {

QString captionWaiting() { return QStringLiteral("待機モード"); }
QString captionListening() { return QStringLiteral("接続待機モード"); }
QString captionServing() { return QStringLiteral("サーバーモード"); }
QString captionLinked() { return QStringLiteral("クライアントモード"); }
QString captionStopped() { return QStringLiteral("停止"); }

QString noAnswerMessage() { return QStringLiteral("中継サーバーから応答がありません"); }
QString lostMessage() { return QStringLiteral("中継サーバーとの接続が切れました"); }
QString notFetchedMessage() { return QStringLiteral("中継サーバーが本文を取得できませんでした"); }
QString fileErrorMessage() { return QStringLiteral("Error accessing file."); }

} // namespace

RelayServer *Window1::relayServer()
{
    if (!m_relayServer) {
        relayServe(new RelayServer(this));
        connect(TCPSocket1, &TCPSocket::BytesWritten, this,
                [this] { m_relayServer->written(TCPSocket1->BytesToWrite()); });
        // A newcomer waits for its handshake beside a client that has not
        // confirmed or is idle, never beside one that is being served.
        TCPSocket1->setOverflow(
            [this](QTcpSocket *newcomer) { return m_relayServer->givesWay() && relayLobby()->take(newcomer); });
    }
    return m_relayServer;
}

void Window1::relayServe(RelayServer *session)
{
    if (RelayServer *old = m_relayServer) {
        old->disconnect(this);
        old->end();
        old->deleteLater();
    }
    m_relayServer = session;
    session->setParent(this);
    connect(session, &RelayServer::send, this, [this](const QByteArray &bytes) {
        if (TCPSocket1->IsConnected())
            TCPSocket1->Write(bytes);
        m_relayServer->written(TCPSocket1->BytesToWrite());
    });
    connect(session, &RelayServer::confirmed, this, [this] {
        relayLobby()->clear(); // one client served at a time
        p_Ton = 1;
        CheckBox12->setText(captionServing());
    });
    connect(session, &RelayServer::refused, this, [this] {
        TCPSocket1->Close();
        relayServerLost();
    });
}

RelayLobby *Window1::relayLobby()
{
    if (!m_relayLobby) {
        // The first newcomer to confirm takes the slot of a client that has
        // not confirmed or is idle; that client is dropped.
        m_relayLobby = new RelayLobby([this](QTcpSocket *socket, RelayServer *session) {
            if (!TCPSocket1->IsListening() || !relayServer()->givesWay())
                return false;
            TCPSocket1->serve(socket);
            relayServe(session);
            p_Ton = 1;
            CheckBox12->setText(captionServing());
            return true;
        }, this);
    }
    return m_relayLobby;
}

RelayClient *Window1::relayClient()
{
    if (!m_relayClient) {
        m_relayClient = new RelayClient(this);
        connect(m_relayClient, &RelayClient::helloAnswered, this, [this] {
            TCPSocket2->Write(Relay::modeConfirm());
            p_Ton = 2;
            CheckBox12->setText(captionLinked());
        });
        connect(m_relayClient, &RelayClient::pageArrived, this, &Window1::relayPageArrived);
        connect(m_relayClient, &RelayClient::textArrived, this, &Window1::relayTextArrived);
        connect(m_relayClient, &RelayClient::timedOut, this, [this](bool handshake) {
            if (!handshake) {
                relayEndRun(noAnswerMessage());
                return;
            }
            TCPSocket2->Close();
            relayClientLost(false);
            Desktop::messageBox(noAnswerMessage());
        });
        connect(m_relayClient, &RelayClient::refused, this, [this](bool wasWaiting) {
            TCPSocket2->Close();
            relayClientLost(wasWaiting);
        });
    }
    return m_relayClient;
}

// ---- Server role ----

void Window1::ServerTimer1_Run()
{
    p_Ton = 0;
    relayServer()->end();
    relayLobby()->clear();
    TCPSocket1->Close();
    if (Relay::timing().listenPort >= 0)
        TCPSocket1->Port = Relay::timing().listenPort;
    if (!TCPSocket1->Listen()) {
        // Said once; the next server command tries again.
        CheckBox12->setText(captionWaiting());
        Desktop::messageBox(QStringLiteral("ポート %1 で接続を待てませんでした").arg(TCPSocket1->Port));
        return;
    }
    CheckBox12->setChecked(true);
    CheckBox12->setText(captionListening());
}

void Window1::TCPSocket1_Connected()
{
    p_Ton = 0;
    CheckBox12->setText(captionListening());
    relayServer()->begin();
}

void Window1::TCPSocket1_DataReceived()
{
    relayServer()->receive(TCPSocket1->ReadAll());
}

void Window1::TCPSocket1_Error(int)
{
    relayServerLost();
}

void Window1::relayServerLost()
{
    relayServer()->end();
    relayLobby()->clear();
    p_Ton = 0;
    CheckBox12->setText(captionWaiting());
    ServerTimer1->reset();
}

void Window1::MP_TonTCP1(const QString &message)
{
    relayServer()->handle(message.toUtf8());
}

// Both answers carry the fetched bytes unchanged (a PDF edition is not text).
void Window1::MP_TonMain(const QByteArray &page)
{
    if (TCPSocket1->IsConnected())
        TCPSocket1->Write(Relay::pageAnswer(page));
}

void Window1::MP_TonDLText(const QByteArray &body)
{
    if (TCPSocket1->IsConnected())
        TCPSocket1->Write(Relay::textAnswer(body));
}

void Window1::CheckBox12_ValueChanged()
{
    if (CheckBox12->isChecked())
        return;
    ServerTimer1->setMode(ModeTimer::Off); // a listen still to come is off too
    relayServer()->end();
    relayLobby()->clear();
    TCPSocket1->Close();
    const bool waiting = relayClient()->isWaiting();
    relayClient()->end();
    TCPSocket2->Close();
    p_Ton = 0;
    CheckBox12->setText(captionStopped());
    if (waiting)
        relayEndRun(lostMessage());
    p_TonDLFile.clear();
}

// ---- Client role ----

void Window1::TCPSocket2_Connected()
{
    // A new connection (the client command given again) never answers what
    // was asked on the old one.
    const bool waiting = relayClient()->isWaiting();
    relayClient()->begin();
    TCPSocket2->Write(Relay::hello());
    relayClient()->sent(RelayClient::Request::Hello);
    if (waiting)
        relayEndRun(lostMessage());
}

void Window1::TCPSocket2_DataReceived()
{
    relayClient()->receive(TCPSocket2->ReadAll());
}

void Window1::TCPSocket2_Error(int)
{
    // An answer that came whole just before the close is still delivered.
    relayClient()->receive(TCPSocket2->ReadAll());
    relayClient()->finish();
    relayClientLost(relayClient()->isWaiting());
}

void Window1::relayClientLost(bool wasWaiting)
{
    relayClient()->end();
    p_Ton = 0;
    CheckBox12->setText(captionWaiting());
    if (wasWaiting)
        relayEndRun(lostMessage());
    p_TonDLFile.clear();
}

void Window1::MP_TonTCP2(const QString &message)
{
    relayClient()->handle(message.toUtf8());
}

bool Window1::MP_TonSendPageFetch(const QString &cookie, const QString &url)
{
    if (p_Ton != 2 || !TCPSocket2->IsConnected())
        return false;
    TCPSocket2->Write(Relay::pageFetchRequest(cookie.toUtf8(), url.toUtf8()));
    relayClient()->sent(RelayClient::Request::Page);
    return true;
}

bool Window1::MP_TonSendTextFetch(const QString &url, const QString &cookie, const QString &file)
{
    if (p_Ton != 2 || !TCPSocket2->IsConnected())
        return false;
    p_TonDLFile = file;
    TCPSocket2->Write(Relay::textFetchRequest(url.toUtf8(), cookie.toUtf8()));
    relayClient()->sent(RelayClient::Request::Text);
    return true;
}

void Window1::relayPageArrived(const QByteArray &page)
{
    const QString text = QString::fromUtf8(page);
    // The same rule as a page fetched here: the form reader itself reports a
    // page that holds no text-download form, so the run never waits for one.
    if (!p_DownloadPageCheck)
        MP_MainPageSource(text);
    else
        MP_InFormSoce(text);
}

void Window1::relayTextArrived(const QByteArray &body)
{
    const QString file = p_TonDLFile;
    p_TonDLFile.clear();
    if (file.isEmpty() || !p_DownloadStartCheck)
        return; // the download was cancelled meanwhile: it stays cancelled
    if (body.isEmpty()) {
        relayEndRun(notFetchedMessage());
        return;
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit()) {
        relayEndRun(fileErrorMessage());
        return;
    }
    // The PDF edition is kept exactly as received.
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        MP_AozoraHenkan(file);
    NextTimer->setMode(ModeTimer::Single);
}

void Window1::relayEndRun(const QString &message)
{
    p_TonDLFile.clear();
    // The run ends like any failed fetch, done marks kept: a batch skips the
    // novel and goes on with the next (its status line keeps the failure).
    MP_RunFailed(p_AutoDownloadCheck ? DownloadTexts::ErrorPrefix + message : message, message);
}
