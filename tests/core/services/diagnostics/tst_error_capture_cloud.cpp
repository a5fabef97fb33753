// A QML warning in a view reaches the store of record as one entry and one count; with the
// link cut it waits on the device and arrives once the link is back.
#include "app/app_context_parts.h"
#include "support/cloud_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity.h"
#include "support/memory_key_value_store.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/services/diagnostics/diagnostics_services.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QByteArray failingView = R"(
import QtQuick
Item {
    property var order: null
    Component.onCompleted: console.log(order.total)
}
)";

struct CaptureFixture
{
    QTemporaryDir folder;
    FakeClock clock;
    CloudTestSetup cloud{clock, folder.path()};
    MemoryKeyValueStore device;
    FakeConnectivity network;
    std::unique_ptr<AppContext> context;
    QQmlEngine engine;

    CaptureFixture()
    {
        context = std::make_unique<AppContext>(AppContext::Parts{clock, device, {}, cloud.database});
        awaitTask(context->offlineStorage().initialize());
        awaitTask(context->connectivity().initialize(network));
        context->errorHandler().initialize(&engine);
    }

    void showView(const QString& name)
    {
        QQmlComponent component(&engine);
        component.setData(failingView, QUrl(QStringLiteral("qrc:/tests/%1.qml").arg(name)));
        std::unique_ptr<QObject> view(component.create());
        QVERIFY(view);
    }

    QList<StoredDocument> inStore(const QString& collection)
    {
        QuerySpec spec;
        spec.path = collection;
        return awaitTask(cloud.store->runQuery(spec));
    }
    qint64 warningCount()
    {
        const std::optional<StoredDocument> counts = awaitTask(cloud.store->getDocument("error_logs_meta/counts"));
        return counts ? counts->data.value("severity").toMap().value("warning").toLongLong() : 0;
    }
    QStringList pending() const { return device.stringList("pending_error_logs").value_or(QStringList()); }
};

}

class TestErrorCaptureCloud : public QObject
{
    Q_OBJECT
private slots:
    void aQmlWarningLeavesOneEntryAndOneCount()
    {
        CaptureFixture f;
        f.showView("BillView");
        QTRY_COMPARE(f.inStore("error_logs").size(), 1);
        QTRY_COMPARE(f.warningCount(), 1);
        const QVariantMap entry = f.inStore("error_logs").first().data;
        QCOMPARE(entry.value("severity").toString(), QString("warning"));
        QCOMPARE(entry.value("errorType").toString(), QString("Type error"));
        QCOMPARE(entry.value("library").toString(), QString("qml"));
        QCOMPARE(entry.value("widgetContext").toString(), QString("running qrc:/tests/BillView.qml"));
        QVERIFY(entry.value("message").toString().startsWith("TypeError: Cannot read property 'total' of null"));
        QCOMPARE(entry.value("sessionId").toString(), f.context->errorHandler().sessionId());
        QCOMPARE(entry.value("connectivity").toString(), QString("online"));
        awaitTask(f.context->database().database().waitForPendingWrites());
        QCOMPARE(f.inStore("error_logs").size(), 1);
        QCOMPARE(f.warningCount(), 1);
    }

    void withTheLinkCutTheEntryWaitsOnTheDevice()
    {
        CaptureFixture f;
        f.cloud.link->cut();
        f.network.change({ConnectivityResult::none});
        QTRY_VERIFY(f.context->connectivity().isOffline());
        f.showView("OfflineView");
        QTRY_COMPARE(f.pending().size(), 1);
        QVERIFY(f.inStore("error_logs").isEmpty());

        f.cloud.link->restore();
        f.network.change({ConnectivityResult::wifi});
        QTRY_COMPARE(f.inStore("error_logs").size(), 1);
        QTRY_VERIFY(f.pending().isEmpty());
        const QVariantMap entry = f.inStore("error_logs").first().data;
        QCOMPARE(entry.value("connectivity").toString(), QString("offline"));
        QCOMPARE(entry.value("widgetContext").toString(), QString("running qrc:/tests/OfflineView.qml"));
        QCOMPARE(f.warningCount(), 0);
    }
};

QTEST_MAIN(TestErrorCaptureCloud)
#include "tst_error_capture_cloud.moc"
