#pragma once
#include "app/app_context_parts.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity.h"
#include "support/fake_identity.h"
#include "support/forwarding_engine.h"
#include "support/memory_key_value_store.h"

#include <QTest>
#include "core/utils/platform_name.h"
#include "core/data/offline_storage_service.h"
#include "core/services/diagnostics/diagnostics_services.h"

// A context over an in-memory store of record (`Engine`, a ForwardingEngine), its device store
// open, the network as a test sets it and, when asked, a signed-in user.
template <typename Engine = ForwardingEngine>
struct BasicDiagnosticsFixture
{
    FakeClock clock;
    MemoryKeyValueStore device;
    std::shared_ptr<Engine> cloud = std::make_shared<Engine>(clock);
    FakeConnectivity network;
    FakeIdentity identity;
    std::unique_ptr<AppContext> context;

    BasicDiagnosticsFixture()
    {
        context = std::make_unique<AppContext>(AppContext::Parts{clock, device, {}, cloud});
        awaitTask(context->offlineStorage().initialize());
        awaitTask(context->connectivity().initialize(network));
    }

    void signIn(const QString& uid = QStringLiteral("u1"), const QString& email = QStringLiteral("Owner@Example.com"))
    {
        identity.setCurrentUser(identityUser(uid, email));
        context->diagnostics().setIdentity(&identity);
    }

    Database db() const { return Database(cloud); }
    QList<DocumentSnapshot> documents(const QString& collection)
    {
        return awaitTask(db().collection(collection).get()).docs();
    }
    std::optional<QVariantMap> document(const QString& path) { return awaitTask(db().doc(path).get()).data(); }
    void add(const QString& collection, const QVariantMap& data) { awaitTask(db().collection(collection).add(data)); }
    void goOffline()
    {
        network.change({ConnectivityResult::none});
        QTRY_VERIFY(context->connectivity().isOffline());
    }
    void goOnline()
    {
        network.change({ConnectivityResult::wifi});
        QTRY_VERIFY(context->connectivity().isOnline());
    }
    QVariant minutesAgo(int minutes) const
    {
        return QVariant::fromValue(Timestamp::fromMicroseconds(clock.now().microsecondsSinceEpoch() - minutes * 60000000LL));
    }
};

using DiagnosticsFixture = BasicDiagnosticsFixture<>;
