#pragma once
#include "core/async/completion.h"
#include "core/platform/http_client.h"
#include "support/held_calls.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <functional>

// An HTTP client that answers from the test: each request is kept, and `answer` gives the
// response; without one every call fails as a lost connection does. With `silent` set no call
// is ever answered; a cancelled one is counted and ends as cancelled, as the network's does, and
// the calls still silent when the test ends them fail as a lost connection.
class ScriptedHttpClient final : public HttpClient
{
public:
    std::function<HttpResponse(const HttpRequest& request)> answer;
    QList<HttpRequest> requests;
    bool silent = false;
    int cancelled = 0;
    HeldCalls held{[] {
        return std::make_exception_ptr(
            HttpTransportError(HttpTransportError::Kind::Network, QStringLiteral("The connection was lost")));
    }};

    QCoro::Task<HttpResponse> send(QByteArray, HttpRequest request, HttpCallOptions options) override
    {
        requests.append(request);
        if (silent) {
            Completion unanswered = held.silent();
            if (options.cancellation)
                options.cancellation->onCancel([this, unanswered]() mutable {
                    ++cancelled;
                    unanswered.fail(std::make_exception_ptr(
                        HttpTransportError(HttpTransportError::Kind::Cancelled, QStringLiteral("The call was cancelled"))));
                });
            co_await unanswered.wait();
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
};
