#include "FakeSite.h"

#include "app/Hosts.h"
#include "util/ZenHan.h"

#include <QHostAddress>
#include <QPointer>
#include <QSocketNotifier>
#include <QSslSocket>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>

namespace {

// Every role start() opens a listener for, in this order.
constexpr FakeSite::Role AllRoles[] = {FakeSite::Role::General, FakeSite::Role::Adult, FakeSite::Role::Api,
                                       FakeSite::Role::Pdf,     FakeSite::Role::Login, FakeSite::Role::Second,
                                       FakeSite::Role::Maker};

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// Reason phrase for the status line; any other status gets the generic "Status", and the number
// still appears before it.
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Falls back to UTF-8 when this Qt build has no encoder by that name, so the answer is never empty
// for non-empty text.
QByteArray encodeAs(const QString &text, const char *name)
{
    QStringEncoder encoder(name);
    return encoder.isValid() ? QByteArray(encoder(text)) : text.toUtf8();
}

} // namespace

// ---- Request and response ----

QString FakeSite::Request::path() const
{
    // The target up to, but not including, the first '?'; the whole target when there is none.
    const qsizetype mark = target.indexOf(QLatin1Char('?'));
    return mark < 0 ? target : target.left(mark);
}

// Empty both without a query and without the key; an item present with an empty value also gives
// empty.
QString FakeSite::Request::query(const QString &key) const
{
    const qsizetype mark = target.indexOf(QLatin1Char('?'));
    if (mark < 0)
        return {};
    const QUrlQuery query(target.mid(mark + 1));
    if (!query.hasQueryItem(key))
        return {};
    // The value is taken still encoded so that '+' can become a space before decoding, while a
    // literal "%2B" survives it: "a+b%2B" gives "a b+". Decoding reads the bytes as UTF-8.
    QString value = query.queryItemValue(key, QUrl::FullyEncoded);
    value.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(value.toLatin1());
}

// Header names compare without case; this tells a missing header apart from one whose value is
// empty, which header() cannot.
bool FakeSite::Request::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// The first header of that name wins; empty when none matches.
QByteArray FakeSite::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

FakeSite::Response FakeSite::Response::html(const QString &text, int status)
{
    return bytes(text.toUtf8(), "text/html; charset=UTF-8", status);
}

// Sets Content-Type as the only header; callers append others afterwards, as the text download and
// the login do.
FakeSite::Response FakeSite::Response::bytes(const QByteArray &body, const QByteArray &contentType, int status)
{
    Response response;
    response.status = status;
    response.headers = {{"Content-Type", contentType}};
    response.body = body;
    return response;
}

// ---- Listening: one port per host, plain or TLS by the first byte ----

class FakeSite::Listener : public QTcpServer
{
public:
    // Parented to the FakeSite, so the listener lives as long as the site does.
    Listener(FakeSite *owner, Role role) : QTcpServer(owner), m_owner(owner), m_role(role) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // Wait for the first byte without taking it, then hand the
        // descriptor to a plain or a TLS socket.
        auto *notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        // The notifier is disabled and released on its first activation, so each descriptor is
        // judged once.
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier, descriptor] {
            notifier->setEnabled(false);
            notifier->deleteLater();
            unsigned char first = 0;
            // MSG_PEEK leaves the byte in the kernel buffer, so the socket made below still reads
            // it, and for TLS the handshake sees its full first record.
            const ssize_t got = ::recv(int(descriptor), &first, 1, MSG_PEEK | MSG_DONTWAIT);
            // Nothing to peek (the peer closed or the read failed): the descriptor is closed and
            // no socket is made for it.
            if (got <= 0) {
                ::close(int(descriptor));
                return;
            }
            // A TLS connection opens with a handshake record, whose first byte is 0x16; anything
            // else is read as plain HTTP on the same port.
            const bool tls = first == 0x16;
            QTcpSocket *socket = tls ? new QSslSocket(this) : new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
            // adopt() connects readyRead before encryption starts, so no decrypted bytes arrive
            // before the handler is in place.
            m_owner->adopt(socket, m_role, tls);
            if (tls) {
                auto *ssl = static_cast<QSslSocket *>(socket);
                ssl->setLocalCertificate(m_owner->m_certificate.certificate);
                ssl->setPrivateKey(m_owner->m_certificate.key);
                // The server side asks no certificate of the client.
                ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
                ssl->startServerEncryption();
            }
        });
    }

private:
    FakeSite *m_owner;
    Role m_role;
};

FakeSite::FakeSite(QObject *parent) : QObject(parent)
{
    // The value/label pairs of the three download-form menus; downloadFormPage() renders them, and
    // episodeAnswer() acts on the values "1"–"3", "utf-16", "sjis", "euc", "jis", "crlf" and "cr",
    // leaving the text as it is for the rest.
    hankakuOptions = {{QStringLiteral("0"), QStringLiteral("そのままにする")},
                      {QStringLiteral("1"), QStringLiteral("数字のみ全角に変更")},
                      {QStringLiteral("2"), QStringLiteral("アルファベットのみ全角に変更")},
                      {QStringLiteral("3"), QStringLiteral("数字とアルファベットを全角に変更")}};
    codeOptions = {{QStringLiteral("utf-8"), QStringLiteral("UTF-8")},
                   {QStringLiteral("utf-16"), QStringLiteral("Unicode(UTF-16LE)")},
                   {QStringLiteral("sjis"), QStringLiteral("SHIFT_JIS")},
                   {QStringLiteral("euc"), QStringLiteral("EUC-JP")},
                   {QStringLiteral("jis"), QStringLiteral("JIS")}};
    kaigyoOptions = {{QStringLiteral("crlf"), QStringLiteral("CR+LF")},
                     {QStringLiteral("cr"), QStringLiteral("CR")},
                     {QStringLiteral("lf"), QStringLiteral("LF")}};
}

FakeSite::~FakeSite() = default;

// Returns false at the first failure; listeners made before it stay owned by the site and are
// freed with it.
bool FakeSite::start()
{
    m_certificate = TestCertificate::make();
    if (m_certificate.isNull())
        return false;
    // The certificate is trusted before any listener opens, so TLS clients of the program accept
    // the fake hosts from the first connection.
    m_certificate.trustByDefault();
    for (Role role : AllRoles) {
        auto *listener = new Listener(this, role);
        // Port 0 lets the system choose a free port; the chosen one is kept in m_ports under the
        // role's number.
        if (!listener->listen(QHostAddress::LocalHost, 0))
            return false;
        m_listeners.append(listener);
        m_ports.insert(int(role), listener->serverPort());
    }
    return true;
}

QString FakeSite::host(Role role) const
{
    // A role with no recorded port gives port 0.
    return QStringLiteral("127.0.0.1:") + QString::number(m_ports.value(int(role)));
}

QString FakeSite::url(Role role, const QString &path, bool secure) const
{
    return (secure ? QStringLiteral("https://") : QStringLiteral("http://")) + host(role) + path;
}

void FakeSite::useAsHosts() const
{
    Hosts hosts;
    hosts.general = host(Role::General);
    hosts.adult = host(Role::Adult);
    // Addresses are told apart by "." + domain + "/"; with numeric hosts the
    // tail of the adult host plays the domain, so "https://<adult>/..." holds it.
    hosts.domain = QStringLiteral("0.0.1:") + QString::number(m_ports.value(int(Role::Adult)));
    hosts.api = host(Role::Api);
    hosts.login = host(Role::Login);
    hosts.pdf = host(Role::Pdf);
    hosts.siteTop = url(Role::General, QStringLiteral("/"));
    hosts.adultTop = url(Role::Adult, QStringLiteral("/"));
    hosts.second = host(Role::Second);
    hosts.maker = host(Role::Maker);
    Hosts::set(hosts);
}

// ---- Model ----

FakeSite::Novel &FakeSite::addNovel(const Novel &novel)
{
    // The returned reference stays valid only until novels is changed again.
    novels.append(novel);
    return novels.last();
}

const FakeSite::Novel *FakeSite::novel(const QString &ncode) const
{
    // First match wins: the ncode without case, or the workId exactly; an empty ncode matches
    // nothing, even a novel whose workId is empty.
    for (const Novel &n : novels)
        if (!ncode.isEmpty() && (n.ncode.compare(ncode, Qt::CaseInsensitive) == 0 || n.workId == ncode))
            return &n;
    return nullptr;
}

FakeSite::Novel FakeSite::sampleNovel(const QString &ncode, int textId, int episodes)
{
    Novel novel;
    // Kept in lower case, as the pages link it; apiJson() reports it in capitals.
    novel.ncode = ncode.toLower();
    novel.textId = textId;
    novel.title = QStringLiteral("テスト小説 ") + ncode;
    novel.writer = QStringLiteral("作者A");
    novel.story = QStringLiteral("一行目のあらすじ\n二行目のあらすじ");
    novel.keyword = QStringLiteral("ファンタジー テスト");
    novel.globalPoint = 100;
    // Each text holds ruby and annotation marks for the tests of their conversion; the last two
    // episode fields stay empty.
    for (int i = 1; i <= episodes; ++i)
        novel.episodes.append({QStringLiteral("第%1話").arg(i),
                               QStringLiteral("本文%1の一行目\n《ルビ》と［＃注記］\n").arg(i), QString(), QString()});
    return novel;
}

// ---- Pages ----

QString FakeSite::mainPage(const Novel &n) const
{
    // Links point at the host the novel lives on, adult or general.
    const QString hostName = host(n.adult ? Role::Adult : Role::General);
    // The synopsis is escaped before its line breaks become "<br />", so the inserted tags are not
    // escaped.
    QString story = esc(n.story);
    story.replace(QLatin1Char('\n'), QStringLiteral("<br />\n"));
    QString index;
    QString chapter;
    for (int i = 0; i < n.episodes.size(); ++i) {
        const Episode &e = n.episodes.at(i);
        // A heading is written only where a non-empty chapter differs from the last heading:
        // chapters A, "", A, B give headings A and B, since an empty chapter does not reset the
        // last one.
        if (!e.chapter.isEmpty() && e.chapter != chapter) {
            chapter = e.chapter;
            index += QStringLiteral(" <div class=\"chapter_title\">%1</div>\n").arg(esc(chapter));
        }
        // Episode links are 1-based, "/<ncode>/1/" for the first, the same numbering the text
        // download's "no" uses.
        index += QStringLiteral("<dl class=\"novel_sublist2\">\n<dd class=\"subtitle\">\n<a href=\"/%1/%2/\">%3</a>\n"
                                "</dd>\n<dt class=\"long_update\">\n2021/05/03 23:44</dt>\n</dl>\n")
                     .arg(n.ncode)
                     .arg(i + 1)
                     .arg(esc(e.subtitle));
    }
    // The text-download entry uses the textId on the novel's own host, the id novelHost() looks
    // novels up by.
    const QString txt = QStringLiteral("https://") + hostName + QStringLiteral("/txtdownload/top/ncode/") +
                        QString::number(n.textId) + QLatin1Char('/');
    // The multi-argument arg() replaces %1–%8 in one pass, so %1 fills both title places, and a
    // '%' inside a value is not read as a marker.
    return QStringLiteral(
               "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />\n"
               "<title>%1</title>\n</head>\n<body onload=\"initRollovers();\">\n"
               "<div id=\"novel_header\">\n<ul id=\"head_nav\">\n"
               "<li><a href=\"https://%2/%3/\" class=\"menu\" target=\"_blank\">縦書きPDF</a></li>\n</ul>\n</div>\n"
               "<div id=\"container\">\n<div id=\"novel_contents\">\n<div id=\"novel_color\">\n\n"
               "<p class=\"novel_title\">%1</p>\n\n"
               "<div class=\"novel_writername\">\n作者：<a href=\"https://mypage.example/%4/\">%5</a>\n"
               "</div><!--novel_writername-->\n\n"
               "<div id=\"novel_ex\">%6\n</div>\n\n"
               "<div class=\"index_box\">\n%7</div><!--index_box-->\n\n</div><!--novel_color-->\n"
               "<div id=\"novel_footer\">\n<ul class=\"undernavi\">\n"
               "<li><a href=\"%8\" onclick=\"javascript:window.open('%8','a','width=600,height=450'); "
               "return false;\">TXTダウンロード</a></li>\n</ul>\n</div><!--novel_footer-->\n"
               "</div><!--novel_contents-->\n</div><!--container-->\n</body></html>\n")
        .arg(esc(n.title), host(Role::Pdf), n.ncode, n.writerId, esc(n.writer), story, index, txt);
}

QString FakeSite::downloadFormPage(const Novel &n) const
{
    // Builds one <select> whose option values are what the GET form sends; labels are escaped,
    // values are not.
    auto select = [](const QString &name, const QList<QPair<QString, QString>> &options) {
        QString text = QStringLiteral("<select name=\"%1\">\n").arg(name);
        for (const auto &option : options)
            text += QStringLiteral("<option value=\"%1\">%2</option>\n").arg(option.first, esc(option.second));
        return text + QStringLiteral("</select>\n");
    };
    // Episode options are numbered from 1 and labelled with the subtitles.
    QList<QPair<QString, QString>> episodes;
    for (int i = 0; i < n.episodes.size(); ++i)
        episodes.append({QString::number(i + 1), n.episodes.at(i).subtitle});
    // The form's action is relative to this host and uses GET, so the choices arrive as the no,
    // hankaku, code and kaigyo query items novelHost() reads.
    return QStringLiteral("<html>\n<head>\n<meta charset=\"UTF-8\">\n<title>TXTダウンロード</title>\n</head>\n<body>\n"
                          "<div id=\"contents\">\n<h1>%1</h1>\n"
                          "<form action=\"/txtdownload/dlstart/ncode/%2/\" method=\"get\" name=\"dl\">\n"
                          "<p>ダウンロードする部分</p>\n%3<p>半角文字</p>\n%4<p>文字コード</p>\n%5<p>改行コード</p>\n%6"
                          "<input type=\"submit\" value=\"ダウンロード\" />\n</form>\n</div>\n</body>\n</html>\n")
        .arg(esc(n.title), QString::number(n.textId), select(QStringLiteral("no"), episodes),
             select(QStringLiteral("hankaku"), hankakuOptions), select(QStringLiteral("code"), codeOptions),
             select(QStringLiteral("kaigyo"), kaigyoOptions));
}

// ---- API ----

QByteArray FakeSite::phpJsonString(const QString &text)
{
    QByteArray out = "\"";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20 || u > 0x7e)
                out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
            else
                out += char(u);
        }
    }
    return out + "\"";
}

QByteArray FakeSite::apiJson(const QList<const Novel *> &records) const
{
    // allcount is the number of records sent, as no paging is modelled.
    QByteArray out = "[{\"allcount\":" + QByteArray::number(records.size()) + "}";
    for (const Novel *n : records) {
        const qint64 length = n->totalLength();
        out += ",{\"title\":" + phpJsonString(n->title);
        out += ",\"ncode\":" + phpJsonString(n->ncode.toUpper());
        // The writerId is inserted unquoted, to read as a JSON number.
        out += ",\"userid\":" + n->writerId.toUtf8();
        out += ",\"writer\":" + phpJsonString(n->writer);
        out += ",\"story\":" + phpJsonString(n->story);
        // Adult records carry nocgenre; general ones carry biggenre as the hundreds of genre
        // (genre 101 gives biggenre 1) beside genre itself.
        if (n->adult)
            out += ",\"nocgenre\":" + QByteArray::number(n->genre);
        else
            out += ",\"biggenre\":" + QByteArray::number(n->genre / 100) + ",\"genre\":" + QByteArray::number(n->genre);
        out += ",\"gensaku\":\"\",\"keyword\":" + phpJsonString(n->keyword);
        // The four date fields all repeat updatedAt.
        out += ",\"general_firstup\":" + phpJsonString(n->updatedAt);
        out += ",\"general_lastup\":" + phpJsonString(n->updatedAt);
        out += ",\"novel_type\":1,\"end\":" + QByteArray::number(n->end);
        // general_all_no is the episode count and length the novel's totalLength().
        out += ",\"general_all_no\":" + QByteArray::number(n->episodes.size());
        out += ",\"length\":" + QByteArray::number(length);
        out += ",\"global_point\":" + QByteArray::number(n->globalPoint);
        out += ",\"novelupdated_at\":" + phpJsonString(n->updatedAt);
        out += ",\"updated_at\":" + phpJsonString(n->updatedAt) + "}";
    }
    return out + "]";
}

QByteArray FakeSite::gzip(const QByteArray &data)
{
    z_stream stream{};
    // 15 + 16 asks zlib for a gzip wrapper rather than a raw zlib stream; the result is empty when
    // setup fails.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // The bound plus slack leaves room for the whole stream, so one Z_FINISH call is meant to end
    // it; anything short of Z_STREAM_END gives an empty answer.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size())) + 32), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

FakeSite::Response FakeSite::api(const Request &request) const
{
    const QString path = request.path();
    // Paths under neither API prefix get a 404.
    const bool adultApi = path.startsWith(QStringLiteral("/novel18api/api"));
    if (!adultApi && !path.startsWith(QStringLiteral("/novelapi/api")))
        return Response::html(QStringLiteral("not found"), 404);
    QList<const Novel *> found;
    const QString ncode = request.query(QStringLiteral("ncode"));
    const QStringList words = request.query(QStringLiteral("word")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList notWords =
        request.query(QStringLiteral("notword")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const Novel &n : novels) {
        // Only novels of this API's kind and without a workId are ever listed.
        if (n.adult != adultApi || !n.workId.isEmpty())
            continue;
        // An ncode item is a hyphen-separated list matched without case, and it bypasses the word
        // filters: "n1-n2" lists both novels.
        if (!ncode.isEmpty()) {
            if (ncode.split(QLatin1Char('-')).contains(n.ncode, Qt::CaseInsensitive))
                found.append(&n);
            continue;
        }
        // Fields are joined with newlines, so a word with no newline matches inside one field and
        // never across two.
        const QString all = n.title + QLatin1Char('\n') + n.story + QLatin1Char('\n') + n.writer +
                            QLatin1Char('\n') + n.keyword + QLatin1Char('\n') + n.ncode;
        const auto holds = [&](const QString &w) { return all.contains(w, Qt::CaseInsensitive); };
        // Every word must appear and no excluded word may; with no words at all, every novel of
        // this API is listed.
        if (std::all_of(words.begin(), words.end(), holds) && std::none_of(notWords.begin(), notWords.end(), holds))
            found.append(&n);
    }
    // "hyoka" puts higher globalPoint first; the stable sort keeps ties in novels order, and any
    // other order keeps novels order.
    if (request.query(QStringLiteral("order")) == QStringLiteral("hyoka"))
        std::stable_sort(found.begin(), found.end(),
                         [](const Novel *a, const Novel *b) { return a->globalPoint > b->globalPoint; });
    const QByteArray json = apiJson(found);
    // Any non-empty gzip value compresses the answer and labels it as octet-stream; "gzip=" with
    // no value answers plain JSON.
    if (!request.query(QStringLiteral("gzip")).isEmpty())
        return Response::bytes(gzip(json), "application/octet-stream");
    return Response::bytes(json, "application/json; charset=utf-8");
}

// ---- Novel hosts ----

QByteArray FakeSite::episodeAnswer(const QString &text, const QString &hankaku, const QString &code,
                                   const QString &kaigyo)
{
    // Steps run in the order the site applies them: widening to full-width, then line breaks, then
    // encoding; "a\nb" with crlf and utf-16 becomes "a\r\nb" in UTF-16LE, 8 bytes.
    QString t = text;
    if (hankaku == QStringLiteral("1"))
        t = ZenHan::MG_HankakuToZenkakuSuji(t);
    else if (hankaku == QStringLiteral("2"))
        t = ZenHan::MG_HankakuToZenkakuAB(t);
    else if (hankaku == QStringLiteral("3"))
        t = ZenHan::MG_HankakuToZenkakuSujiAB(t);
    // "lf" and unknown values leave '\n' as it is.
    if (kaigyo == QStringLiteral("crlf"))
        t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    else if (kaigyo == QStringLiteral("cr"))
        t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    if (code == QStringLiteral("utf-16"))
        return encodeAs(t, "UTF-16LE");
    if (code == QStringLiteral("sjis"))
        return encodeAs(t, "Shift_JIS");
    if (code == QStringLiteral("euc"))
        return encodeAs(t, "EUC-JP");
    if (code == QStringLiteral("jis"))
        return encodeAs(t, "ISO-2022-JP");
    // "utf-8" and any unknown code answer UTF-8.
    return t.toUtf8();
}

FakeSite::Response FakeSite::novelHost(const Request &request) const
{
    const bool adultHost = request.role == Role::Adult;
    // "/txtdownload/top/ncode/12/" splits into four parts: txtdownload, top, ncode, 12.
    const QStringList parts = request.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Looks a novel up by textId among this host's kind only, skipping novels with a workId.
    auto byTextId = [&](const QString &id) -> const Novel * {
        for (const Novel &n : novels)
            if (n.adult == adultHost && n.workId.isEmpty() && QString::number(n.textId) == id)
                return &n;
        return nullptr;
    };
    if (parts.size() == 4 && parts.at(0) == QStringLiteral("txtdownload") && parts.at(2) == QStringLiteral("ncode")) {
        const Novel *n = byTextId(parts.at(3));
        if (!n)
            return Response::html(QStringLiteral("not found"), 404);
        if (parts.at(1) == QStringLiteral("top"))
            return Response::html(downloadFormPage(*n));
        if (parts.at(1) == QStringLiteral("dlstart")) {
            // A missing or non-numeric no reads as 0 and gets the 404, as does any number past the
            // last episode.
            const int no = request.query(QStringLiteral("no")).toInt();
            if (no < 1 || no > n->episodes.size())
                return Response::html(QStringLiteral("not found"), 404);
            Response r = Response::bytes(episodeAnswer(n->episodes.at(no - 1).text, request.query(QStringLiteral("hankaku")),
                                                       request.query(QStringLiteral("code")),
                                                       request.query(QStringLiteral("kaigyo"))),
                                         "text/plain");
            // The attachment is named after the lower-case ncode.
            r.headers.append({QByteArray("Content-Disposition"),
                               QByteArray("attachment; filename=\"") + n->ncode.toLatin1() + QByteArray(".txt\"")});
            return r;
        }
    }
    // A one-part path is a novel's main page, answered only on the host of its own kind.
    if (parts.size() == 1) {
        const Novel *n = novel(parts.at(0));
        if (n && n->adult == adultHost && n->workId.isEmpty())
            return Response::html(mainPage(*n));
    }
    // Every other path gets the site's error page with 404.
    return Response::html(QStringLiteral("<html><body>エラーが発生しました。</body></html>"), 404);
}

FakeSite::Response FakeSite::builtIn(const Request &request) const
{
    switch (request.role) {
    case Role::General:
    case Role::Adult:
        return novelHost(request);
    case Role::Api:
        return api(request);
    case Role::Second:
        return secondSite(request);
    case Role::Pdf: {
        const QStringList parts = request.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // "/<ncode>/main.pdf" answers for any novel novel() finds, by ncode or workId, and
        // whichever kind; the body is a minimal PDF whose title is that path part.
        if (parts.size() == 2 && parts.at(1) == QStringLiteral("main.pdf") && novel(parts.at(0)))
            return Response::bytes("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Title (" + parts.at(0).toLatin1() +
                                       ") >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n",
                                   "application/pdf");
        return Response::html(QStringLiteral("not found"), 404);
    }
    case Role::Login: {
        // Only a POST to that path is a login; its body is read as a URL-encoded form.
        if (request.method == "POST" && request.path() == QStringLiteral("/login/login/")) {
            const QUrlQuery form(QString::fromUtf8(request.body));
            Response r = Response::html(QStringLiteral("<html><body>ログイン</body></html>"));
            // Wrong credentials still answer 200 with the page, only without the three cookies;
            // loginCookie carries a far expiry so it persists.
            if (form.queryItemValue(QStringLiteral("narouid"), QUrl::FullyDecoded) == loginId &&
                form.queryItemValue(QStringLiteral("pass"), QUrl::FullyDecoded) == loginPassword) {
                const QByteArray name = "Set-Cookie";
                r.headers.append(qMakePair(name, QByteArray("ses=abc; path=/")));
                r.headers.append(qMakePair(name, loginCookie.toUtf8() + "; expires=Fri, 01-Jan-2100 00:00:00 GMT; path=/"));
                r.headers.append(qMakePair(name, QByteArray("autologin=1; path=/")));
            }
            return r;
        }
        return Response::html(QStringLiteral("not found"), 404);
    }
    case Role::Maker:
        if (request.path() == QStringLiteral("/yomikago/update.html"))
            return Response::bytes(updateReply, "text/html");
        return Response::html(QStringLiteral("not found"), 404);
    }
    // Reached only for a role value outside the cases above.
    return Response::html(QStringLiteral("not found"), 404);
}

// ---- Routes, faults, log ----

void FakeSite::setRoute(const QString &pathPrefix, Handler handler)
{
    // A new handler replaces any earlier one on the same prefix, and a null handler only removes
    // it.
    m_routes.removeIf([&pathPrefix](const auto &route) { return route.first == pathPrefix; });
    if (!handler)
        return;
    m_routes.append({pathPrefix, std::move(handler)});
    // Longest prefix first, so with "/a" and "/a/b" a request for "/a/b/c" tries "/a/b" first; the
    // stable sort keeps equal lengths in insertion order.
    std::stable_sort(m_routes.begin(), m_routes.end(),
                     [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
}

void FakeSite::setFault(const QString &pathPrefix, const Fault &fault)
{
    // Faults are never replaced: several on one prefix are tried in the order they were set.
    m_faults.append({pathPrefix, fault});
}

void FakeSite::clearFaults()
{
    m_faults.clear();
}

QList<FakeSite::Request> FakeSite::requestsTo(Role role) const
{
    QList<Request> out;
    // In arrival order.
    for (const Request &r : log)
        if (r.role == role)
            out.append(r);
    return out;
}

// ---- Connections ----

void FakeSite::adopt(QTcpSocket *socket, Role role, bool tls)
{
    // Per-connection state lives in dynamic properties: the unparsed bytes, the listener's role
    // and whether TLS was seen.
    socket->setProperty("received", QByteArray());
    socket->setProperty("role", int(role));
    socket->setProperty("tls", tls);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
    // The socket is freed once the peer or answer() disconnects it.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void FakeSite::onReadable(QTcpSocket *socket)
{
    // Bytes left over from earlier reads are parsed together with the new ones.
    QByteArray received = socket->property("received").toByteArray() + socket->readAll();
    // Loops so that several requests in one read are each answered; a partial request waits for
    // more bytes.
    for (;;) {
        const qsizetype blank = received.indexOf("\r\n\r\n");
        if (blank < 0)
            break;
        Request request;
        request.role = Role(socket->property("role").toInt());
        request.tls = socket->property("tls").toBool();
        // Lines split on '\n' and are trimmed, which drops each '\r'.
        const QList<QByteArray> lines = received.left(blank).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = QString::fromUtf8(first.value(1));
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            // Lines with no colon, or one at their start, are skipped.
            if (colon <= 0)
                continue;
            const QByteArray name = lines.at(i).left(colon).trimmed();
            const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
            request.headers.append({name, value});
            // Without Content-Length the body is taken as empty.
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
            if (name.compare("host", Qt::CaseInsensitive) == 0)
                request.host = QString::fromUtf8(value);
        }
        // With the blank line at 116 and Content-Length 10, the request ends at 130; with only 125
        // bytes received the loop stops and the headers are parsed again on the next read.
        const qsizetype end = blank + 4 + length;
        if (received.size() < end)
            break;
        request.body = received.mid(blank + 4, length);
        received.remove(0, end);
        // Logged and signalled before answering, so even a stalled request appears in log and
        // requestReceived.
        log.append(request);
        emit requestReceived(request);
        answer(socket, request);
    }
    socket->setProperty("received", received);
}

void FakeSite::answer(QTcpSocket *socket, const Request &request)
{
    Response response;
    bool handled = false;
    for (auto &fault : m_faults) {
        // Faults match the whole target, query included; one whose times has reached 0 is spent,
        // and a negative times is never counted down, so it holds for good.
        if (!request.target.startsWith(fault.first) || fault.second.times == 0)
            continue;
        if (fault.second.times > 0)
            --fault.second.times;
        // A stall writes nothing, and the connection stays open until the peer gives up.
        if (fault.second.kind == Fault::Stall)
            return; // hold the connection open, say nothing
        if (fault.second.kind == Fault::Status) {
            response = Response::html(QStringLiteral("<html><body>error</body></html>"), fault.second.status);
            handled = true;
        } else {
            // Announce the whole body, send the first half, close.
            const Response whole = builtIn(request);
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(whole.body.size() + 100) +
                              "\r\n\r\n";
            socket->write(head + whole.body.left(whole.body.size() / 2));
            socket->flush();
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(30, socket, [guard] {
                if (guard)
                    guard->disconnectFromHost();
            });
            return;
        }
        // Only the first live matching fault acts on a request.
        break;
    }
    if (!handled) {
        for (const auto &route : m_routes) {
            if (!request.target.startsWith(route.first))
                continue;
            response = route.second(request);
            // A route answering status 0 declines, and the request moves to the next route and
            // finally to builtIn().
            if (response.status != 0) {
                handled = true;
                break;
            }
        }
    }
    if (!handled)
        response = builtIn(request);
    // Every answer states its length and Connection: close, and the socket is closed after the
    // flush, so one connection carries one answer.
    QByteArray text = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    for (const auto &h : response.headers)
        text += h.first + ": " + h.second + "\r\n";
    text += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(text + response.body);
    socket->flush();
    socket->disconnectFromHost();
}
