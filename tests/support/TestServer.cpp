#include "TestServer.h"
#include "Waits.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

TestCertificate TestCertificate::make()
{
    TestCertificate made;
    // The key and certificate are read back before returning, because the folder and both files
    // are removed when dir goes out of scope.
    QTemporaryDir dir;
    if (!dir.isValid())
        return made;
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                   QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath,
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    // A time-out, a crash or a non-zero exit leaves both members null, so isNull() reports the
    // failure.
    if (!openssl.waitForFinished(MustComeMs) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return made;
    QFile keyFile(keyPath);
    QFile certFile(certPath);
    if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly))
        return made;
    // Read as an elliptic-curve PEM key, matching the ec key that the req command was told to
    // make.
    made.key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    made.certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
    return made;
}

void TestCertificate::trustByDefault() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> authorities = configuration.caCertificates();
    // Checked first so that calling this twice does not list the certificate twice.
    if (!authorities.contains(certificate))
        authorities.append(certificate);
    configuration.setCaCertificates(authorities);
    // Only the process-wide default changes; a socket takes the default configuration when it is
    // created, so trust has to be set before the client under test makes its socket.
    QSslConfiguration::setDefaultConfiguration(configuration);
}

class TestServer::Listener : public QTcpServer
{
public:
    explicit Listener(TestServer *owner) : QTcpServer(owner), m_owner(owner) {}

    TestCertificate tls;
    bool alsoPlain = false;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // A null certificate means listen() was used, and every connection stays plain.
        if (tls.isNull()) {
            auto *socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
            m_owner->adopt(socket);
            return;
        }
        if (alsoPlain) {
            // A TLS client opens with a handshake record (0x16); anything
            // else is taken for plain HTTP. The byte is only peeked at.
            auto *notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, [this, notifier, descriptor] {
                // Disabled and scheduled for deletion on its first activation, so the peek runs
                // once per connection; deleteLater is used because the notifier is still emitting
                // this signal.
                notifier->setEnabled(false);
                notifier->deleteLater();
                char first = 0;
#ifdef Q_OS_WIN
                const auto peeked = ::recv(SOCKET(descriptor), &first, 1, MSG_PEEK);
#else
                const auto peeked = ::recv(int(descriptor), &first, 1, MSG_PEEK);
#endif
                // A failed peek or a closed connection (peeked not 1) takes the TLS path, as does
                // a first byte of 0x16.
                if (peeked == 1 && first != 0x16) {
                    auto *socket = new QTcpSocket(this);
                    socket->setSocketDescriptor(descriptor);
                    // Marks the socket so that onReadable also records its requests in
                    // plainRequests.
                    socket->setProperty("plain", true);
                    m_owner->adopt(socket);
                } else {
                    encrypted(descriptor);
                }
            });
            return;
        }
        encrypted(descriptor);
    }

private:
    void encrypted(qintptr descriptor)
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(tls.certificate);
        socket->setPrivateKey(tls.key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificates
        m_owner->adopt(socket);
        // Adopted before the handshake starts, so the readyRead connection is in place before any
        // decrypted request can arrive.
        socket->startServerEncryption();
    }

    TestServer *m_owner;
};

// The listener is a child of this server and is destroyed with it.
TestServer::TestServer(QObject *parent) : QObject(parent), m_listener(new Listener(this)) {}

TestServer::~TestServer() = default;

bool TestServer::listen()
{
    return m_listener->listen(QHostAddress::LocalHost, 0);
}

bool TestServer::listenTls(const TestCertificate &certificate)
{
    if (certificate.isNull())
        return false;
    // Stored before listening, since incomingConnection reads tls for every connection.
    m_listener->tls = certificate;
    return m_listener->listen(QHostAddress::LocalHost, 0);
}

bool TestServer::listenTlsAndPlain(const TestCertificate &certificate)
{
    m_listener->alsoPlain = true;
    return listenTls(certificate);
}

quint16 TestServer::port() const
{
    return m_listener->serverPort();
}

QString TestServer::hostPort() const
{
    return QStringLiteral("127.0.0.1:") + QString::number(port());
}

void TestServer::enqueue(const Reply &reply)
{
    m_replies.enqueue(reply);
}

TestServer::Reply TestServer::inPackets(const QByteArray &whole, qsizetype size, bool close)
{
    // Pieces start empty, close is as given and the pause between pieces is 1 ms.
    Reply reply{{}, close, 1};
    // Nothing to say, then the close: one empty piece, so that the reply
    // closes rather than staying silent.
    if (whole.isEmpty() && close)
        reply.pieces << QByteArray();
    // A size of zero or less gives one piece holding all the bytes, and std::max keeps the step at
    // least 1. Example: 10 bytes with size 4 give pieces of 4, 4 and 2 bytes.
    const qsizetype step = size > 0 ? size : std::max<qsizetype>(whole.size(), 1);
    for (qsizetype at = 0; at < whole.size(); at += step)
        reply.pieces << whole.mid(at, step);
    return reply;
}

QByteArray TestServer::answer(const QByteArray &statusLine, const QList<QByteArray> &headerLines,
                              const QByteArray &body)
{
    QByteArray text = statusLine + "\r\n";
    for (const QByteArray &line : headerLines)
        text += line + "\r\n";
    // The length counts body bytes only: for the body "ok" this line reads "Content-Length: 2",
    // followed by the blank line that ends the header.
    text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    return text + body;
}

void TestServer::adopt(QTcpSocket *socket)
{
    ++connectionCount;
    // Each socket keeps its unconsumed bytes in this property, because one request can arrive
    // across several reads.
    socket->setProperty("received", QByteArray());
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
    // The socket deletes itself once the peer leaves, which is why writePieces holds it through a
    // QPointer.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void TestServer::onReadable(QTcpSocket *socket)
{
    QByteArray received = socket->property("received").toByteArray() + socket->readAll();
    // Loops so that several requests arriving in one read are each answered; it stops at the first
    // incomplete one and stores it back for the next read.
    for (;;) {
        const qsizetype blank = received.indexOf("\r\n\r\n");
        if (blank < 0)
            break;
        qsizetype length = 0;
        // Header lines are split on '\n' and trimmed, which removes the '\r'; the name matches in
        // any case, a missing Content-Length counts as 0 and a repeated one keeps the last value.
        for (const QByteArray &line : received.left(blank).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        // Example: a blank line found at index 100 and Content-Length 5 give end 100 + 4 + 5 =
        // 109, so the request is bytes 0 to 108.
        const qsizetype end = blank + 4 + length;
        if (received.size() < end)
            break;
        const QByteArray request = received.left(end);
        received.remove(0, end);
        requests.append(request);
        if (socket->property("plain").toBool())
            plainRequests.append(request);
        // Emitted before the reply is chosen, so a slot run directly on this signal can still
        // enqueue the reply to this very request.
        emit requestReceived(request);
        Reply reply;
        if (!m_replies.isEmpty())
            reply = m_replies.dequeue();
        else if (m_handler)
            reply = m_handler(request);
        else
            reply.pieces = {answer("HTTP/1.1 404 Not Found", {}, QByteArray())};
        // Only the first piece is written now and the rest follow by timer, so the loop goes
        // straight on to the next buffered request.
        writePieces(socket, reply, 0);
    }
    socket->setProperty("received", received);
}

void TestServer::writePieces(QTcpSocket *socket, const Reply &reply, int index)
{
    // Past the last piece. A reply with no pieces never closes the connection, which is why
    // inPackets adds one empty piece for a close with no bytes.
    if (index >= reply.pieces.size()) {
        if (reply.close && !reply.pieces.isEmpty())
            socket->disconnectFromHost();
        return;
    }
    socket->write(reply.pieces.at(index));
    socket->flush();
    QPointer<QTcpSocket> guard(socket);
    // Waits pauseMs before the next piece and 0 after the last, so the close comes on the next
    // event-loop turn. The reply is captured by copy, and guard drops the call if the socket was
    // deleted in the meantime.
    QTimer::singleShot(index + 1 < reply.pieces.size() ? reply.pauseMs : 0, this, [this, guard, reply, index] {
        if (guard)
            writePieces(guard, reply, index + 1);
    });
}
