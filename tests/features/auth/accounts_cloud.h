#pragma once
#include "app/app_context_parts.h"
#include "cloud_database.h"
#include "network_store_link.h"
#include "core/services/cloud_function_helper.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "functions/function_error.h"
#include "identity/identity_admin.h"
#include "plugins/authentication/cloud_identity_client.h"
#include "store/document_store_thread.h"
#include "support/cloud_function_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/memory_key_value_store.h"
#include "core/data/offline_storage_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <memory>

// One device running the application against a local cloud on loopback: the app's identity
// client, its functions over HTTP with the signed-in user's token, the cloud database client over
// the network link to the cloud's store of record (judged by its rules, as the program's is),
// and the REST calls through the host's HTTP client, counted.
struct CloudAppDevice
{
    CountingHttpClient http;
    // The store's calls go apart from the counted ones.
    NetworkHttpClient storeHttp;
    QTemporaryDir device;
    MemoryKeyValueStore preferences;
    std::unique_ptr<CloudIdentityClient> identity;
    std::shared_ptr<CloudDatabase> database;
    std::unique_ptr<AppContext> context;
    // This machine's web app, when a test gives the desktop one.
    LocalWebApp* webApp = nullptr;
    QString webAppHost = QStringLiteral("https://app.example.com");
    // The deployment's operators, when a test names them.
    QStringList operatorEmails;
    QString primaryOwnerEmail;
    // The clock the device started on, which its teardown moves on.
    FakeClock* clock = nullptr;

    // A write's answer still on its way keeps the client alive (and the refresh a refusal
    // starts asks its link for a token and a document): it ends while the identity and the
    // HTTP clients the link holds are here. So does a transaction that lost to another and
    // pauses on the test's clock before it tries again.
    ~CloudAppDevice()
    {
        context.reset();
        const std::weak_ptr<CloudDatabase> client = database;
        database.reset();
        [[maybe_unused]] const bool gone = QTest::qWaitFor([&] {
            if (clock)
                clock->advance(std::chrono::milliseconds(50));
            return client.expired();
        }, 5000);
    }

    void start(LocalCloud& cloud, FakeClock& clock, const QString& functionsBaseUrl)
    {
        this->clock = &clock;
        identity = std::make_unique<CloudIdentityClient>(
            CloudIdentityClient::Settings{cloud.origin(), cloud.webApiKey(), device.filePath("session.json")}, http,
            clock);
        CloudIdentityClient* signedIn = identity.get();
        const auto link = std::make_shared<NetworkStoreLink>(
            QUrl(cloud.origin()), storeHttp, NetworkStoreLink::tokensOf([signedIn] { return signedIn; }), clock);
        database = CloudDatabase::open(device.filePath("cache.sqlite"), link, clock);
        DeploymentSettings deployment =
            DeploymentSettings().withLocalCloud(cloud.origin(), cloud.webApiKey(), cloud.storageBucket());
        deployment.webAppHost = webAppHost;
        deployment.cloud.functionsHost = functionsBaseUrl;
        deployment.operatorEmails = operatorEmails;
        deployment.primaryOwnerEmail = primaryOwnerEmail;
        AppContext::Parts parts{clock, preferences, deployment};
        parts.cloudDatabase = database;
        parts.identity = identity.get();
        parts.http = &http;
        parts.cloudFunctions = CloudFunctionHelper::overHttp(http, identity.get(), functionsBaseUrl);
        parts.webApp = webApp;
        context = std::make_unique<AppContext>(std::move(parts));
        awaitTask(context->offlineStorage().initialize());
    }
};

// One run of the application against the local cloud on loopback, with no identity or function
// fake (a CloudAppDevice). One fake clock drives the app and the server alike.
struct AccountsCloud
{
    FakeClock clock;
    LocalCloudFixture fixture;
    CloudAppDevice app;
    CountingHttpClient& http = app.http;
    QTemporaryDir& device = app.device;
    MemoryKeyValueStore& preferences = app.preferences;
    std::unique_ptr<CloudIdentityClient>& identity = app.identity;
    std::shared_ptr<CloudDatabase>& database = app.database;
    std::unique_ptr<AppContext>& context = app.context;
    LocalWebApp*& webApp = app.webApp;
    QString& webAppHost = app.webAppHost;

    // The cloud judges member records with the rules given; none: members reach nothing.
    explicit AccountsCloud(StoreRules::MemberRights memberRights = {}, MemberRules memberRules = {})
        : fixture(clock, 0, std::move(memberRights), std::move(memberRules))
    {
        // What an operator would do by hand: turn an account off.
        fixture.cloud.functions().add({"testDisableAccount", {}, {}}, [](FunctionCall call, FunctionAuthority& authority)
                                          -> QCoro::Task<QJsonValue> {
            co_return QJsonValue(authority.identity.setDisabled(call.data.toObject().value("uid").toString(), true));
        });
        fixture.cloud.start();
    }

    LocalCloud& cloud() { return fixture.cloud; }

    void start()
    {
        app.start(cloud(), clock, fixture.functionsBaseUrl());
        settle();
        // Past the start's resolution checks, which would take a running sign-in for a stuck start.
        advance(FirebaseAuthNotifier::lastCheck);
    }

    FirebaseAuthNotifier& auth() { return context->auth(); }
    const AuthState& state() { return context->auth().state(); }

    void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            clock.runDue();
        }
    }
    void advance(std::chrono::milliseconds step)
    {
        clock.advance(step);
        settle();
    }
    // Every call sent has been answered and the answers taken in.
    bool settleCalls()
    {
        const bool answered = waitFor([&] { return http.answered == http.sent; });
        settle();
        return answered;
    }
    // Runs the event loop until `done` holds; false after ten seconds of real time.
    template <typename Condition>
    bool waitFor(Condition done)
    {
        return QTest::qWaitFor([&] {
            clock.runDue();
            return done();
        }, 10000);
    }

    // ---- what the server holds, asked directly ------------------------------------------

    QJsonObject rest(const QString& operation, const QJsonObject& body, int* status = nullptr)
    {
        NetworkHttpClient raw;
        const HttpRequest request{QUrl(cloud().origin() + "/v1/accounts:" + operation + "?key=" + cloud().webApiKey())};
        const HttpResponse response = awaitTask(raw.postJson(request, body));
        if (status)
            *status = response.status;
        return QJsonDocument::fromJson(response.body).object();
    }
    // An account made over REST, as the web app would; its ID token.
    struct Account
    {
        QString uid;
        QString email;
        QString password;
        QString idToken;
    };
    Account signUp(const QString& email, const QString& password = QStringLiteral("secret-1"))
    {
        const QJsonObject reply = rest("signUp", {{"email", email}, {"password", password}, {"returnSecureToken", true}});
        return {reply.value("localId").toString(), email, password, reply.value("idToken").toString()};
    }
    Account signInOverRest(const QString& email, const QString& password)
    {
        const QJsonObject reply = rest("signInWithPassword", {{"email", email}, {"password", password}, {"returnSecureToken", true}});
        return {reply.value("localId").toString(), email, password, reply.value("idToken").toString()};
    }
    bool emailVerifiedOnServer(const Account& account)
    {
        return rest("lookup", {{"idToken", signInOverRest(account.email, account.password).idToken}})
            .value("users").toArray().first().toObject().value("emailVerified").toBool();
    }
    // A function called as the account, the way the web app calls it.
    QJsonObject callAs(const QString& idToken, const QString& name, const QJsonObject& data, int* status = nullptr)
    {
        NetworkHttpClient raw;
        HttpRequest request{QUrl(fixture.functionsBaseUrl() + "/" + name)};
        if (!idToken.isEmpty())
            request.headers.append({"Authorization", "Bearer " + idToken.toUtf8()});
        const HttpResponse response = awaitTask(raw.postJson(request, QJsonObject{{"data", data}}));
        if (status)
            *status = response.status;
        return QJsonDocument::fromJson(response.body).object();
    }

    // The account's e-mail verified by the link the identity service mails.
    bool verifyByMailedLink(const Account& account)
    {
        rest("sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", account.idToken}});
        return followVerificationLink(lastMailTo(account.email)) == 200;
    }
    // Posts the action page's form of the link in the mail, as the browser would; the status.
    int followVerificationLink(const QString& mail)
    {
        const QRegularExpressionMatch link = QRegularExpression("(http://\\S+/__/auth/action\\?\\S+)").match(mail);
        if (!link.hasMatch())
            return 0;
        const QUrlQuery query(QUrl(link.captured(1)));
        QUrlQuery form;
        form.addQueryItem("mode", query.queryItemValue("mode"));
        form.addQueryItem("oobCode", query.queryItemValue("oobCode"));
        NetworkHttpClient raw;
        HttpRequest request{QUrl(cloud().origin() + "/__/auth/action")};
        request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded")});
        request.body = form.query(QUrl::FullyEncoded).toUtf8();
        return awaitTask(raw.post(request)).status;
    }

    std::optional<QVariantMap> stored(const QString& path)
    {
        const std::optional<StoredDocument> document = awaitTask(cloud().store()->getDocument(path));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }

    // The newest outbox message to the address not read before, as text.
    QString lastMailTo(const QString& email)
    {
        QDir outbox(cloud().outboxFolder());
        QString found;
        for (const QString& name : outbox.entryList({"*.eml"}, QDir::Files, QDir::Name)) {
            if (readMail.contains(name))
                continue;
            QFile file(outbox.filePath(name));
            file.open(QIODevice::ReadOnly);
            const QString text = QString::fromUtf8(file.readAll());
            if (text.contains("To: " + email)) {
                readMail << name;
                found = text;
            }
        }
        return found;
    }
    QStringList readMail;
};
