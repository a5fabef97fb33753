/*
 * Answers a configuration fetch by flattening the template file into a plain map of names to
 * string values. The method is checked first, then the key, and the file is touched only after
 * both pass. Nothing is cached between requests, so an edited template shows at the next fetch.
 */
#include "config/remote_config_endpoint.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>

RemoteConfigEndpoint::RemoteConfigEndpoint(QString projectId, QString webApiKey, QString templatePath)
    : m_path(QStringLiteral("/v1/projects/%1/namespaces/firebase:fetch").arg(projectId)),
      m_webApiKey(std::move(webApiKey)),
      m_templatePath(std::move(templatePath))
{
}

bool RemoteConfigEndpoint::serves(const CloudRequest& request) const
{
    // The whole path must match, project included: for project "demo" it is
    // "/v1/projects/demo/namespaces/firebase:fetch".
    return request.path == m_path;
}

QCoro::Task<CloudReply> RemoteConfigEndpoint::handle(CloudRequest request)
{
    if (request.method != "POST")
        co_return CloudReply::error(405, QStringLiteral("A fetch is a POST"));
    if (request.query.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded) != m_webApiKey)
        co_return CloudReply::error(400, QStringLiteral("API key not valid. Please pass a valid API key."));
    QFile file(m_templatePath);
    // A missing file is a normal state and answers 200; one that exists but cannot be used is an
    // error below.
    if (!file.exists())
        co_return CloudReply::json(200, QJsonObject{{"state", "NO_TEMPLATE"}});
    QJsonParseError error;
    const QJsonDocument document =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
    // A failed open, malformed JSON and a top-level array all end here, since none of them gives
    // an object.
    if (!document.isObject()) {
        qWarning().noquote() << "⚠️ The remote configuration template" << m_templatePath << "could not be read";
        co_return CloudReply::error(503, QStringLiteral("The template cannot be read"));
    }
    QJsonObject entries;
    const QJsonObject parameters = document.object().value(QStringLiteral("parameters")).toObject();
    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
        const QJsonValue value =
            it.value().toObject().value(QStringLiteral("defaultValue")).toObject().value(QStringLiteral("value"));
        // A parameter without a string default is left out of the entries, and the rest are still
        // served.
        if (value.isString())
            entries.insert(it.key(), value.toString());
    }
    // The version falls back to "1" when the template has no version number or holds it as
    // something other than a string.
    co_return CloudReply::json(200, QJsonObject{{"entries", entries},
                                                {"state", "UPDATE"},
                                                {"templateVersion", document.object().value("version").toObject()
                                                                        .value("versionNumber").toString("1")}});
}
