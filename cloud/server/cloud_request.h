#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrlQuery>
#include <utility>

using CloudHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One request as the local cloud's services see it: read in full, detached from the socket.
struct CloudRequest
{
    QByteArray method;     // "GET", "POST", ...
    QString path;          // as sent, percent-encoding kept
    QUrlQuery query;
    CloudHeaders headers;
    QByteArray body;
    QString client = {};   // the address it came from

    // The first header of that name, whatever its case; empty when there is none.
    QByteArray header(const QByteArray& name) const;
    // The bearer token of the "Authorization" header: none without the header, empty when the
    // header is there but is not a bearer token.
    std::optional<QString> bearerToken() const;
    // Whether it carries a token, a key or a password anywhere: a credential header, a query
    // item, or a field of a JSON, form or CBOR body.
    bool carriesCredentials() const;
};

struct CloudReply
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    CloudHeaders headers = {};
    // When set, the body is this file's content, sent in chunks as the client takes it.
    QString bodyFile = {};

    static CloudReply json(int status, const QJsonObject& body);
    // {"error": {"code": status, "message": message}}.
    static CloudReply error(int status, const QString& message);
};

// A service of the local cloud that serves part of its addresses. handle() runs on the server's
// thread; what it throws becomes a 500 with a generic message.
class CloudEndpoint
{
public:
    virtual ~CloudEndpoint() = default;
    virtual bool serves(const CloudRequest& request) const = 0;
    virtual QCoro::Task<CloudReply> handle(CloudRequest request) = 0;
    // Whether the request may carry a body a web page can send anywhere (a form, plain text):
    // only where it is this cloud's own page or carries its own proof of the caller. Elsewhere
    // a body is JSON or CBOR, which no other site's page can send without the cloud's leave.
    virtual bool takesPageBodies(const CloudRequest& request) const
    {
        Q_UNUSED(request);
        return false;
    }
};
