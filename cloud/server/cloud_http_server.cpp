/*
 * Turns each HTTP request into a detached CloudRequest, has an endpoint answer it in a coroutine
 * and writes the CloudReply back to the socket. handleRequest() starts reply(), which waits for
 * the client's turn and then runs serve(): the Host, credential and Origin checks first, then the
 * first endpoint that claims the request. The answer may come long after handleRequest() has
 * returned, so the responder is shared with the callback and the socket is watched by a QPointer.
 * Replies that name a file are streamed as the socket drains.
 */
#include "server/cloud_http_server.h"

#include <QDebug>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <memory>

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    // Qt's enum key is mixed case ("Get"), while serve() compares with "GET"; a value without a
    // key gives an empty name.
    return QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method))).toUpper();
}

// Copies what the services need, since the request object is only lent to handleRequest() and the
// coroutine may resume after it is gone.
CloudRequest detached(const QHttpServerRequest& request, const QString& client)
{
    CloudRequest detached;
    detached.client = client;
    detached.method = methodName(request.method());
    detached.path = request.url().path(QUrl::FullyEncoded);
    detached.query = request.query();
    for (const auto& [key, value] : request.headers())
        detached.headers.append({key, value});
    detached.body = request.body();
    return detached;
}

// JSON or CBOR: types no page of another site can send without a preflight this cloud never
// grants.
bool takesApiBody(const CloudRequest& request)
{
    // Parameters and case are dropped: "Application/JSON; charset=utf-8" becomes
    // "application/json". A missing header gives an empty type, which does not pass.
    const QByteArray type = request.header("Content-Type").split(';').first().trimmed().toLower();
    return type == "application/json" || type == "application/cbor";
}

void writeHead(QHttpServerResponder& responder, const CloudReply& reply, qint64 length)
{
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    if (!reply.contentType.isEmpty())
        responder.writeHeader("Content-Type", reply.contentType);
    for (const auto& [key, value] : reply.headers)
        responder.writeHeader(key, value);
    responder.writeHeader("Content-Length", QByteArray::number(length));
    responder.writeHeader("X-Content-Type-Options", "nosniff");
}

constexpr qint64 fileChunk = 256 * 1024;

// A file's bytes go out a chunk at a time as the socket drains, so a large object is never
// held whole in memory.
void streamFile(QHttpServerResponder& responder, QTcpSocket* socket, const CloudReply& reply)
{
    // Opened before the head goes out: once a 200 is written, a missing file could no longer
    // become a 404.
    auto file = std::make_unique<QFile>(reply.bodyFile);
    if (!file->open(QIODevice::ReadOnly)) {
        const CloudReply gone = CloudReply::error(404, QStringLiteral("Not found"));
        writeHead(responder, gone, gone.body.size());
        responder.writeBody(gone.body);
        return;
    }
    writeHead(responder, reply, file->size());
    responder.writeBody(file->read(fileChunk));   // the first chunk also ends the head
    if (file->atEnd())
        return;
    // The socket owns the file from here, so a client that leaves midway takes the open file with
    // it.
    QFile* source = file.release();
    source->setParent(socket);
    QObject::connect(socket, &QIODevice::bytesWritten, source, [socket, source] {
        // Refills while less than 1 MiB (4 × 256 KiB) is queued; a step adds at most one chunk, so
        // the refill leaves less than 1.25 MiB waiting.
        while (socket->bytesToWrite() < 4 * fileChunk && !source->atEnd()) {
            const QByteArray chunk = source->read(fileChunk);
            // A failed read returns nothing while atEnd() may still be false; without the break
            // the loop would spin.
            if (chunk.isEmpty())
                break;
            socket->write(chunk);
        }
        if (source->atEnd())
            source->deleteLater();
    });
}

void write(QHttpServerResponder& responder, QTcpSocket* socket, const CloudReply& reply)
{
    if (!reply.bodyFile.isEmpty() && socket) {
        streamFile(responder, socket, reply);
        return;
    }
    writeHead(responder, reply, reply.body.size());
    responder.writeBody(reply.body);
}

}

CloudHttpServer::CloudHttpServer(QByteArray origin, std::vector<CloudEndpoint*> endpoints, ClientLimiter::Limits limits,
                                 RequestBounds bounds, QString secureOrigin, QObject* parent)
    : QAbstractHttpServer(parent), m_origin(origin), m_host(origin.mid(origin.indexOf("://") + 3)),
      m_secureOrigin(std::move(secureOrigin)),
      m_endpoints(std::move(endpoints)), m_limiter(limits), m_guard(bounds)
{
}

void CloudHttpServer::serveOn(QTcpServer* server)
{
    m_guard.watchServer(server);
    bind(server);
}

bool CloudHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // A WebSocket upgrade is answered by the upgrade itself (the store's listen channel), not here.
    if (request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return true;
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    // A client that went away before its answer was ready has no socket left to answer on.
    const QPointer<QTcpSocket> alive(socket);
    const QString client = socket->peerAddress().toString();
    QCoro::connect(reply(client.toLatin1(), detached(request, client)), this,
                   [responder, alive](CloudReply answer) {
        if (alive)
            write(*responder, alive.data(), answer);
    });
    return true;
}

void CloudHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    write(responder, socket, CloudReply::error(404, QStringLiteral("Not found")));
}

QCoro::Task<CloudReply> CloudHttpServer::reply(QByteArray client, CloudRequest request)
{
    // Held by name until the coroutine ends, so the place is taken for the whole of serve(); it is
    // given back once the answer is ready, before a file has been streamed.
    const std::optional<ClientLimiter::Turn> turn = co_await m_limiter.take(client);
    if (!turn) {
        CloudReply refused = CloudReply::error(429, QStringLiteral("Too many requests from this client; send more slowly."));
        refused.headers.append({QByteArrayLiteral("Retry-After"), QByteArrayLiteral("1")});
        co_return refused;
    }
    CloudReply answer = co_await serve(std::move(request));
    co_return answer;
}

QCoro::Task<CloudReply> CloudHttpServer::serve(CloudRequest request)
{
    if (request.header("Host") != m_host)
        co_return CloudReply::error(421, QStringLiteral("This server answers only as %1").arg(QString::fromLatin1(m_host)));
    // Anyone on the network can read plain HTTP: what it carries must be worth nothing to them.
    if (!m_secureOrigin.isEmpty() && request.carriesCredentials())
        co_return CloudReply::error(403, QStringLiteral("Requests that carry a token or a password are taken only over "
                                                        "TLS, at %1").arg(m_secureOrigin));
    // A browser names the page's site in "Origin" on every cross-site call it makes.
    if (const QByteArray origin = request.header("Origin"); !origin.isEmpty() && origin != m_origin)
        co_return CloudReply::error(403, QStringLiteral("Requests from another site's pages are refused."));
    // Order matters: the first endpoint that claims the request settles it, even when it throws.
    for (CloudEndpoint* endpoint : m_endpoints) {
        if (!endpoint->serves(request))
            continue;
        // A POST without a Content-Type is refused here too, body or not, unless the endpoint
        // takes page bodies.
        if (request.method != "GET" && request.method != "HEAD" && !endpoint->takesPageBodies(request) &&
            !takesApiBody(request))
            co_return CloudReply::error(415, QStringLiteral("Requests here carry a JSON or CBOR body "
                                                            "(Content-Type application/json or application/cbor)."));
        try {
            // Awaited inside the try, so what the service throws after it was suspended is caught
            // as well. The request is moved from and must not be read after this.
            co_return co_await endpoint->handle(std::move(request));
        } catch (const std::exception& error) {
            // The reason stays in this machine's log; the caller learns only that it failed.
            qWarning().noquote() << "☁️ Local cloud request failed:" << error.what();
        }
        co_return CloudReply::error(500, QStringLiteral("Internal error"));
    }
    co_return CloudReply::error(404, QStringLiteral("Not found"));
}
