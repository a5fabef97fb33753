#pragma once
#include "core/platform/http_client.h"
#include "core/services/cloud_function_helper.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

// Callable functions of a served store over HTTP, in the form the app's own helper sends: {"data": …}
// with the bearer token `token`, the reply's "result"; a refusal fails as the helper's does, with
// the cloud's status and message. `origin` is the cloud's address.
inline CloudFunctionHelper::Transport servedFunctions(HttpClient& http, const QUrl& origin, const QString& token)
{
    const QString base = origin.toString() + QStringLiteral("/functions/asia-south1/");
    return [http = &http, base, token](const QString& name, const QVariantMap& data) -> QCoro::Task<QVariantMap> {
        HttpRequest request{QUrl(base + name)};
        request.headers.append({"Authorization", "Bearer " + token.toUtf8()});
        const QJsonObject body{{"data", QJsonObject::fromVariantMap(data)}};
        const HttpResponse response = co_await http->postJson(request, body);
        const QJsonObject reply = QJsonDocument::fromJson(response.body).object();
        if (response.status != 200) {
            const QJsonObject error = reply.value("error").toObject();
            const QString message = error.value("message").toString();
            throw FirebaseFunctionsException(QStringLiteral("cloud-function-error"), message,
                                             FirebaseFunctionsException::Refusal{error.value("status").toString(), message});
        }
        co_return reply.value("result").toObject().toVariantMap();
    };
}
