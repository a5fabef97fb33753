#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <chrono>

class Clock;
class HttpClient;
struct DeploymentSettings;

// The identity service's REST calls the desktop signs in, registers and resets passwords with:
// a JSON POST to the host, the path and the web API key. Every call gives up after 30 seconds,
// so a sign-in cannot hang on a silent server. Passwords go over plain HTTP only to this
// machine. Nothing of a request or reply is logged.
class IdentityRestClient
{
public:
    static constexpr std::chrono::seconds requestLimit{30};

    struct Reply
    {
        int status = 0;
        QByteArray body;

        // The body as a JSON object; throws std::runtime_error when it is not one.
        QJsonObject object() const;
        // "error"."message" of the body, or "Unknown error" when there is none.
        QString refusalMessage() const;
    };

    // The host and key are read from the settings at each call: a local cloud started by a retry
    // of the start names them only then.
    IdentityRestClient(HttpClient* http, const DeploymentSettings& deployment, Clock& clock);

    // `path` ends in "?key="; the key follows it, percent-encoded. Throws when no answer came
    // within the limit (no HTTP client, no connection, an unsafe address, TimeoutError).
    QCoro::Task<Reply> post(QString path, QJsonObject body) const;

private:
    HttpClient* m_http;
    const DeploymentSettings& m_deployment;
    Clock& m_clock;
};
