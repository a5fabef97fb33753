/*
 * Sends test requests to a LocalCloud over real HTTP and unpacks the JSON answers. Identity calls
 * and function calls both end in post(), which builds the URL from the cloud's origin, waits for
 * the answer and hands back its body as an object. The cloud is held by reference, so it must
 * outlive the client.
 */
#pragma once
#include "network_http_client.h"
#include "server/local_cloud.h"
#include "support/database_test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

// Calls a local cloud over loopback as the app does: identity REST calls and callable
// functions, with or without an ID token.
class CloudCallClient
{
public:
    // A function's answer carries its value under "result" or its failure under "error"; the
    // accessor for the absent one gives an empty object or text.
    struct Reply
    {
        int status = 0;
        QJsonObject body;

        QJsonObject result() const { return body.value("result").toObject(); }
        QString errorStatus() const { return body.value("error").toObject().value("status").toString(); }
        QString errorMessage() const { return body.value("error").toObject().value("message").toString(); }
    };

    struct SignedIn
    {
        QString uid;
        QString idToken;
        QString email;
    };

    explicit CloudCallClient(LocalCloud& cloud) : m_cloud(cloud) {}

    // An HTTP failure is not turned into an exception here: the caller sees it through status,
    // when it passes a pointer, and in the body. A body that is not a JSON object comes back as an
    // empty object.
    QJsonObject post(const QString& path, const QJsonObject& body, int* status = nullptr,
                     const std::optional<QString>& token = std::nullopt)
    {
        HttpHeaders headers{{"Content-Type", "application/json"}};
        // No token leaves the header out, while an empty token still sends "Bearer ", so the two
        // cases differ.
        if (token)
            headers.append({"Authorization", "Bearer " + token->toUtf8()});
        const HttpRequest request{QUrl(m_cloud.origin() + path), headers, QJsonDocument(body).toJson()};
        const HttpResponse response = awaitTask(m_http.send("POST", request, {}));
        if (status)
            *status = response.status;
        return QJsonDocument::fromJson(response.body).object();
    }

    Reply call(const QString& name, const QJsonObject& data, const std::optional<QString>& token = std::nullopt)
    {
        Reply reply;
        reply.body = post("/functions/asia-south1/" + name, QJsonObject{{"data", data}}, &reply.status, token);
        return reply;
    }

    // An identity REST call with the cloud's key.
    QJsonObject identity(const QString& method, const QJsonObject& body, int* status = nullptr)
    {
        return post("/v1/accounts:" + method + "?key=" + m_cloud.webApiKey(), body, status);
    }

    // The status is not looked at: a refused sign-up gives an empty uid and idToken.
    SignedIn signUp(const QString& email, const QString& password = QStringLiteral("secret-1"))
    {
        const QJsonObject reply = identity("signUp", {{"email", email}, {"password", password}, {"returnSecureToken", true}});
        return {reply.value("localId").toString(), reply.value("idToken").toString(), email};
    }

    // None when the password does not sign in.
    std::optional<SignedIn> signIn(const QString& email, const QString& password)
    {
        int status = 0;
        const QJsonObject reply = identity("signInWithPassword",
                                           {{"email", email}, {"password", password}, {"returnSecureToken", true}}, &status);
        if (status != 200)
            return std::nullopt;
        return SignedIn{reply.value("localId").toString(), reply.value("idToken").toString(), email};
    }

private:
    LocalCloud& m_cloud;
    NetworkHttpClient m_http;
};
