#pragma once
#include "core/services/callable_function.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

class AppDatabase;
class Clock;
class HttpClient;
class IdentityService;

// A callable function answered with a status other than 200.
class FirebaseFunctionsException : public std::runtime_error
{
public:
    // What the function itself answered with: {"error": {"status", "message"}}.
    struct Refusal
    {
        QString status;    // "PERMISSION_DENIED", "INVALID_ARGUMENT", ...
        QString message;
    };

    FirebaseFunctionsException(QString code, QString message, std::optional<Refusal> refusal = std::nullopt);

    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    // "FirebaseFunctionsException(<code>): <message>", also the exception's what().
    QString toString() const;
    // None when the reply was not a function's refusal (a proxy's page, a dropped body).
    const std::optional<Refusal>& refusal() const { return m_refusal; }

private:
    QString m_code;
    QString m_message;
    std::optional<Refusal> m_refusal;
};

// Calls the cloud's callable functions, each as the function contract names it. Refused during a demo before anything is sent;
// the transport (the functions client of the cloud) is handed in, and without one every call
// fails with a message saying so. No call waits longer than the limit, 60 s unless changed.
class CloudFunctionHelper
{
public:
    // Sends {"data": data} to the named function and gives its result map.
    using Transport = std::function<QCoro::Task<QVariantMap>(const QString& name, const QVariantMap& data)>;

    static constexpr std::chrono::milliseconds defaultTimeout{60000};

    CloudFunctionHelper(const AppDatabase& database, Transport transport, Clock& clock);

    // A request carrying a field the function's contract does not name fails before anything
    // is sent, so the client and the contract cannot drift apart.
    QCoro::Task<QVariantMap> call(CallableFunction function, QVariantMap data = {}) const;

    std::chrono::milliseconds timeout() const { return m_timeout; }
    void setTimeout(std::chrono::milliseconds limit) { m_timeout = limit; }

    // The callable wire form over the HTTP client: a JSON POST to "<baseUrl>/<name>" carrying the
    // signed-in user's ID token (none when nobody is signed in). 200 with an object gives its
    // "result" when that is an object, else the whole object; any other status fails with a
    // FirebaseFunctionsException carrying the body as received.
    static Transport overHttp(HttpClient& http, IdentityService* identity, QString baseUrl);

private:
    const AppDatabase& m_database;
    Transport m_transport;
    Clock& m_clock;
    std::chrono::milliseconds m_timeout = defaultTimeout;
};
