/*
 * Calls cloud functions by contract and turns their HTTP replies into maps or exceptions. A call
 * is checked against the contract, then against the demo state, then for a transport, and only
 * then sent under a time limit. The HTTP transport adds the user's token, posts the data and
 * unwraps the reply.
 */
#include "core/services/cloud_function_helper.h"

#include "core/async/with_timeout.h"
#include "core/data/app_database.h"
#include "core/platform/http_client.h"
#include "core/platform/identity_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

FirebaseFunctionsException::FirebaseFunctionsException(QString code, QString message, std::optional<Refusal> refusal)
    : std::runtime_error(QStringLiteral("FirebaseFunctionsException(%1): %2").arg(code, message).toStdString()),
      m_code(std::move(code)),
      m_message(std::move(message)),
      m_refusal(std::move(refusal))
{
}

QString FirebaseFunctionsException::toString() const
{
    return QString::fromStdString(what());
}

CloudFunctionHelper::CloudFunctionHelper(const AppDatabase& database, Transport transport, Clock& clock)
    : m_database(database), m_transport(std::move(transport)), m_clock(clock)
{
}

// The arguments are taken by value because the coroutine may outlive the caller's own. Failures
// thrown here reach the caller when it awaits the task.
QCoro::Task<QVariantMap> CloudFunctionHelper::call(CallableFunction function, QVariantMap data) const
{
    const QString name = function.name;
    // Only surplus fields are refused; a missing one passes. With input "id", data holding "id"
    // and "note" fails on "note".
    for (auto field = data.cbegin(); field != data.cend(); ++field) {
        if (!function.input.contains(field.key()))
            throw std::invalid_argument(QStringLiteral("Cloud action \"%1\" takes no \"%2\".")
                                            .arg(name, field.key()).toStdString());
    }
    m_database.requireLive(QStringLiteral("Cloud action \"%1\"").arg(name));
    if (!m_transport)
        throw std::runtime_error(QStringLiteral("Cloud action \"%1\" is not available yet: this build has no "
                                                "cloud functions client.").arg(name).toStdString());
    // The limit covers the whole transport, fetching the ID token included.
    co_return co_await withTimeout(m_transport(name, data), m_timeout, m_clock);
}

namespace {

std::optional<FirebaseFunctionsException::Refusal> refusalIn(const QByteArray& body)
{
    // A body that is not JSON, or whose "error" is no object, ends up as an empty object here, so
    // the status check below turns it away.
    const QJsonObject error = QJsonDocument::fromJson(body).object().value(QLatin1String("error")).toObject();
    const QJsonValue status = error.value(QLatin1String("status"));
    if (!status.isString())
        return std::nullopt;
    return FirebaseFunctionsException::Refusal{status.toString(), error.value(QLatin1String("message")).toString()};
}

QCoro::Task<QVariantMap> callOverHttp(HttpClient& http, IdentityService* identity, QString baseUrl, QString name,
                                      QVariantMap data)
{
    // The name is encoded so that it stays a single path segment.
    HttpRequest request{QUrl(baseUrl + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name)))};
    if (identity && identity->currentUser()) {
        const QString token = co_await identity->idToken(false);
        request.headers.append({QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()});
    }
    const QJsonObject body{{"data", QJsonObject::fromVariantMap(data)}};
    const HttpResponse response = co_await http.postJson(std::move(request), body);
    // Any other status counts as a failure, even another 2xx.
    if (response.status != 200)
        throw FirebaseFunctionsException(QStringLiteral("cloud-function-error"),
                                         QStringLiteral("Cloud Function %1 returned %2: %3")
                                             .arg(name).arg(response.status).arg(QString::fromUtf8(response.body)),
                                         refusalIn(response.body));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw std::runtime_error(QStringLiteral("FormatException: %1").arg(parseError.errorString()).toStdString());
    if (!document.isObject())
        throw std::runtime_error("The reply of cloud function " + name.toStdString() + " is not a JSON object");
    const QJsonObject reply = document.object();
    const QJsonValue result = reply.value(QLatin1String("result"));
    // {"result": {"a": 1}} gives {"a": 1}, while {"result": 5} is handed back whole.
    if (result.isObject())
        co_return result.toObject().toVariantMap();
    co_return reply.toVariantMap();
}

}

CloudFunctionHelper::Transport CloudFunctionHelper::overHttp(HttpClient& http, IdentityService* identity,
                                                             QString baseUrl)
{
    // The client and the identity service are not copied and must outlive the transport. The name
    // and data are references here, but callOverHttp() takes them by value and keeps its own
    // copies while it waits.
    return [&http, identity, baseUrl](const QString& name, const QVariantMap& data) {
        return callOverHttp(http, identity, baseUrl, name, data);
    };
}
