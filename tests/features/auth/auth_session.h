#pragma once
#include "app/app_context_parts.h"
#include "core/data/db/database.h"
#include "core/data/db/document_reference.h"
#include "core/data/db/snapshots.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_identity.h"
#include "support/fake_sharing.h"
#include "support/memory_key_value_store.h"
#include "support/scripted_engine.h"
#include "support/scripted_http_client.h"
#include "core/data/offline_storage_service.h"

#include <QCoreApplication>
#include <QList>
#include <chrono>
#include <memory>

// One run of the application as the sign-in state sees it: a fake clock and identity, a
// scripted cloud database, an open device store, and the context built from them.
struct AuthSession
{
    FakeClock clock;
    MemoryKeyValueStore device;
    FakeIdentity identity;
    ScriptedHttpClient http;
    FakeUrlLauncher urls;
    std::shared_ptr<ScriptedEngine> cloud = ScriptedEngine::create(clock);
    FirebaseAuthNotifier::SessionServices session;
    CloudFunctionHelper::Transport functions;
    // The file dialogs and the documents folder, when a test hands them in.
    FilePicker* files = nullptr;
    DocumentsFolder* documents = nullptr;
    // The device's position, when a test hands one in.
    Geolocation* geolocation = nullptr;
    // The deployment file's settings the context is built with; the identity host is set by build().
    DeploymentSettings deployment;
    std::unique_ptr<AppContext> context;
    QList<AuthState> history;
    // The cloud's slowed reads and the silent calls still waiting go on or fail before the
    // context goes.
    const HeldCalls::Ending cloudCallsEnd{cloud->held};
    const HeldCalls::Ending httpCallsEnd{http.held};

    explicit AuthSession(QVariantMap stored = {}) : device(std::move(stored)) {}

    // The identity service refuses every REST call with this message.
    void refuseRest(const QString& message)
    {
        http.answer = [message](const HttpRequest&) {
            const QJsonObject error{{"code", 400}, {"message", message}};
            return ScriptedHttpClient::json(400, QJsonObject{{"error", error}});
        };
    }

    // The context alone, as the program has it before its start runs: the device store closed
    // and the sign-in state not yet following the identity service.
    void build(bool withCloud = true)
    {
        deployment.cloud.identityHost = QStringLiteral("http://127.0.0.1:9");
        deployment.cloud.webApiKey = QStringLiteral("test-key");
        AppContext::Parts parts{clock, device, deployment};
        if (withCloud)
            parts.cloudDatabase = cloud;
        parts.identity = &identity;
        parts.http = &http;
        parts.session = session;
        parts.cloudFunctions = functions;
        parts.sharing.urls = &urls;
        parts.files = files;
        parts.documents = documents;
        parts.geolocation = geolocation;
        context = std::make_unique<AppContext>(std::move(parts));
    }

    void start()
    {
        build();
        awaitTask(context->offlineStorage().initialize());
        context->auth().start();
        QObject::connect(&context->auth(), &FirebaseAuthNotifier::stateChanged, &context->auth(),
                         [this] { history.append(context->auth().state()); });
        settle();
    }

    FirebaseAuthNotifier& auth() { return context->auth(); }
    const AuthState& state() { return context->auth().state(); }
    Database database() const { return Database(cloud); }

    void put(const QString& path, const QVariantMap& data) { awaitTask(Database(cloud->inner()).doc(path).set(data)); }
    std::optional<QVariantMap> read(const QString& path)
    {
        return awaitTask(Database(cloud->inner()).doc(path).get()).data();
    }

    void settle()
    {
        for (int i = 0; i < 8; ++i) {
            QCoreApplication::processEvents();
            clock.runDue();
        }
    }
    void advance(std::chrono::milliseconds step)
    {
        clock.advance(step);
        settle();
    }
};
