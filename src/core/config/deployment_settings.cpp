/*
 * Builds the deployment settings from layered JSON and answers questions derived from them. load
 * starts from the built-in defaults, lays each readable override file over them in turn and hands
 * the merged object to fromJson, which turns it into typed fields with fallbacks for missing or
 * wrongly typed values. One process-wide instance is loaded on first use; standard reads it and
 * adoptLocalCloud replaces its contents in place. E-mail addresses are normalised both when stored
 * and when asked about, so the operator checks compare like with like.
 */
#include "core/config/deployment_settings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Merges over into base key by key and descends only where both sides hold an object. With base
// {"mail": {"host": "a", "port": 587}} and over {"mail": {"port": 25}} the host stays "a" and the
// port becomes 25. Anything else is replaced whole, so an override's array of operator e-mails
// drops the built-in ones instead of adding to them.
QJsonObject overlay(QJsonObject base, const QJsonObject& over)
{
    for (auto it = over.begin(); it != over.end(); ++it) {
        if (it.value().isObject() && base.value(it.key()).isObject())
            base.insert(it.key(), overlay(base.value(it.key()).toObject(), it.value().toObject()));
        else
            base.insert(it.key(), it.value());
    }
    return base;
}

QString normalisedEmail(const QString& email)
{
    return email.trimmed().toLower();
}

}

QString DeploymentSettings::functionsBaseUrl() const
{
    if (!cloud.functionsHost.isEmpty())
        return cloud.functionsHost;
    return QStringLiteral("https://%1-%2.cloudfunctions.net").arg(cloud.functionsRegion, cloud.projectId);
}

QString DeploymentSettings::outboxPageUrl() const
{
    const QUrl web(webAppHost);
    if (!cloud.useLocalCloud || !mail.host.isEmpty() || web.host() != QLatin1String("127.0.0.1"))
        return {};
    // Scheme and port stay, so a web app on port 8080 has its outbox on port 8080 too.
    return web.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString() + QStringLiteral("/__/outbox");
}

bool DeploymentSettings::isOperator(const QString& email) const
{
    const QString normalised = normalisedEmail(email);
    // The empty check matters because primaryOwnerEmail may be empty: without it a blank address
    // would equal it and pass as an operator.
    return !normalised.isEmpty() && (operatorEmails.contains(normalised) || normalised == primaryOwnerEmail);
}

bool DeploymentSettings::isPrimaryOwner(const QString& email) const
{
    const QString normalised = normalisedEmail(email);
    return !normalised.isEmpty() && normalised == primaryOwnerEmail;
}

QJsonObject DeploymentSettings::defaultsJson()
{
    QFile file(QStringLiteral(":/core/config/default_deployment.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Built-in deployment settings are missing");
    return QJsonDocument::fromJson(file.readAll()).object();
}

DeploymentSettings DeploymentSettings::load(const QStringList& overridePaths)
{
    QJsonObject json = defaultsJson();
    for (const QString& path : overridePaths) {
        QFile file(path);
        if (!file.exists())
            continue;
        QJsonParseError error;
        // A file that exists but cannot be opened becomes a null document and so takes the same
        // warning path as broken JSON or a top-level array.
        const QJsonDocument document =
            file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
        if (!document.isObject()) {
            qWarning().noquote() << "⚠️ Deployment settings in" << path << "could not be read; left out";
            continue;
        }
        json = overlay(json, document.object());
    }
    return fromJson(json);
}

QStringList DeploymentSettings::standardOverridePaths()
{
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("deployment.json")),
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                .filePath(QStringLiteral("deployment.json"))};
}

namespace {
DeploymentSettings& processSettings()
{
    // Initialised once, on the first call. The program's directory is asked for here, so the
    // QCoreApplication must already exist.
    static DeploymentSettings settings = DeploymentSettings::load(DeploymentSettings::standardOverridePaths());
    return settings;
}
}

const DeploymentSettings& DeploymentSettings::standard()
{
    return processSettings();
}

void DeploymentSettings::adoptLocalCloud(const QString& origin, const QString& webApiKey,
                                         const QString& storageBucket)
{
    // The changed copy is finished before the assignment, and the object stays the same one, so
    // references from standard() show the new values while strings copied out earlier keep the
    // old.
    processSettings() = processSettings().withLocalCloud(origin, webApiKey, storageBucket);
}

DeploymentSettings DeploymentSettings::withLocalCloud(const QString& origin, const QString& webApiKey,
                                                      const QString& storageBucket) const
{
    DeploymentSettings settings = *this;
    if (settings.cloud.webApiKey.isEmpty())
        settings.cloud.webApiKey = webApiKey;
    if (settings.cloud.storageBucket.isEmpty())
        settings.cloud.storageBucket = storageBucket;
    if (settings.cloud.identityHost.isEmpty())
        settings.cloud.identityHost = origin;
    if (settings.cloud.functionsHost.isEmpty())
        settings.cloud.functionsHost = origin + QStringLiteral("/functions/") + settings.cloud.functionsRegion;
    if (settings.cloud.storageHost.isEmpty())
        settings.cloud.storageHost = origin;
    // The web app's pages are served by this program under the cloud's own address: a hosted web
    // app knows nothing of this cloud's accounts.
    settings.webAppHost = origin;
    return settings;
}

DeploymentSettings DeploymentSettings::fromJson(const QJsonObject& json)
{
    // Starts from the struct's own initialisers, some of which serve as fallbacks below. A missing
    // section reads as an empty object, so its texts become empty instead of failing.
    DeploymentSettings settings;
    const QJsonObject cloud = json.value("cloud").toObject();
    // Only a JSON boolean counts: the text "false" also falls back to true.
    settings.cloud.useLocalCloud = cloud.value("useLocalCloud").toBool(true);
    settings.cloud.projectId = cloud.value("projectId").toString();
    settings.cloud.webApiKey = cloud.value("webApiKey").toString();
    settings.cloud.identityHost = cloud.value("identityHost").toString();
    settings.cloud.functionsRegion = cloud.value("functionsRegion").toString();
    settings.cloud.functionsHost = cloud.value("functionsHost").toString();
    settings.cloud.storageHost = cloud.value("storageHost").toString();
    settings.cloud.storageBucket = cloud.value("storageBucket").toString();
    settings.cloud.localPort = cloud.value("localPort").toInt(0);
    const QJsonObject mail = json.value("mail").toObject();
    settings.mail.host = mail.value("host").toString().trimmed();
    // The port must be a JSON number; "25" in quotes leaves 587.
    settings.mail.port = mail.value("port").toInt(settings.mail.port);
    settings.mail.tls = mail.value("tls").toString(settings.mail.tls).trimmed().toLower();
    settings.mail.user = mail.value("user").toString();
    settings.mail.password = mail.value("password").toString();
    settings.mail.from = mail.value("from").toString().trimmed();
    settings.webAppHost = json.value("webAppHost").toString();
    settings.websiteUrl = json.value("websiteUrl").toString();
    settings.merchantUpiId = json.value("merchantUpiId").toString();
    settings.whatsAppChatHost = json.value("whatsAppChatHost").toString();
    // Empty prefixes are dropped because every text starts with an empty one.
    for (const QJsonValue& prefix : json.value("paymentGateway").toObject().value("linkPrefixes").toArray())
        if (!prefix.toString().isEmpty())
            settings.paymentGatewayLinks << prefix.toString();
    const QJsonObject support = json.value("support").toObject();
    settings.supportEmail = support.value("email").toString();
    settings.supportPhone = support.value("phone").toString();
    settings.demoSupportEmail = support.value("demoEmail").toString();
    const QJsonObject operators = json.value("operators").toObject();
    for (const QJsonValue& email : operators.value("emails").toArray()) {
        const QString normalised = normalisedEmail(email.toString());
        if (!normalised.isEmpty())
            settings.operatorEmails << normalised;
    }
    settings.primaryOwnerEmail = normalisedEmail(operators.value("primaryOwner").toString());
    settings.updatePublicKey = json.value("update").toObject().value("publicKey").toString();
    settings.defaultStaffPin = json.value("staff").toObject().value("defaultPin").toString();
    settings.remoteConfigTemplatePath = json.value("remoteConfig").toObject().value("templatePath").toString();
    return settings;
}
