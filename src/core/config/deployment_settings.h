#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Where this installation's cloud lives and who runs it: one settings file. The defaults are
// built in (the embedded local cloud, no keys); an override file beside the program, then one
// in the user's config folder, replace any of them, key by key. Keys and secrets come only
// from those files and are never written to the log.
struct DeploymentSettings
{
    struct Cloud
    {
        bool useLocalCloud = true;
        QString projectId;
        QString webApiKey;
        QString identityHost;     // identity REST endpoint
        QString functionsRegion;
        QString functionsHost;    // empty: formed from the region and the project
        QString storageHost;
        QString storageBucket;
        int localPort = 0;        // the local cloud's port; 0: the one it keeps
    };

    Cloud cloud;
    // The mail server the local cloud sends e-mail through; without a host e-mail waits in the
    // cloud's outbox, which the web app's "Outbox" page shows on this machine.
    struct Mail
    {
        QString host;
        int port = 587;
        QString tls = QStringLiteral("starttls");   // "starttls", "tls" (from the first byte) or "none"
        QString user;             // empty: no sign-in
        QString password;         // never written to the log
        QString from;             // empty: the user, else "noreply@localhost"
    };
    Mail mail;
    QString webAppHost;           // the hosted web app: sign-in pages, menus, payment and feedback pages; with the local cloud, its own address
    QString websiteUrl;           // the public web site ("Visit Website", privacy, terms)
    QString merchantUpiId;
    QString whatsAppChatHost;     // WhatsApp's click-to-chat pages: the number follows as the path
    // Where links of the online payment service begin (its short links and payment pages): a
    // payment message carrying one asks the guest to pay through it.
    QStringList paymentGatewayLinks;
    QString supportEmail;
    QString supportPhone;
    QString demoSupportEmail;     // the address a demo's support tickets are raised under
    QStringList operatorEmails;   // lower-cased
    QString primaryOwnerEmail;    // lower-cased
    QString updatePublicKey;      // Ed25519, base64: installers must carry its signature
    QString defaultStaffPin;      // empty: a staff record without a PIN cannot sign in
    QString remoteConfigTemplatePath;   // the embedded remote configuration's source; empty: the data folder's

    // The local cloud's "Outbox" page, where e-mail and texts wait while no mail server is set;
    // empty when mail leaves, or the cloud is not on this machine.
    QString outboxPageUrl() const;
    // "https://<region>-<project>.cloudfunctions.net" unless a host is set.
    QString functionsBaseUrl() const;
    // The address trimmed and lower-cased is on the operator list or is the primary owner.
    bool isOperator(const QString& email) const;
    bool isPrimaryOwner(const QString& email) const;

    // These settings with every empty service host pointing at the local cloud at `origin`
    // ("http://127.0.0.1:<port>"), its web API key and bucket where none is set, and the web app
    // at the cloud's own address.
    DeploymentSettings withLocalCloud(const QString& origin, const QString& webApiKey,
                                      const QString& storageBucket) const;

    // The built-in defaults.
    static QJsonObject defaultsJson();
    // Defaults overlaid with each readable override file in turn; a missing file is skipped,
    // an unreadable one is skipped with a warning (naming the file, not its contents).
    static DeploymentSettings load(const QStringList& overridePaths);
    // deployment.json beside the program, then in the user's config folder.
    static QStringList standardOverridePaths();
    // This process's settings: loaded from the standard paths the first time it is asked for,
    // so the host and the logic share one reading of the files.
    static const DeploymentSettings& standard();
    // Points this process's settings at the local cloud the host started, before the logic
    // reads them.
    static void adoptLocalCloud(const QString& origin, const QString& webApiKey, const QString& storageBucket);
    static DeploymentSettings fromJson(const QJsonObject& json);
};
