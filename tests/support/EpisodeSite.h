#pragma once

#include "ScriptedDesktop.h"
#include "TestServer.h"
#include "TestWindow.h"
#include "Waits.h"

#include "app/Hosts.h"
#include "download/DownloadPlan.h"
#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

// The episode run's surroundings: a TLS server on 127.0.0.1 for the site's
// text download, answering each episode by the number in its "no" query item,
// and one for the PDF host, both used as hosts; a main window logged in, with
// an empty download folder of its own, the download-list check off and no
// synopsis file asked for; the dialogs answered by a ScriptedDesktop.
struct EpisodeSite
{
    static inline const QString LoginCookie = QStringLiteral("userl=abc");

    QTemporaryDir downloads;
    ScriptedDesktop desktop;
    TestServer site;
    TestServer pdfHost;
    std::unique_ptr<TestWindow> window;

    // Asked at each episode request: an answer other than the episode's text
    // (a failure, a silence), or none for the text.
    std::function<std::optional<TestServer::Reply>(int number)> fault;
    // The text the site sends for an episode.
    std::function<QByteArray(int number)> body = &EpisodeSite::episodeBody;
    // What the PDF host sends for any request.
    QByteArray pdfBytes;

    static QByteArray episodeBody(int number) { return QStringLiteral("第%1話の本文").arg(number).toUtf8(); }

    // The episode number a request asks for (0 without one).
    static int episodeNumber(const QByteArray &request)
    {
        const QUrl url(QString::fromUtf8(request.split(' ').value(1)));
        return QUrlQuery(url).queryItemValue(QStringLiteral("no")).toInt();
    }

    bool start()
    {
        const TestCertificate &tls = certificate();
        if (tls.isNull() || !downloads.isValid() || !site.listenTls(tls) || !pdfHost.listenTls(tls))
            return false;
        site.setHandler([this](const QByteArray &request) {
            const int number = episodeNumber(request);
            if (fault) {
                if (std::optional<TestServer::Reply> reply = fault(number))
                    return *reply;
            }
            return TestServer::Reply{
                {TestServer::answer("HTTP/1.1 200 OK", {"Content-Type: text/plain"}, body(number))}};
        });
        pdfHost.setHandler([this](const QByteArray &) {
            return TestServer::Reply{
                {TestServer::answer("HTTP/1.1 200 OK", {"Content-Type: application/pdf"}, pdfBytes)}};
        });
        Hosts hosts;
        hosts.general = site.hostPort();
        hosts.pdf = pdfHost.hostPort();
        Hosts::set(hosts);

        window = std::make_unique<TestWindow>();
        *Pref = prefa();
        Pref->DLFolder = downloads.path();
        Pref->NarouCookie = LoginCookie;
        window->DownloadListCheckTimer->setMode(ModeTimer::Off);
        window->CheckBox1->setChecked(false);
        return true;
    }

    ~EpisodeSite()
    {
        window.reset();
        Hosts::set(Hosts());
    }

    // One certificate for every server of the program, made and trusted on
    // first use; kept to the program's end.
    static const TestCertificate &certificate()
    {
        static const TestCertificate *const made = [] {
            auto *fresh = new TestCertificate(TestCertificate::make());
            if (!fresh->isNull())
                fresh->trustByDefault();
            return fresh;
        }();
        return *made;
    }
};

// The base of a test object whose test functions each start from a fresh
// EpisodeSite: init() calls startEpisodeSite(), cleanup() endEpisodeSite(),
// and the test functions reach the parts through the pointers.
class EpisodeSiteTest
{
protected:
    static inline const QString Ncode = QStringLiteral("n0001aa");
    static inline const QString Title = QStringLiteral("テスト小説");
    static inline const QString Writer = QStringLiteral("作者Ａ");

    EpisodeSite *episodeSite = nullptr;
    TestServer *site = nullptr;
    TestServer *pdfHost = nullptr;
    ScriptedDesktop *desktop = nullptr;
    QTemporaryDir *downloads = nullptr;
    TestWindow *window = nullptr;

    bool startEpisodeSite()
    {
        m_episodeSite = std::make_unique<EpisodeSite>();
        episodeSite = m_episodeSite.get();
        site = &m_episodeSite->site;
        pdfHost = &m_episodeSite->pdfHost;
        desktop = &m_episodeSite->desktop;
        downloads = &m_episodeSite->downloads;
        if (!m_episodeSite->start())
            return false;
        window = m_episodeSite->window.get();
        return true;
    }

    void endEpisodeSite()
    {
        window = nullptr;
        m_episodeSite.reset();
        episodeSite = nullptr;
        site = nullptr;
        pdfHost = nullptr;
        desktop = nullptr;
        downloads = nullptr;
    }

    // "第1話", "第2話", … for the rows of a novel of that many episodes.
    static QStringList partTitles(int episodes)
    {
        QStringList titles;
        for (int i = 1; i <= episodes; ++i)
            titles << QStringLiteral("第%1話").arg(i);
        return titles;
    }

    // What the page readers leave for a novel: a row per part title, the
    // text-download form (its action on the site, one option in each menu)
    // and the novel's fields.
    void loadNovel(const QStringList &parts, const QString &ncode = Ncode, const QString &title = Title,
                   const QString &writer = Writer)
    {
        window->Listbox1->deleteAllRows();
        for (int i = 0; i < parts.size(); ++i)
            window->Listbox1->addRow({QString(), QString::number(i + 1), parts.at(i)});
        window->p_DownloadHost =
            QStringLiteral("https://") + site->hostPort() + QStringLiteral("/txtdownload/dlstart/ncode/1234/");
        window->p_hankaku = {QStringLiteral("0")};
        window->p_code = {QStringLiteral("utf-8")};
        window->p_kaigyou = {QStringLiteral("crlf")};
        for (QComboBox *popup : {window->PopupMenu1, window->PopupMenu2, window->PopupMenu3}) {
            popup->clear();
            popup->addItem(QStringLiteral("a"));
            popup->setCurrentIndex(0);
        }
        window->p_ncode = ncode;
        window->p_NovelTitle = title;
        window->p_WriterName = writer;
        window->p_DownloadCompleteCheck = false;
        window->PushButton1->setEnabled(true);
    }

    QString novelFolder(const QString &title = Title) const
    {
        return QDir(downloads->path()).filePath(Writer + u'/' + title);
    }

    // Where an episode's file goes under the plain file name.
    QString episodeFile(int number, const QString &title = Title) const
    {
        return QDir(novelFolder(title)).filePath(window->MP_FileName(DownloadPlan::fiveDigits(QString::number(number)),
                                                                     QString(), 0, false));
    }

    // A file's bytes; empty when it cannot be read.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The episode numbers asked of the site, in order.
    QList<int> requestedEpisodes() const
    {
        QList<int> numbers;
        for (const QByteArray &request : site->requests)
            numbers << EpisodeSite::episodeNumber(request);
        return numbers;
    }

    // Runs the event loop until the status line reads `status` (20 seconds at
    // most; the test function fails otherwise).
    void waitForStatus(const QString &status) const
    {
        QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), status, MustComeMs);
    }

private:
    std::unique_ptr<EpisodeSite> m_episodeSite;
};
