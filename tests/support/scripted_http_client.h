#pragma once
#include "core/platform/http_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <functional>

// An HTTP client that answers from the test: each request is kept, and `answer` gives the
// response; without one every call fails as a lost connection does.
class ScriptedHttpClient final : public HttpClient
{
public:
    std::function<HttpResponse(const HttpRequest& request)> answer;
    QList<HttpRequest> requests;

    QCoro::Task<HttpResponse> send(QByteArray, HttpRequest request, HttpCallOptions) override
    {
        requests.append(request);
        if (!answer)
            throw HttpTransportError(HttpTransportError::Kind::Network, QStringLiteral("No route to host"));
        co_return answer(request);
    }

    // The JSON object a request carried.
    static QJsonObject bodyOf(const HttpRequest& request) { return QJsonDocument::fromJson(request.body).object(); }
    static HttpResponse json(int status, const QJsonObject& body)
    {
        return {status, {}, QJsonDocument(body).toJson(QJsonDocument::Compact)};
    }
};
