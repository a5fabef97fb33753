// The sync displays' view-model follows the connectivity and the sync status.
#include "app/app_context_parts.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/sync/sync_status_service.h"
#include "core/services/sync/sync_status.h"
#include "core/widgets/sync_status_model.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity.h"
#include "support/memory_key_value_store.h"
#include "support/task_probe.h"

#include <QTest>

class TestSyncStatusModel : public QObject
{
    Q_OBJECT
private slots:
    void followsConnectivityAndFigures()
    {
        FakeClock clock;
        MemoryKeyValueStore device;
        AppContext context({clock, device, {}});
        FakeConnectivity network;
        // The model gets the context's provider scope, so what the test reports through the
        // context's services has to reach it by way of the providers.
        SyncStatusModel model(context.providers());

        // Nothing reported yet: online, loading, nothing counted.
        QVERIFY(model.online());
        QCOMPARE(model.status(), ScreenModel::Status::Loading);
        QCOMPARE(model.totalUnsynced(), 0);

        context.syncStatus().updateCollection("bills", true, 40, 2);
        // QTRY_COMPARE keeps the event loop turning until the model is Ready, so the update may
        // arrive at once or later; the total can then be compared directly.
        QTRY_COMPARE(model.status(), ScreenModel::Status::Ready);
        QCOMPARE(model.totalUnsynced(), 2);
        context.syncStatus().updateCollection("customers", false, 12, 0);
        // customers adds 0 to the unsynced total, so the row count is what shows its arrival;
        // bills stays at index 0 with its 2.
        QTRY_COMPARE(model.collections().size(), 2);
        const auto first = model.collections().at(0).value<CollectionSyncStatus>();
        QCOMPARE(first.collection, QStringLiteral("bills"));
        QCOMPARE(first.unsyncedCount, 2);

        TaskProbe<void> started(context.connectivity().initialize(network));
        network.change({ConnectivityResult::none});
        // Going offline is waited for before wifi is reported, or the last check could pass
        // without the model having changed at all.
        QTRY_VERIFY(!model.online());
        network.change({ConnectivityResult::wifi});
        QTRY_VERIFY(model.online());
    }
};

QTEST_GUILESS_MAIN(TestSyncStatusModel)
#include "tst_sync_status_model.moc"
