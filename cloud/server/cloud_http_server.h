#pragma once
#include "server/client_limiter.h"
#include "server/cloud_request.h"
#include "server/connection_guard.h"

#include <QAbstractHttpServer>
#include <vector>

// The local cloud's HTTP front: takes each request off its socket, refuses a Host other than
// the cloud's own address (so a web page cannot reach it under another name) and a request a
// page of another site could have sent (a foreign "Origin", a body of a type any page may
// send where the service takes JSON or CBOR), hands it to the
// first service that serves it and writes that service's reply when it is ready, each client's
// requests a few at a time (ClientLimiter; a refused one gets 429). Every connection is
// bounded before its bytes are read (ConnectionGuard). Lives on the server's thread. Sends no cross-origin headers: only this machine's programs are its clients.
class CloudHttpServer final : public QAbstractHttpServer
{
    Q_OBJECT
public:
    // `origin` is the front's own, "http://127.0.0.1:<port>": its host part is the one Host
    // header accepted, and it is the one "Origin" a request may name. A front with `secureOrigin`
    // is plain HTTP on the restaurant's network: it refuses every request that carries a
    // credential (CloudRequest::carriesCredentials), naming the TLS address they go to.
    CloudHttpServer(QByteArray origin, std::vector<CloudEndpoint*> endpoints, ClientLimiter::Limits limits = {},
                    RequestBounds bounds = RequestBounds::loopback(), QString secureOrigin = {},
                    QObject* parent = nullptr);

    // Serves the connections of `server`, listening already: a GuardedTcpServer or a QSslServer,
    // so that each is bounded from its first byte. Takes it as a child.
    void serveOn(QTcpServer* server);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    QCoro::Task<CloudReply> reply(QByteArray client, CloudRequest request);
    QCoro::Task<CloudReply> serve(CloudRequest request);

    QByteArray m_origin;
    QByteArray m_host;
    QString m_secureOrigin;
    std::vector<CloudEndpoint*> m_endpoints;
    ClientLimiter m_limiter;
    ConnectionGuard m_guard;
};
