#pragma once
#include "server/request_bounds.h"

#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <memory>

class QTcpSocket;

// Watches every connection of one face from the moment it is accepted, ahead of the HTTP
// server's own reading: a request past the face's bounds (RequestFramer), a head that does not
// come within the time, a body that comes too slowly, or a connection over its client
// address's share is answered with a refusal of the cloud's error form and closed, without
// its bytes being kept. Lives on the server's thread.
class ConnectionGuard final
{
public:
    explicit ConnectionGuard(RequestBounds bounds) : m_bounds(bounds) {}

    // Called for each accepted connection before anyone else reads from it.
    void watch(QTcpSocket* socket);
    // Makes `server` show its connections here first: a QSslServer as it starts a connection's
    // handshake, a GuardedTcpServer as it accepts one.
    void watchServer(QTcpServer* server);

    const RequestBounds& bounds() const { return m_bounds; }

private:
    RequestBounds m_bounds;
    // Open connections per client address; shared with the connections, which may outlive
    // the guard as its server is torn down.
    std::shared_ptr<QHash<QString, int>> m_open = std::make_shared<QHash<QString, int>>();
};

// A plain TCP server that shows each connection to its guard before handing it on.
class GuardedTcpServer final : public QTcpServer
{
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;

signals:
    void accepted(QTcpSocket* socket);

protected:
    void incomingConnection(qintptr handle) override;
};
