#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A certificate and key for 127.0.0.1 (and "localhost"), made at test time
// with the openssl command. Tests trust it by adding it to the CA list of the
// default TLS configuration; certificate verification stays on.
struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;

    bool isNull() const { return certificate.isNull() || key.isNull(); }

    // Makes a fresh self-signed certificate; a null one when openssl fails.
    static TestCertificate make();
    // Adds the certificate to the CA certificates of the default configuration.
    void trustByDefault() const;
};

// A scripted HTTP server on 127.0.0.1, plain or TLS. Every complete request
// (header, then as many body bytes as its Content-Length says) is recorded
// and answered with the next queued reply, or by the handler when no reply is
// queued. A reply's pieces are written one at a time with a pause between
// them, so the client tends to read them as separate packets.
class TestServer : public QObject
{
    Q_OBJECT

public:
    struct Reply
    {
        QList<QByteArray> pieces;
        bool close = true;   // close the connection after the last piece
        int pauseMs = 30;    // between pieces
    };
    using Handler = std::function<Reply(const QByteArray &request)>;

    explicit TestServer(QObject *parent = nullptr);
    ~TestServer() override;

    // Listens on 127.0.0.1 on a free port; TLS with the certificate when given.
    bool listen();
    bool listenTls(const TestCertificate &certificate);
    // TLS as above, and on the same port plain HTTP too (told apart by the
    // first byte the client sends); plain requests go to plainRequests as
    // well as to requests.
    bool listenTlsAndPlain(const TestCertificate &certificate);

    quint16 port() const;
    // "127.0.0.1:" and the port, as the host table takes it.
    QString hostPort() const;

    // Replies in order, one per request; a reply with no pieces and close
    // false stays silent.
    void enqueue(const Reply &reply);
    void enqueue(const QByteArray &whole) { enqueue(Reply{{whole}}); }
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Every complete request received, in order.
    QList<QByteArray> requests;
    QList<QByteArray> plainRequests;
    int connectionCount = 0;

    // The bytes cut into pieces of `size` bytes (0: whole), written 1 ms
    // apart, so that the client tends to read each as a packet of its own.
    // No bytes and close: the connection is closed without a byte.
    static Reply inPackets(const QByteArray &whole, qsizetype size, bool close = true);

    // A whole answer with the given status line, extra header lines (each
    // without its line end) and body; Content-Length is added.
    static QByteArray answer(const QByteArray &statusLine, const QList<QByteArray> &headerLines,
                             const QByteArray &body);

signals:
    void requestReceived(const QByteArray &request);

private:
    class Listener;
    void adopt(QTcpSocket *socket);
    void onReadable(QTcpSocket *socket);
    void writePieces(QTcpSocket *socket, const Reply &reply, int index);

    Listener *m_listener = nullptr;
    QQueue<Reply> m_replies;
    Handler m_handler;
};
