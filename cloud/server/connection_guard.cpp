/*
 * Counts open connections per client address and watches each for slow or unacceptable requests
 * while the HTTP server reads from the same socket. watch() raises the count and attaches a
 * GuardedConnection, which peeks at arriving bytes, feeds them to a RequestFramer and sets its one
 * timer by the phase the framer reports. Trouble leads to refuse(), which writes an error reply
 * itself, half-closes a plain socket and drains the rest until the timer cuts it. The guard must
 * be attached before the HTTP server is, so that it sees the bytes first.
 */
#include "server/connection_guard.h"
#include "server/cloud_request.h"
#include "server/request_framer.h"

#include <QDebug>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <sys/socket.h>
#include <utility>

namespace {

// How long a refused connection is drained of what its client still sends before it is cut.
constexpr std::chrono::seconds lingerTime(2);

QByteArray reasonOf(int status)
{
    switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    }
    return "Error";
}

// One connection as the guard follows it; a child of its socket.
class GuardedConnection final : public QObject
{
public:
    GuardedConnection(QTcpSocket* socket, RequestBounds bounds, std::weak_ptr<QHash<QString, int>> open,
                      QString client, bool overShare)
        : QObject(socket), m_socket(socket), m_bounds(bounds), m_framer(bounds), m_open(std::move(open)),
          m_client(std::move(client))
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { expire(); });
        if (overShare) {
            m_overShare = true;
            // Its request is answered when it comes; a client that sends none is cut anyway.
            m_timer.start(m_bounds.headTimeout);
        }
        QObject::connect(socket, &QIODevice::readyRead, this, [this] { arrived(); });
    }

    ~GuardedConnection() override { release(); }

private:
    void arrived()
    {
        if (m_overShare) {
            refuse({429, QStringLiteral("Too many connections from this address; close some and try again.")});
            return;
        }
        const qint64 available = m_socket->bytesAvailable();
        if (available <= 0)
            return;
        const RequestFramer::Phase before = m_framer.phase();
        // Peeked, not read: the bytes must stay in the socket for the HTTP server.
        const QByteArray bytes = m_socket->peek(available);
        if (const std::optional<RequestFramer::Refusal> refused = m_framer.feed(bytes)) {
            refuse(*refused);
            return;
        }
        m_windowBytes += bytes.size();
        const RequestFramer::Phase after = m_framer.phase();
        switch (after) {
        case RequestFramer::Phase::Upgraded:
            // The WebSocket's frames are the channel's to judge.
            m_timer.stop();
            QObject::disconnect(m_socket, &QIODevice::readyRead, this, nullptr);
            break;
        case RequestFramer::Phase::Idle:
            m_timer.stop();
            break;
        // A head that trickles in does not push its deadline back, since the running timer is left
        // alone while the phase stays Head.
        case RequestFramer::Phase::Head:
            // A new request's deadline runs from its first byte.
            if (before != RequestFramer::Phase::Head || !m_timer.isActive())
                m_timer.start(m_bounds.headTimeout);
            break;
        case RequestFramer::Phase::Body:
            if (before != RequestFramer::Phase::Body || !m_timer.isActive()) {
                // Zeroed after the bytes above were added, so those that came along with the head
                // do not count towards the body's first window.
                m_windowBytes = 0;
                m_timer.start(m_bounds.headTimeout);
            }
            break;
        }
    }

    void expire()
    {
        // Asked first: the framer may still be in Head after a refusal, and the checks below would
        // refuse a second time.
        if (m_refused) {
            m_socket->abort();
            return;
        }
        if (m_overShare || m_framer.phase() == RequestFramer::Phase::Head) {
            if (m_overShare)
                m_socket->abort();
            else
                refuse({408, QStringLiteral("The request's head did not come within %1 ms.").arg(m_bounds.headTimeout.count())});
            return;
        }
        if (m_framer.phase() != RequestFramer::Phase::Body)
            return;
        // The bytes due in one window: for example, 1000 bytes a second over 10000 ms make 10000.
        const qint64 wanted = m_bounds.minimumBodyBytesPerSecond * m_bounds.headTimeout.count() / 1000;
        if (m_windowBytes < wanted) {
            refuse({408, QStringLiteral("The request's body came slower than %1 bytes a second.")
                             .arg(m_bounds.minimumBodyBytesPerSecond)});
            return;
        }
        // Each window starts from zero, so a quick start earns no credit for a later stall.
        m_windowBytes = 0;
        m_timer.start(m_bounds.headTimeout);
    }

    // Answers in the cloud's error form and closes, reading and dropping what still comes, so
    // the client gets the answer instead of a reset and nothing more is kept.
    void refuse(const RequestFramer::Refusal& refusal)
    {
        m_refused = true;
        release();
        qInfo().noquote() << "🛡️ Local cloud refused a request from" << m_client << '(' << refusal.status << "):"
                          << refusal.message;
        // Drops every receiver of readyRead, the HTTP server's included, so that nobody but the
        // drain below takes the refused bytes.
        QObject::disconnect(m_socket, &QIODevice::readyRead, nullptr, nullptr);
        // While a transaction is open, read bytes stay buffered; it is ended so that the skipped
        // ones are really dropped.
        if (m_socket->isTransactionStarted())
            m_socket->commitTransaction();
        m_socket->skip(m_socket->bytesAvailable());
        QObject::connect(m_socket, &QIODevice::readyRead, this, [this] { m_socket->skip(m_socket->bytesAvailable()); });

        const CloudReply reply = CloudReply::error(refusal.status, refusal.message);
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(refusal.status) + ' ' + reasonOf(refusal.status) + "\r\n";
        answer += "Content-Type: " + reply.contentType + "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                  "\r\nConnection: close\r\nX-Content-Type-Options: nosniff\r\n";
        if (refusal.status == 429)
            answer += "Retry-After: 1\r\n";
        answer += "\r\n" + reply.body;
        m_socket->write(answer);
        // A raw shutdown would cut off TLS's own closing, so disconnectFromHost() sends what is
        // queued and ends the session.
        if (qobject_cast<QSslSocket*>(m_socket)) {
            m_socket->disconnectFromHost();
        } else {
            // Connected for an answer that leaves in parts; the direct call below covers one that
            // flush() sends whole.
            QObject::connect(m_socket, &QIODevice::bytesWritten, this, [this] { closeWriting(); });
            m_socket->flush();
            closeWriting();
        }
        m_timer.start(lingerTime);
    }

    // A refused connection only drains: it no longer takes its client's share.
    void release()
    {
        // Runs on refusal and again from the destructor; the emptied pointer keeps the second call
        // from lowering the count twice. If the table is gone, there is nothing to do.
        const std::shared_ptr<QHash<QString, int>> open = std::exchange(m_open, {}).lock();
        if (open && --(*open)[m_client] <= 0)
            open->remove(m_client);
    }

    void closeWriting()
    {
        // Shutting down with bytes still queued would cut the answer short; the next bytesWritten
        // asks again.
        if (m_writingClosed || m_socket->bytesToWrite() > 0)
            return;
        m_writingClosed = true;
        // Half closed: the client reads the answer and the end, and stops sending.
        ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    }

    QTcpSocket* m_socket;
    RequestBounds m_bounds;
    RequestFramer m_framer;
    std::weak_ptr<QHash<QString, int>> m_open;
    QString m_client;
    QTimer m_timer;
    qint64 m_windowBytes = 0;
    bool m_overShare = false;
    bool m_refused = false;
    bool m_writingClosed = false;
};

}  // namespace

void ConnectionGuard::watch(QTcpSocket* socket)
{
    const QString client = socket->peerAddress().toString();
    const int open = ++(*m_open)[client];
    // The socket is its parent and deletes it. The count includes this connection, so with a share
    // of 8 the ninth is the first one over.
    new GuardedConnection(socket, m_bounds, m_open, client, open > m_bounds.connectionsPerClient);
}

void ConnectionGuard::watchServer(QTcpServer* server)
{
    // The server may outlive this guard while both are torn down: its signals reach a copy.
    const auto guard = std::make_shared<ConnectionGuard>(*this);
    if (auto* secure = qobject_cast<QSslServer*>(server)) {
        QObject::connect(secure, &QSslServer::startedEncryptionHandshake, secure,
                         [guard](QSslSocket* socket) { guard->watch(socket); });
        return;
    }
    auto* guarded = qobject_cast<GuardedTcpServer*>(server);
    Q_ASSERT(guarded);
    QObject::connect(guarded, &GuardedTcpServer::accepted, guarded, [guard](QTcpSocket* socket) { guard->watch(socket); });
}

void GuardedTcpServer::incomingConnection(qintptr handle)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // Before the socket is queued: Qt calls slots in the order they were connected, so the guard's
    // readyRead slot comes before the HTTP server's and peeks while the bytes are still there.
    emit accepted(socket);
    addPendingConnection(socket);
}
