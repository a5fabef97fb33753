// A QML warning in a view reaches the store of record as one entry and one count; with the
// link cut it waits on the device and arrives once the link is back. With nobody signed in an
// entry waits for the sign-in and goes out as that user's, and what the store refuses of the
// log itself is never logged again.
#include "app/app_context_parts.h"
#include "support/cloud_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity.h"
#include "support/fake_identity.h"
#include "support/memory_key_value_store.h"
#include "core/data/app_database.h"
#include "core/data/db/database_sync_events.h"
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
    FakeIdentity identity;
    std::unique_ptr<AppContext> context;
    QQmlEngine engine;

    // `signIns`: the log follows an identity service, nobody signed in at first.
    explicit CaptureFixture(bool signIns = false)
    {
        AppContext::Parts parts{clock, device, {}, cloud.database};
        if (signIns)
            parts.identity = &identity;
        context = std::make_unique<AppContext>(std::move(parts));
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
    // The store's refusal of a write, as the client reports it.
    void rejected(const QStringList& paths)
    {
        emit cloud.database->syncEvents()->writeRejected(
            WriteRejection{QStringLiteral("w1"), paths, DatabaseError::Kind::PermissionDenied,
                           QStringLiteral("permission-denied: the caller may not create ") + paths.first()});
    }
    QStringList messages()
    {
        QStringList found;
        for (const StoredDocument& entry : inStore("error_logs"))
            found.append(entry.data.value("message").toString());
        return found;
    }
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

    void withNobodySignedInTheEntryWaitsForTheSignIn()
    {
        CaptureFixture f(true);
        awaitTask(f.context->errorLog().logError(QStringLiteral("Ungraceful shutdown detected (app was killed or crashed)"),
                                                 {}, std::nullopt, ErrorSeverity::warning));
        QCOMPARE(f.pending().size(), 1);
        QTest::qWait(100);
        QVERIFY(f.inStore("error_logs").isEmpty());

        f.identity.signInAs(identityUser(QStringLiteral("owner1"), QStringLiteral("owner@spice.in")));
        QTRY_COMPARE(f.inStore("error_logs").size(), 1);
        QTRY_VERIFY(f.pending().isEmpty());
        const QVariantMap entry = f.inStore("error_logs").first().data;
        QCOMPARE(entry.value("userId").toString(), QStringLiteral("owner1"));
        QCOMPARE(entry.value("userEmail").toString(), QStringLiteral("owner@spice.in"));
        QCOMPARE(entry.value("severity").toString(), QStringLiteral("warning"));
    }

    void anotherUsersWaitingEntryIsDropped()
    {
        CaptureFixture f(true);
        f.identity.signInAs(identityUser(QStringLiteral("owner1"), QStringLiteral("owner@spice.in")));
        f.cloud.link->cut();
        f.network.change({ConnectivityResult::none});
        QTRY_VERIFY(f.context->connectivity().isOffline());
        awaitTask(f.context->errorLog().logError(QStringLiteral("Printer offline"), {}));
        f.identity.signInAs(identityUser(QStringLiteral("cashier2"), QStringLiteral("ravi@spice.in")));
        awaitTask(f.context->errorLog().logError(QStringLiteral("Scale not found"), {}));
        QCOMPARE(f.pending().size(), 2);

        f.cloud.link->restore();
        f.network.change({ConnectivityResult::wifi});
        QTRY_VERIFY(f.pending().isEmpty());
        QTRY_COMPARE(f.messages(), QStringList{QStringLiteral("Scale not found")});
        QCOMPARE(f.inStore("error_logs").first().data.value("userId").toString(), QStringLiteral("cashier2"));
    }

    void aRefusedWriteOfTheLogIsNotLoggedAgain_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("logged");
        QTest::newRow("an entry") << QStringList{"error_logs/AbC123xYz987QwErTy01"} << false;
        QTest::newRow("entries and their count") << QStringList{"error_logs/a1", "error_logs_meta/counts"} << false;
        QTest::newRow("a bill") << QStringList{"users/store1/bills/b1"} << true;
        QTest::newRow("a bill and an entry") << QStringList{"users/store1/bills/b1", "error_logs/a1"} << true;
    }

    void aRefusedWriteOfTheLogIsNotLoggedAgain()
    {
        QFETCH(QStringList, paths);
        QFETCH(bool, logged);
        CaptureFixture f;
        f.rejected(paths);
        QTest::qWait(200);
        QCOMPARE(f.messages().size(), logged ? 1 : 0);
        if (logged)
            QVERIFY(f.messages().first().startsWith(QStringLiteral("Write rejected: ")));
    }

    void repeatsAboutOtherDocumentsAreOneShape()
    {
        CaptureFixture f;
        f.rejected({QStringLiteral("users/store1/bills/Xq81bT0aLm2PzR9wVc3N")});
        f.rejected({QStringLiteral("users/store1/bills/Hw42kD7sNe0QvY5uJb8M")});
        f.rejected({QStringLiteral("users/store1/bills/Pz93mC1tRf6WxU4iKa2L")});
        QTest::qWait(200);
        QCOMPARE(f.messages().size(), 1);
        f.clock.advance(std::chrono::seconds(2));
        f.rejected({QStringLiteral("users/store1/bills/Lk55nB2uTg7YvI3oJd9Q")});
        QTRY_COMPARE(f.messages().size(), 2);
    }
};

QTEST_MAIN(TestErrorCaptureCloud)
#include "tst_error_capture_cloud.moc"
