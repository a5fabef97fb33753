#pragma once
#include "core/async/completion.h"
#include "core/platform/http_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <functional>

// An HTTP client that answers from the test: each request is kept, and `answer` gives the
// response; without one every call fails as a lost connection does. With `silent` set no call
// is ever answered, and a cancelled one is counted.
class ScriptedHttpClient final : public HttpClient
{
public:
    std::function<HttpResponse(const HttpRequest& request)> answer;
    QList<HttpRequest> requests;
    bool silent = false;
    int cancelled = 0;

    QCoro::Task<HttpResponse> send(QByteArray, HttpRequest request, HttpCallOptions options) override
    {
        requests.append(request);
        if (silent) {
            if (options.cancellation)
                options.cancellation->onCancel([this] { ++cancelled; });
            co_await m_never.wait();
        }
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

private:
    Completion m_never;
};
