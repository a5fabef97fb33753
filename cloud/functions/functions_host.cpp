/*
 * Turns an HTTP request into a call of a registered handler, and its result or exception into a
 * JSON reply. handle() goes through token, path, method and body in that order and answers the
 * first that fails. The registry is held by reference and must outlive the host.
 */
#include "functions/functions_host.h"
#include "functions/function_error.h"

#include <QDebug>
#include <QJsonDocument>

namespace {
const QString prefix = QStringLiteral("/functions/");
}

FunctionsHost::FunctionsHost(QString region, const FunctionRegistry& registry, TokenCheck checkToken,
                             FunctionAuthority authority)
    : m_region(std::move(region)), m_registry(registry), m_checkToken(std::move(checkToken)), m_authority(authority)
{
}

bool FunctionsHost::serves(const CloudRequest& request) const
{
    // Claims the whole prefix, so an unknown function is answered by handle() with its own 404.
    return request.path.startsWith(prefix);
}

CloudReply FunctionsHost::errorReply(const QString& status, const QString& message)
{
    const QJsonObject error{{"status", status}, {"message", message}};
    return CloudReply::json(FunctionError::httpStatusOf(status), QJsonObject{{"error", error}});
}

QCoro::Task<CloudReply> FunctionsHost::handle(CloudRequest request)
{
    FunctionCaller caller;
    if (const std::optional<QString> token = request.bearerToken()) {
        // A bearer token that is present but empty is refused without asking the checker; only a
        // request with no token at all goes on as anonymous.
        const std::optional<FunctionCaller> checked = token->isEmpty() ? std::nullopt : m_checkToken(*token);
        if (!checked)
            co_return errorReply(QStringLiteral("UNAUTHENTICATED"), QStringLiteral("The ID token is not valid"));
        caller = *checked;
    }

    const QStringList segments = request.path.mid(prefix.size()).split(QLatin1Char('/'));
    // "/functions/r1/f1" leaves the two segments "r1" and "f1". A trailing slash makes a third,
    // and another region than m_region fails too; both give 404.
    const FunctionRegistry::Handler* handler =
        segments.size() == 2 && segments[0] == m_region ? m_registry.find(segments[1]) : nullptr;
    if (!handler)
        co_return errorReply(QStringLiteral("NOT_FOUND"), QStringLiteral("No such function"));
    if (request.method != "POST")
        co_return errorReply(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Functions are called with POST"));

    QJsonParseError parseError;
    const QJsonDocument body = QJsonDocument::fromJson(request.body, &parseError);
    // Unparsable JSON gives a document that is no object, so this covers it. Only the key is
    // required: {"data": null} passes and the handler sees null.
    if (!body.isObject() || !body.object().contains(QLatin1String("data")))
        co_return errorReply(QStringLiteral("INVALID_ARGUMENT"),
                             QStringLiteral("The body must be a JSON object with the key \"data\""));

    FunctionCall call{segments[1], body.object().value(QLatin1String("data")), caller, request.client};
    try {
        // The call is moved into the handler, which is why the log line below takes the name from
        // `segments`.
        const QJsonValue result = co_await (*handler)(std::move(call), m_authority);
        co_return CloudReply::json(200, QJsonObject{{"result", result}});
    } catch (const FunctionError& refusal) {
        co_return errorReply(refusal.status(), refusal.message());
    } catch (const std::exception& error) {
        qWarning().noquote() << "☁️ Function" << segments[1] << "failed:" << error.what();
    }
    // Reached after an exception other than FunctionError; the caller learns only "INTERNAL", with
    // code 500.
    co_return errorReply(QStringLiteral("INTERNAL"), QStringLiteral("INTERNAL"));
}
