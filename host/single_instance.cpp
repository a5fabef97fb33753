#include "single_instance.h"
#include "host_entry.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
constexpr auto windowClass = "QuelmoHotelsMainWindow";
constexpr QByteArrayView activateRequest = "activate\n";
constexpr QByteArrayView activateReply = "ok\n";
}

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName()
{
    const QByteArray user = qgetenv("USER").isEmpty() ? qgetenv("LOGNAME") : qgetenv("USER");
    const QByteArray key = QByteArray(windowClass) + '|' + HostEntry::windowTitle + '|' + user;
    return QStringLiteral("quelmohotels-")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
}

bool SingleInstance::requestActivation(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(activateRequest.data(), activateRequest.size());
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The reply only confirms that a window took the request; the URL itself carries nothing.
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.readAll() == activateReply;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(serverName())) {
        // Another copy's window already answers: it stays the one a hand-off reaches.
        QLocalSocket probe;
        probe.connectToServer(serverName());
        if (probe.waitForConnected(200))
            return false;
        // A copy that crashed leaves its socket file behind.
        QLocalServer::removeServer(serverName());
        if (!m_server->listen(serverName()))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == activateRequest) {
                    emit activationRequested();
                    socket->write(activateReply.data(), activateReply.size());
                    socket->flush();
                }
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}
